#pragma once

// The snap geometry of the objects near the cursor: the characteristic points
// the active modes ask for, and the curves on which intersections,
// perpendiculars, tangents and nearest points are worked out afterwards.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/cow.hpp"
#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "doc/space.hpp"
#include "engine/snap_modes.hpp"
#include "geom/affine.hpp"
#include "geom/extents.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {

using Curve = doc::Curve;
// A line, or a circular arc running counter-clockwise from start to end; an
// arc whose angles differ by less than 1e-15 is the full circle.
using CurvePiece = geom::Segment;

struct SnapPoint {
    std::uint32_t kind = 0;
    doc::Vec2 point;
    friend bool operator==(const SnapPoint&, const SnapPoint&) = default;
};

// Both lists in order of discovery, which breaks ties later.
struct SnapGeometry {
    std::vector<SnapPoint> points;
    std::vector<Curve> curves;
};

// One entity an index found, with its box when the index knows it.
struct NearbyEntity {
    const doc::Entity* entity = nullptr;
    std::optional<geom::Extents> box;
    // Keeps the entity alive when the index hands out shared records.
    doc::Shared<doc::Entity> keep;
};
// The entities of one space whose boxes meet a rectangle (texts always
// included), in the index's order. An empty function, or an index that
// declines the rectangle (none), means the whole store is walked.
using SpaceIndex = std::function<std::optional<std::vector<NearbyEntity>>(const geom::Extents&)>;

struct SnapCollector {
    SnapGeometry geometry;
    double aperture = 0.0;
    geom::Extents near_box;  // the cursor ± the aperture
    OsnapMode modes = 0;
};

inline constexpr std::size_t kSnapEntityLimit = 2000;
inline constexpr std::int64_t kSnapBlockBudget = 20000;
inline constexpr int kSnapBlockDepth = 16;

// The snap geometry of the objects of a space near the cursor; none when the
// space cannot be searched (a layout that does not exist).
std::optional<SnapGeometry> gather_snap_geometry(const doc::Document& document, const doc::Space& space,
                                                 const SpaceIndex& index, doc::Vec2 cursor, double aperture,
                                                 OsnapMode modes, const std::vector<std::string>& frozen_layers);

// Adds one entity's points and curves, mapped by the transform when given.
void entity_snap_geometry(SnapCollector& collector, const doc::Entity& entity,
                          const std::optional<geom::Affine2>& transform);

// Adds a curve's points by mode, then the curve itself.
void curve_snap_points(SnapCollector& collector, const doc::EntityKind& kind, const Curve& curve);

// Adds the geometry of a block reference's definition, recursively; the
// budget counts copies and entities walked and stops the walk at 0.
void block_snap_geometry(const doc::Document& document, const doc::Insert& reference,
                         const geom::Affine2& parent, int depth, std::int64_t& budget,
                         const std::vector<std::string>& frozen_layers, SnapCollector& collector);

// The curve mapped by an affine transform; circles and arcs stay circular
// under similarities and become elliptical otherwise.
Curve transform_curve(const Curve& curve, const geom::Affine2& map);

// Whether the point lies in the box, bounds included.
inline bool box_contains(const geom::Extents& box, doc::Vec2 p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// Whether the curve's bounds, grown by pad, meet the box (touching counts).
// Infinite lines always pass; a curve without points never does.
bool curve_near_box(const Curve& curve, const geom::Extents& box, double pad);

std::vector<CurvePiece> curve_pieces(const Curve& curve);
// The pieces snapping measures an entity by: those of each of its curves in
// order (ellipses and splines as chords, points giving none).
std::vector<CurvePiece> entity_snap_pieces(const doc::Entity& entity);

// Whether the spline's knot vector is usable: 1 ≤ degree ≤ 64, fewer degree
// than control points, degree + points + 1 non-decreasing knots.
bool spline_knots_valid(const geom::Spline& spline);

// Whether the parameter or angle lies on the arc from start to end.
bool angle_on_arc(double t, double start, double end);
// An elliptical arc whose sweep is (almost) a full turn.
bool ellipse_closed(const Curve::Ellipse& ellipse);

// The point halfway along by arc length, or none.
std::optional<doc::Vec2> curve_arc_length_midpoint(const std::function<doc::Vec2(double)>& at, double t0,
                                                   double t1);
std::optional<doc::Vec2> spline_midpoint(const geom::Spline& spline);
std::optional<doc::Vec2> ellipse_midpoint(const Curve::Ellipse& ellipse);

// A dimension's drawn lines as point lists (its computed geometry), for
// when its own block is missing.
std::vector<std::vector<doc::Vec2>> dimension_snap_lines(const doc::Document& document,
                                                         const doc::Dimension& dimension);

}  // namespace plandrix::engine
