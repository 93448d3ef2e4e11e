#pragma once

// Seam: the arrowhead shapes and the block-name table are built with the
// other arrowhead users (leaders, multileaders). Until they are in this tree
// the dimension layouts call these two narrow stand-ins: every name gives
// the closed filled kind except the few spelled out in arrow_seam.cpp, and
// every kind is drawn as the closed filled or closed blank triangle.

#include <string_view>
#include <vector>

#include "doc/vec.hpp"
#include "render/dim/geometry.hpp"

namespace plandrix::render::dim {

struct ArrowShape {
    std::vector<std::vector<Vec2>> strokes;
    // Three points per triangle.
    std::vector<Vec2> fill;
};

ArrowKind arrow_kind_from_block(std::string_view name);
ArrowShape arrow_shape(ArrowKind kind, Vec2 tip, Vec2 direction, double size);

}  // namespace plandrix::render::dim
