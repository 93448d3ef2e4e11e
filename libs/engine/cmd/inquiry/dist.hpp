#pragma once

// DIST, the distance inquiry typed at the command line. Only its name is
// here so far: the prompts, steps and preview of the measurement come with
// the rest of the distance inquiry.

#include <string_view>

#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::inquiry {

class DistCommand : public InteractiveCommand {
public:
    std::string_view name() const override { return "DIST"; }
};

}  // namespace plandrix::engine::cmd::inquiry
