#pragma once

// Read-only questions about the curves of entities, shared by the draw,
// modify, snap, dimension and array commands: where the last drawn curve ends
// and which way it leaves, how far a point is from an entity, the nearest
// point or parameter on a spline, an entity or a bulged polyline, the
// fraction of a piece at a point, the point at a distance along a chain of
// pieces, the foot on a line, the first line or arc of an entity, and the
// crossings ahead of an origin. Pure functions, except that
// `last_curve_end_tangent` reads the session.
//
// A piece is a line segment or a circular arc with a direction of travel
// (`geom::Segment`); its start, end and fractions follow that direction.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "engine/poly_segments.hpp"
#include "geom/records.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {

class Session;

using Piece = geom::Segment;

// A point of a curve and the unit direction of travel there.
struct PointAndDirection {
    doc::Vec2 point;
    doc::Vec2 direction;
    friend bool operator==(const PointAndDirection&, const PointAndDirection&) = default;
};

// Where the last drawn line, open light polyline or arc of the space the user
// draws in ends, with the direction leaving it there: scanning from the top
// of the drawing order, the first line longer than 1e-9, open polyline with
// pieces, or arc decides. An arc ends at its end angle (counter-clockwise)
// unless LASTPOINT lies at its start and not at its end: then it leaves its
// start clockwise. None without a drawing, for a paper space that does not
// exist, or when nothing qualifies.
std::optional<PointAndDirection> last_curve_end_tangent(const Session& session);

// The smallest distance from the point to any curve of the geometry (splines
// through their chords at 0.001, infinite lines unbounded); infinity for a
// geometry without curves. Unlike the outline distance of picking, this is
// measured on the exact curves.
double entity_distance(const doc::EntityKind& kind, doc::Vec2 point);

// The parameter of the spline point nearest the point: the best of 401
// samples over the knot range, refined by 60 steps of ternary search within
// one sample step. An unusable spline evaluates everywhere to its first
// control point, so the answer is then near the range's start.
double spline_nearest_param(const geom::Spline& spline, doc::Vec2 point);

// The entity's point nearest `point` over its snap pieces, when it lies within
// `reach` of it; `entity` points at the argument.
struct EntityPoint {
    const doc::Entity* entity = nullptr;
    doc::Vec2 point;
};
std::optional<EntityPoint> nearest_point_on_entity(doc::Vec2 point, double reach, const doc::Entity& entity);

// The nearest point of one piece: a line's clamped projection, an arc's
// `geom::arc_closest_point` (angles within 1e-15 of each other making the
// whole circle).
doc::Vec2 nearest_point_on_piece(const Piece& piece, doc::Vec2 point);

// `candidate`, replaced by each piece's nearest point, in order, that lies
// strictly nearer to `point`.
doc::Vec2 nearest_point_on_pieces(std::span<const Piece> pieces, doc::Vec2 candidate, doc::Vec2 point);

// The polyline parameter (edge index plus fraction along it) of the point of
// the edges nearest `point`; edges shorter than 1e-9 are passed over but keep
// their index. 0 for no edges.
double polyline_param_nearest(std::span<const BulgeSegment> segments, doc::Vec2 point);

// The fraction in [0, 1] of the piece at the point, along its direction of
// travel: a line's clamped projection (0 for one without length), an arc's
// share of its sweep up to the point's direction, a direction outside the
// sweep counting as the nearer end.
double piece_fraction_at(const Piece& piece, doc::Vec2 point);

// The point `distance` along the chain (clamped to its ends) and the
// direction of travel there; none for an empty chain.
std::optional<PointAndDirection> point_along_pieces(std::span<const Piece> pieces, double distance);

// The foot of the point on the unbounded line p1→p2; p1 for coincident p1, p2.
doc::Vec2 project_on_line(doc::Vec2 p1, doc::Vec2 p2, doc::Vec2 point);

// The first curve of the geometry that is a line segment or an arc.
std::optional<Piece> first_piece_of(const doc::EntityKind& kind);

// The crossings of `piece` with each of `pieces` in turn (as
// `geom::segment_intersections` orders them, without extension) that lie
// ahead of `origin` along `direction` by more than 1e-9. Worked out one
// piece at a time as they are asked for; `pieces` must outlive the sequence.
class IntersectionsAhead {
public:
    IntersectionsAhead(Piece piece, std::span<const Piece> pieces, doc::Vec2 origin, doc::Vec2 direction)
        : piece_(std::move(piece)), pieces_(pieces), origin_(origin), direction_(direction) {}

    // The next crossing ahead; none once the pieces are used up.
    std::optional<doc::Vec2> next();

private:
    Piece piece_;
    std::span<const Piece> pieces_;
    doc::Vec2 origin_;
    doc::Vec2 direction_;
    std::size_t next_piece_ = 0;
    std::vector<doc::Vec2> pending_;
    std::size_t next_pending_ = 0;
};

inline IntersectionsAhead intersections_ahead(const Piece& piece, std::span<const Piece> pieces, doc::Vec2 origin,
                                              doc::Vec2 direction) {
    return IntersectionsAhead(piece, pieces, origin, direction);
}

}  // namespace plandrix::engine
