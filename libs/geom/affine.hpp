#pragma once

// Plane affine transforms and the small frames built on them: rotation about a
// point, mirroring in a line, the circle-keeping test, the object coordinate
// axes of an extrusion direction and the box of a run of curve samples.

#include <array>
#include <cstddef>
#include <span>

#include "geom/extents.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// (x, y) ↦ (a·x + c·y + e, b·x + d·y + f). (a, b) is the image of the x axis,
// (c, d) the image of the y axis, (e, f) the translation.
struct Affine2 {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    friend constexpr bool operator==(const Affine2&, const Affine2&) = default;

    static constexpr Affine2 identity() { return {}; }

    // The image of a point (linear part and translation).
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The image of a direction or offset (linear part only).
    constexpr Vec2 apply_linear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Determinant of the linear part; negative when the transform mirrors.
    constexpr double determinant() const { return a * d - b * c; }
};

// Rotation by `angle` (radians, counter-clockwise) about `centre`.
Affine2 rotation_about(Vec2 centre, double angle);

// Mirror in the line through p1 and p2; the identity when the points are
// within 1e-9 of each other.
Affine2 mirror_about_line(Vec2 p1, Vec2 p2);

// Whether a linear part has equal, orthogonal, non-zero columns, which is what
// maps a circle of radius r onto a circle of radius scale·r (mirrors included).
struct SimilarityTest {
    bool similar = false;
    double scale = 0.0;  // the length of the image of the x axis
};
SimilarityTest is_similarity(double a, double b, double c, double d);

// Object coordinate system matrix: 16 values row by row whose first three
// columns are the unit axes Ax, Ay and the unit extrusion N; multiplying it with
// an object-coordinate point (x, y, z, 1) as a column gives world coordinates.
using OcsMatrix = std::array<double, 16>;

// The arbitrary-axis frame of an extrusion direction; the identity for the
// default +z direction and for a zero vector.
OcsMatrix ocs_axes(Vec3 extrusion);

// One sample of a sampled curve: its parameter and its point.
struct RunSample {
    double t = 0.0;
    Vec2 point;
};

// Box of at most `count` consecutive samples from `first` on, skipping samples
// whose point is not finite; empty when nothing is left.
Extents points_run_bounds(std::span<const RunSample> samples, std::size_t first, std::size_t count);

}  // namespace plandrix::geom
