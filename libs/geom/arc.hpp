#pragma once

// Circular arcs: construction from points, tessellation, bounds and nearest
// points, plus the mirror image of a point in a line.

#include <cstddef>
#include <optional>
#include <vector>

#include "geom/extents.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// A circular arc running counter-clockwise from start_angle to end_angle
// (radians); equal angles denote the full circle. The radius is used as
// stored: a negative one mirrors the points through the centre.
struct CircularArc {
    Vec2 centre;
    double radius = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;

    friend constexpr bool operator==(const CircularArc&, const CircularArc&) = default;

    // Whether the direction φ lies within the sweep; a full circle contains
    // every angle, and an angle less than 1e-12 before the start still counts.
    bool contains_angle(double phi) const;
    // centre + radius·(cos a, sin a).
    Vec2 point_at_angle(double a) const;
};

// Number of equal-angle chords over `sweep` on a circle of radius ρ so that no
// chord strays more than max(tolerance, ρ·1e-6) from it: between `min_count`
// and 4096; `min_count` for a radius ≤ 1e-9 or values that are not finite.
std::size_t chord_count(double radius, double sweep, double tolerance, std::size_t min_count);

// Appends the arc's points from start_angle counter-clockwise to end_angle,
// both ends included, at the chord tolerance.
void arc_points(const CircularArc& arc, double tolerance, std::vector<Vec2>& out);

// The arc from `start` to `end` that passes `through`; none when the points are
// collinear or not finite.
std::optional<CircularArc> arc_through_3_points(Vec2 start, Vec2 through, Vec2 end);

// The arc about `centre` from `start` counter-clockwise to the direction of
// `end`; the radius is |start − centre|.
CircularArc arc_center_start_end(Vec2 start, Vec2 centre, Vec2 end);

// Exact box of the arc: its end points and the axis-extreme points it passes.
Extents arc_bounds(const CircularArc& arc);

// Nearest point of the arc to p: the projection onto the circle when it lies
// within the sweep, else the nearer end point (the start on a tie).
Vec2 arc_closest_point(const CircularArc& arc, Vec2 p);

// p reflected in the line through a and b; p itself when a and b coincide.
Vec2 mirror_point(Vec2 p, Vec2 a, Vec2 b);

}  // namespace plandrix::geom
