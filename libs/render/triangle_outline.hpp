#pragma once

// The outline of a filled area given as triangles: the edges on the boundary
// of their union, inner shared edges removed, chained into polylines. The
// canvas draws a wipeout this way when it may only draw lines.

#include <cstddef>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

// Above this many points only the bounding box is drawn.
inline constexpr std::size_t kMaxOutlinePoints = 600'000;

// Three points per triangle (a trailing incomplete triangle is ignored);
// polylines of at least two points, closed loops ending on their first point.
std::vector<std::vector<doc::Vec2>> triangle_outline(const std::vector<doc::Vec2>& points);

}  // namespace plandrix::render
