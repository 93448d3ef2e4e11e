#pragma once

// Fewer points for a closed ring that is drawn small: glyph outlines filled
// at a coarse level of detail are cached simplified.

#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

// Douglas–Peucker simplification of a closed ring (given closed or not) at a
// distance tolerance in the ring's units. The answer is closed (its last
// point repeats its first) when the ring was simplified; the input comes back
// unchanged when it has four points or fewer, when three or fewer points
// would remain, or when the ring would take more than a million point
// evaluations.
std::vector<doc::Vec2> simplify_ring(const std::vector<doc::Vec2>& points, double tolerance);

}  // namespace plandrix::render
