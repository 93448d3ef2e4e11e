#pragma once

// Intersections of lines, circles and polyline segments. Closed formulas with
// fixed tolerances that do not scale with the drawing; parallel, disjoint,
// degenerate or non-finite input gives no point.

#include <optional>
#include <utility>
#include <vector>

#include "geom/segment.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// The crossing of line a→b with line c→d; t is its parameter on a→b (0 at a,
// 1 at b) and u its parameter on c→d.
struct LineIntersection {
    Vec2 point;
    double t = 0.0;
    double u = 0.0;

    friend constexpr bool operator==(const LineIntersection&, const LineIntersection&) = default;
};

// The infinite lines a→b and c→d; none when parallel (the sine of the angle
// between them below 1e-14).
std::optional<LineIntersection> line_line_intersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The bounded segments a→b and c→d, with 1e-9 of slack at the ends; parallel
// segments, overlapping collinear ones included, never intersect.
std::optional<Vec2> segment_segment_intersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The infinite line a→b with a circle: each point with its parameter on a→b, in
// increasing parameter; one entry when the line touches.
std::vector<std::pair<Vec2, double>> line_circle_intersections(Vec2 a, Vec2 b, Vec2 centre, double radius);

// Two circles: one point when they touch, else the point left of the direction
// from c1 to c2 first, then the one on its right.
std::vector<Vec2> circle_circle_intersections(Vec2 c1, double r1, Vec2 c2, double r2);

// Two polyline segments; with `extend`, lines count as infinite and arcs as
// their full circles.
std::vector<Vec2> segment_intersections(const Segment& s1, const Segment& s2, bool extend);

}  // namespace plandrix::geom
