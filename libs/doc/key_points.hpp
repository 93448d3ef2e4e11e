#pragma once

// The characteristic points of an entity: ends, midpoints, centres,
// quadrants, vertices, insertion and anchor points. They are the grips: a
// grip is named by its entity's handle and its index in this list, so the
// order of each kind is part of what grip commands, scripts and the control
// interfaces pass.

#include <array>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/vec.hpp"

namespace plandrix::doc {

// The key points of one entity in its kind's fixed order, z dropped; empty
// for an unmodelled entity. Never fails.
std::vector<Vec2> key_points(const EntityKind& kind);

// The corners of a viewport's rectangle, counter-clockwise from the lower
// left: (min x, min y), (max x, min y), (max x, max y), (min x, max y).
std::array<Vec2, 4> viewport_corners(const Viewport& vp);

}  // namespace plandrix::doc
