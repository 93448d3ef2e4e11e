#pragma once

// Bulged polylines as explicit geometry: the line and arc segments of an
// outline, the arc of a bulge, and the polyline measures built on them
// (points, length, signed area, centroid, bounds).

#include <optional>
#include <variant>
#include <vector>

#include "geom/arc.hpp"
#include "geom/extents.hpp"
#include "geom/records.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// A plane bulged polyline; only each vertex's position and bulge are read.
struct Polyline {
    std::vector<PolyVertex> vertices;
    bool closed = false;

    friend bool operator==(const Polyline&, const Polyline&) = default;
};

// One part of a polyline outline between two consecutive vertices.
struct Segment {
    // Travelled from start to end.
    struct Line {
        Vec2 start;
        Vec2 end;

        friend constexpr bool operator==(const Line&, const Line&) = default;
    };
    // Covers the counter-clockwise sweep from start_angle to end_angle (both in
    // [0, 2π)); `ccw` tells the direction of travel: from start_angle when
    // true, back from end_angle when false.
    struct Arc {
        bool ccw = true;
        Vec2 centre;
        double radius = 0.0;
        double start_angle = 0.0;
        double end_angle = 0.0;

        friend constexpr bool operator==(const Arc&, const Arc&) = default;

        constexpr CircularArc circular() const { return {centre, radius, start_angle, end_angle}; }
    };

    std::variant<Line, Arc> shape;

    friend constexpr bool operator==(const Segment&, const Segment&) = default;

    // The point at fraction t along the direction of travel (t is not clamped).
    Vec2 point_at(double t) const;
};

// The arc of a bulge with the polyline's direction of travel over it.
struct BulgeArc {
    CircularArc arc;
    bool ccw = true;  // the bulge is positive

    friend constexpr bool operator==(const BulgeArc&, const BulgeArc&) = default;
};

// The arc from p to q of included angle 4·atan(bulge), counter-clockwise for a
// positive bulge; none when the bulge is negligible or the chord degenerate.
std::optional<BulgeArc> arc_from_bulge(Vec2 p, Vec2 q, double bulge);

// The segments in vertex order; a closed polyline's last one runs back to
// vertex 0. Zero-length straight spans are dropped.
std::vector<Segment> polyline_segments(const Polyline& polyline);

// Appends the points of one segment, in its direction of travel; arcs are
// tessellated to the chord tolerance.
void segment_points(const Segment& segment, double tolerance, std::vector<Vec2>& out);

// The outline as points, shared vertices listed once; a closed polyline ends
// with its first point again.
std::vector<Vec2> polyline_points(const Polyline& polyline, double tolerance);

double polyline_length(const Polyline& polyline);

// Signed area, positive for a counter-clockwise outline; an open polyline is
// closed by the straight chord from its last vertex to its first.
double polyline_area(const Polyline& polyline);

// Centroid of the area enclosed; none when the area is (nearly) zero.
std::optional<Vec2> polyline_centroid(const Polyline& polyline);

// Box of the finite vertices and of every segment, arcs by their exact bounds.
Extents polyline_bounds(const Polyline& polyline);

}  // namespace plandrix::geom
