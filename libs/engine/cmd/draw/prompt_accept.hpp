#pragma once

// The input kinds the draw commands' prompts take; Enter is always accepted,
// since every draw prompt gives it a meaning (end, cancel or a default).

#include "engine/prompt.hpp"

namespace plandrix::engine::draw {

// A point, picked or typed.
inline PromptAccept accept_point() {
    PromptAccept a;
    a.point = true;
    a.enter = true;
    return a;
}

// A point or a typed distance or angle.
inline PromptAccept accept_point_or_value() {
    PromptAccept a = accept_point();
    a.number = true;
    return a;
}

}  // namespace plandrix::engine::draw
