#pragma once

// Exact operations on straight segments and circles: nearest points, circles
// from two or three points, tangent points and common tangents. Impossible
// cases answer none or an empty list; nothing fails with an error.

#include <optional>
#include <utility>
#include <vector>

#include "geom/vec.hpp"

namespace plandrix::geom {

struct Circle {
    Vec2 center;
    double radius = 0.0;

    friend constexpr bool operator==(const Circle&, const Circle&) = default;
};

// Unit direction from start to end; (0, 0) for a segment of length ≤ 1e-9.
Vec2 segment_direction(Vec2 start, Vec2 end);

// Parameter (0 at start, 1 at end) of the nearest point of the segment
// start→end to p: the projection clamped to [0, 1]; 0 for a segment of squared
// length ≤ 1e-18.
double segment_closest_parameter(Vec2 start, Vec2 end, Vec2 p);

// Nearest point of the segment start→end to p (at the parameter above).
Vec2 segment_closest_point(Vec2 start, Vec2 end, Vec2 p);

// Distance from p to the segment's nearest point.
double segment_point_distance(Vec2 start, Vec2 end, Vec2 p);

// The circle with u and v at the ends of a diameter.
Circle circle_from_diameter(Vec2 u, Vec2 v);

// The circle through three points; none for collinear or coincident points and
// for values that are not finite.
std::optional<Circle> circle_through_3_points(Vec2 p1, Vec2 p2, Vec2 p3);

// The two points where tangents from p touch the circle (left of the direction
// from the centre to p first); empty when p is inside, on or within 1e-9
// outside the circle.
std::vector<Vec2> circle_tangent_points(const Circle& circle, Vec2 p);

// Common tangents of two circles as (point on the first, point on the second):
// the two outer tangents, then the two inner ones, each only where it exists.
std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const Circle& c1, const Circle& c2);

// Nearest point of the circle to p; towards +x when p is at the centre.
Vec2 circle_closest_point(const Circle& circle, Vec2 p);

}  // namespace plandrix::geom
