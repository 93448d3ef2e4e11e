#pragma once

// Two small steps of saving and reading that stand on their own: external
// reference blocks left out of a saved file, and the corners of solids and
// traces taken into world coordinates.

#include <array>

#include "doc/document.hpp"
#include "doc/vec.hpp"

namespace plandrix::io::payload {

// The map without the blocks whose name holds '|' (the dependent blocks of
// attached drawings); run on the writer's own working copy.
doc::BlockMap drop_xref_blocks(doc::BlockMap blocks);

// Each corner through the object coordinate system of the extrusion.
std::array<doc::Vec3, 4> corners_to_world(const std::array<doc::Vec3, 4>& corners, doc::Vec3 extrusion);

}  // namespace plandrix::io::payload
