#pragma once

// Ellipses and elliptical arcs: tessellation, transformation, bounds, nearest
// points, parameters of points and arc lengths.

#include <optional>
#include <vector>

#include "geom/affine.hpp"
#include "geom/extents.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// An ellipse or elliptical arc. `major` runs from the centre to the end of the
// major axis, `ratio` is minor / major radius, and the arc runs counter-
// clockwise in parameter from `start` to `end` (0 to 2π for the whole ellipse).
struct Ellipse {
    Vec2 center;
    Vec2 major;
    double ratio = 0.0;
    double start = 0.0;
    double end = 0.0;

    friend constexpr bool operator==(const Ellipse&, const Ellipse&) = default;

    // ratio · (−major.y, major.x).
    constexpr Vec2 minor() const { return Vec2{-major.y, major.x} * ratio; }
    // center + cos t · major + sin t · minor.
    Vec2 point_at(double t) const;
    // The derivative of point_at: −sin t · major + cos t · minor.
    Vec2 derivative_at(double t) const;
};

// Appends the arc's points at equal parameter steps from start to end (both
// included), at least 8 and at most 4096 chords, sized for the chord tolerance
// on the major circle.
void ellipse_points(const Ellipse& ellipse, double tolerance, std::vector<Vec2>& out);

// The image of the ellipse under the transform, with the major axis recomputed
// and the arc kept counter-clockwise even when the transform mirrors.
Ellipse transform_ellipse(const Ellipse& ellipse, const Affine2& transform);

// Exact box of the elliptical arc.
Extents ellipse_bounds(const Ellipse& ellipse);

// Nearest point to p of the ellipse's tessellation at 0.001 of the major radius.
Vec2 ellipse_closest_point(const Ellipse& ellipse, Vec2 p);

// The parameter in [0, 2π) whose direction in the ellipse's own axes is that
// of p; 0 for a degenerate major axis.
double ellipse_angle_of_point(const Ellipse& ellipse, Vec2 p);

// Length of the elliptical arc from start counter-clockwise to end (the whole
// ellipse when they are equal); 0 when it cannot be measured.
double ellipse_arc_length(const Ellipse& ellipse);

// The parameter reached by walking `length` along the whole ellipse from t0,
// forward for a positive length and backward for a negative one; not
// normalised. None when the length is not shorter than the perimeter or the
// values are not finite.
std::optional<double> ellipse_param_at_length(const Ellipse& ellipse, double t0, double length);

}  // namespace plandrix::geom
