#pragma once

// Plot styles can ask for line ends, line joins and fill patterns that the
// painters do not draw themselves (they stroke with round ends and fill
// solid). Before a sheet is painted, the styled primitives of a display
// list are turned into plain filled triangles here: wide strokes into their
// outline with the requested ends and joins, fills into the triangles of
// their bar or cell pattern.
//
// Every triangle produced here is counter-clockwise; triangles whose area
// is not finite or vanishes are dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/plot_style.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// Pattern cells one expansion of a display list may generate.
inline constexpr std::uint64_t kPlotStylePatternBudget = 2'000'000;

// Replaces the styled primitives of `list` by filled triangles. `scale` is
// millimetres of paper per unit of the list's coordinates. The list's
// plot-style codes are consumed whatever happens; a scale that is not
// positive and finite leaves every primitive as it was.
void expand_plot_styles(DisplayList& list, double scale);

// The outline of a polyline of half width `half_width` (in the points'
// units) with the given ends and joins, as triangles.
std::vector<Vec2> wide_stroke_triangles(std::span<const Vec2> points, double half_width, doc::EndStyle end,
                                        doc::JoinStyle join);

// Appends the end cap at a polyline end; `direction` is the unit vector
// pointing out of the line.
void stroke_cap(std::vector<Vec2>& triangles, Vec2 point, Vec2 direction, double half_width, doc::EndStyle end);

// Appends a fan over the arc that starts at `start_offset` from `centre` and
// turns by `sweep` radians (positive counter-clockwise): 12 triangles a half
// turn, 1 to 24 in all.
void round_fan(std::vector<Vec2>& triangles, Vec2 centre, Vec2 start_offset, double sweep, double radius);

// The triangles of `fill`'s pattern over the given triangles, anchored at
// the origin; `unit` is the list's units per millimetre. None when the
// style has no pattern, `unit` is unusable, or the pattern would take more
// cells than `budget` still allows (the cells of the triangles before stay
// spent).
std::optional<std::vector<Vec2>> fill_style_triangles(std::span<const Vec2> triangles, std::uint8_t fill, double unit,
                                                      std::uint64_t& budget);

}  // namespace plandrix::render
