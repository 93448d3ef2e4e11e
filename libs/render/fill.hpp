#pragma once

// Filling closed outlines: triangles covering them by the even-odd rule.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

// Most usable edges one call accepts; more give no fill at all.
inline constexpr std::size_t kMaxFillEdges = 200'000;
// Most crossing heights one call looks for, over all its bands.
inline constexpr std::size_t kMaxFillCrossings = 100'000;
// Once a call has written more fill-triangle corners than this it stops.
inline constexpr std::size_t kMaxFillVertices = 6'000'000;

// Which parts of overlapping rings are inside: those an odd number of rings
// cover, or those around which the rings wind a non-zero number of times.
enum class FillRule : std::uint8_t { EvenOdd, NonZero };

// Three corners per triangle, six per horizontal trapezoid, covering the
// rings (outer boundaries and holes together, each closed implicitly) by the
// fill rule. Rings of fewer than three points, flat edges and edges with a
// non-finite end are ignored; self-intersecting rings are cut at their
// crossings. Empty when no edge is usable or more than `kMaxFillEdges` are.
std::vector<doc::Vec2> fill_rings(const std::vector<std::vector<doc::Vec2>>& rings,
                                  FillRule rule = FillRule::EvenOdd);

}  // namespace plandrix::render
