#pragma once

// An entity's geometry as plane curves: the one form that extents,
// selection, trimming, snapping, inquiry and rendering read, so that one rule
// per entity kind decides what its geometry is. Curves are exact (nothing is
// tessellated but a helix) and plane (z is dropped). Annotation and reference
// kinds give their insertion or definition point only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/vec.hpp"
#include "geom/records.hpp"
#include "geom/segment.hpp"

namespace plandrix::doc {

struct Curve {
    // A line segment, or a circular arc segment with its direction of travel.
    struct Segment {
        geom::Segment segment;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    struct Circle {
        Vec2 center;
        double radius = 0.0;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    // An elliptical arc by parameter angles, as the ellipse record holds them.
    struct Ellipse {
        Vec2 center;
        Vec2 major;  // from the centre to the end of the major axis
        double ratio = 1.0;
        double start = 0.0;
        double end = 0.0;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct Spline {
        geom::Spline spline;
        friend bool operator==(const Spline&, const Spline&) = default;
    };
    struct Point {
        Vec2 p;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // An unbounded line through `base` along the unit direction `dir` ((0, 0)
    // for a degenerate one); only the half from `base` on when `ray` is set.
    struct Infinite {
        Vec2 base;
        Vec2 dir;
        bool ray = false;
        friend bool operator==(const Infinite&, const Infinite&) = default;
    };
    // A closed outline; the edge from the last point back to the first is
    // implied.
    struct Polygon {
        std::vector<Vec2> points;
        friend bool operator==(const Polygon&, const Polygon&) = default;
    };

    std::variant<Segment, Circle, Ellipse, Spline, Point, Infinite, Polygon> value;

    friend bool operator==(const Curve&, const Curve&) = default;
};

// The geometry of one entity kind as plane curves, in an order fixed per kind
// (a polyline's segments in vertex order, loops in loop order, leader lines
// in leader order). Only the kind is read: thickness, extrusion and elevation
// play no part. Never fails; a kind without usable geometry gives nothing.
std::vector<Curve> curves(const EntityKind& kind);

// The edges of a 3D face that are drawn: edge i runs from corner i to corner
// (i + 1) mod 4 and is left out when bit i of hidden_edges is set or its two
// corners are equal (a coordinate that is not a number counts as unequal).
std::vector<std::pair<Vec3, Vec3>> visible_edges(const Face3d& face);

// A wipeout's boundary as a closed run of points: the stored points, followed
// by the first one again when the last does not already equal it exactly.
// Refers to the wipeout's own points, which must outlive it.
struct ClosedBoundary {
    std::span<const Vec2> stored;
    bool repeats_first = false;

    std::size_t size() const { return stored.size() + (repeats_first ? 1 : 0); }
    Vec2 operator[](std::size_t i) const { return i < stored.size() ? stored[i] : stored.front(); }
    std::vector<Vec2> to_vector() const;
};
ClosedBoundary closed_boundary(const Wipeout& wipeout);

// The line and arc segments of every loop of a region, loop after loop, each
// loop taken as a closed bulged polyline.
std::vector<geom::Segment> segments(const Region& region);

// A helix as the open spline fitted (uniform knots, no end tangents, no
// tolerance) through its plan view sampled eight times a turn: at least 4
// and at most 4000 intervals, 8 when the turn count is not finite.
geom::Spline to_spline(const Helix& helix);

// One face of a polyface mesh as a 3D face: its 1-based vertex indices pick
// the corners (a negative index hides the edge starting at that corner); a
// fourth index of 0 makes a triangle whose third index's sign also hides the
// closing edge. None when the first three indices include 0 or any used
// index lies past the vertex list.
std::optional<Face3d> face3d(const PolyfaceMesh& mesh, const std::array<std::int32_t, 4>& face);

}  // namespace plandrix::doc
