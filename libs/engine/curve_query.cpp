#include "engine/curve_query.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "engine/session.hpp"
#include "engine/snap_geometry.hpp"
#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The clamped fraction of the foot of `p` on a→b; 0 for a segment without
// length.
double clamped_fraction(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    const double len2 = d.dot(d);
    if (!(len2 > 1e-18)) return 0.0;
    return std::clamp((p - a).dot(d) / len2, 0.0, 1.0);
}

Vec2 clamped_foot(Vec2 a, Vec2 b, Vec2 p) { return a + (b - a) * clamped_fraction(a, b, p); }

double clamped_distance(Vec2 a, Vec2 b, Vec2 p) { return (clamped_foot(a, b, p) - p).length(); }

// The smallest clamped distance from p to the chords of a run of points.
double chain_distance(const std::vector<Vec2>& points, bool closed, Vec2 p) {
    if (points.size() < 2) return kInfinity;
    double best = kInfinity;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) best = std::fmin(best, clamped_distance(points[i], points[i + 1], p));
    if (closed && points.size() > 2) best = std::fmin(best, clamped_distance(points.back(), points.front(), p));
    return best;
}

// The arc of a piece as `geom::arc_closest_point` should see it: angles less
// than 1e-15 apart make the whole circle.
geom::CircularArc piece_circle_arc(const Piece::Arc& arc) {
    if (std::abs(arc.start_angle - arc.end_angle) < 1e-15) return {arc.centre, arc.radius, 0.0, 0.0};
    return arc.circular();
}

// The unit direction of travel on an arc piece at a point of it.
Vec2 arc_tangent_at(const Piece::Arc& arc, Vec2 p) {
    const Vec2 radial = p - arc.centre;
    const double len = radial.length();
    if (!(len > 0.0)) return {};
    const Vec2 ccw{-radial.y / len, radial.x / len};
    return arc.ccw ? ccw : -ccw;
}

// The unit vector along d, or the zero vector for one without length.
Vec2 unit(Vec2 d) {
    const double len = d.length();
    return len > 0.0 ? d * (1.0 / len) : Vec2{};
}

double piece_length(const Piece& piece) {
    if (const auto* line = std::get_if<Piece::Line>(&piece.shape)) return (line->end - line->start).length();
    const auto& arc = std::get<Piece::Arc>(piece.shape);
    return std::abs(arc.radius) * geom::ccw_sweep(arc.start_angle, arc.end_angle);
}

Vec2 piece_direction_at(const Piece& piece, Vec2 p) {
    if (const auto* line = std::get_if<Piece::Line>(&piece.shape)) return unit(line->end - line->start);
    return arc_tangent_at(std::get<Piece::Arc>(piece.shape), p);
}

// The point and direction at the end of a piece.
PointAndDirection piece_end(const Piece& piece) {
    const Vec2 end = piece.point_at(1.0);
    return {end, piece_direction_at(piece, end)};
}

// The space the user draws in: model space inside an active floating
// viewport, else the current space.
const doc::Store* drawing_store(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return nullptr;
    return entry->model->store(session.target_space());
}

// What one entity says about the last curve's end; none passes it over.
std::optional<PointAndDirection> curve_end_of(const doc::Entity& entity, Vec2 lastpoint) {
    if (const auto* line = std::get_if<doc::Line>(&entity.kind)) {
        const Vec2 a = line->a.xy();
        const Vec2 b = line->b.xy();
        const double len = (b - a).length();
        if (!(len > 1e-9)) return std::nullopt;
        return PointAndDirection{b, (b - a) * (1.0 / len)};
    }
    if (const auto* pl = std::get_if<doc::LwPolyline>(&entity.kind)) {
        if (pl->closed) return std::nullopt;
        const std::vector<Piece> pieces = geom::polyline_segments(geom::Polyline{pl->vertices, false});
        if (pieces.empty()) return std::nullopt;
        return piece_end(pieces.back());
    }
    if (const auto* arc = std::get_if<doc::Arc>(&entity.kind)) {
        const double r = std::abs(arc->radius);
        const double reach = std::max(r, 1.0) * 1e-9;
        const Vec2 c = arc->center.xy();
        const Vec2 s = c + Vec2{std::cos(arc->start), std::sin(arc->start)} * r;
        const Vec2 e = c + Vec2{std::cos(arc->end), std::sin(arc->end)} * r;
        // Drawn from its end back to its start: it leaves the start clockwise.
        if ((lastpoint - s).length() <= reach && !((lastpoint - e).length() <= reach)) {
            return PointAndDirection{s, {std::sin(arc->start), -std::cos(arc->start)}};
        }
        return PointAndDirection{e, {-std::sin(arc->end), std::cos(arc->end)}};
    }
    return std::nullopt;
}

double curve_distance(const doc::Curve& curve, Vec2 p) {
    return std::visit(
        [&](const auto& c) -> double {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::Curve::Segment>) {
                return (nearest_point_on_piece(c.segment, p) - p).length();
            } else if constexpr (std::is_same_v<T, doc::Curve::Circle>) {
                const Vec2 d = p - c.center;
                const double len = d.length();
                const Vec2 dir = len < 1e-9 ? Vec2{1.0, 0.0} : d * (1.0 / len);
                return (c.center + dir * std::abs(c.radius) - p).length();
            } else if constexpr (std::is_same_v<T, doc::Curve::Ellipse>) {
                const geom::Ellipse e{c.center, c.major, c.ratio, c.start, c.end};
                return (geom::ellipse_closest_point(e, p) - p).length();
            } else if constexpr (std::is_same_v<T, doc::Curve::Spline>) {
                return chain_distance(geom::nurbs::tessellate(c.spline, 0.001), false, p);
            } else if constexpr (std::is_same_v<T, doc::Curve::Infinite>) {
                return (project_on_line(c.base, c.base + c.dir, p) - p).length();
            } else if constexpr (std::is_same_v<T, doc::Curve::Polygon>) {
                // A polygon's closing edge is as much its outline as the rest.
                return chain_distance(c.points, true, p);
            } else {
                static_assert(std::is_same_v<T, doc::Curve::Point>);
                return (c.p - p).length();
            }
        },
        curve.value);
}

// The spline point at t, or its first control point (the origin without
// any) when the spline cannot be evaluated.
struct SplineEvaluator {
    const geom::Spline& spline;
    bool valid;
    double lo;
    double hi;

    Vec2 operator()(double t) const {
        if (valid) return geom::nurbs::point_at(spline, t, lo, hi);
        return spline.control.empty() ? Vec2{} : spline.control.front();
    }
};

}  // namespace

// --- Queries -------------------------------------------------------------------

std::optional<PointAndDirection> last_curve_end_tangent(const Session& session) {
    const doc::Store* store = drawing_store(session);
    if (store == nullptr) return std::nullopt;
    const doc::Store::GroupList groups = store->groups();
    for (std::size_t g = groups.size(); g-- > 0;) {
        const auto& records = groups[g]->entities;
        for (std::size_t i = records.size(); i-- > 0;) {
            if (auto found = curve_end_of(*records[i], session.lastpoint)) return found;
        }
    }
    return std::nullopt;
}

double entity_distance(const doc::EntityKind& kind, Vec2 point) {
    double best = kInfinity;
    for (const doc::Curve& curve : doc::curves(kind)) {
        const double d = curve_distance(curve, point);
        if (!std::isnan(d)) best = std::fmin(best, d);
    }
    return best;
}

double spline_nearest_param(const geom::Spline& spline, Vec2 point) {
    const std::size_t n = spline.control.size();
    double t0 = 0.0;
    double t1 = 1.0;
    if (spline.degree < spline.knots.size() && n < spline.knots.size()) {
        t0 = spline.knots[spline.degree];
        t1 = spline.knots[n];
    }
    const SplineEvaluator at{spline, spline_knots_valid(spline), t0, t1};
    auto distance = [&](double t) { return (at(t) - point).length(); };

    constexpr int kSamples = 400;
    const double step = (t1 - t0) / kSamples;
    double best_t = t0;
    double best = kInfinity;
    for (int i = 0; i <= kSamples; ++i) {
        const double t = t0 + (t1 - t0) * i / kSamples;
        const double d = distance(t);
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    double lo = std::max(best_t - step, t0);
    double hi = std::min(best_t + step, t1);
    for (int i = 0; i < 60; ++i) {
        const double m1 = lo + (hi - lo) / 3.0;
        const double m2 = hi - (hi - lo) / 3.0;
        if (distance(m1) < distance(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return (lo + hi) / 2.0;
}

Vec2 nearest_point_on_piece(const Piece& piece, Vec2 point) {
    if (const auto* line = std::get_if<Piece::Line>(&piece.shape)) return clamped_foot(line->start, line->end, point);
    return geom::arc_closest_point(piece_circle_arc(std::get<Piece::Arc>(piece.shape)), point);
}

Vec2 nearest_point_on_pieces(std::span<const Piece> pieces, Vec2 candidate, Vec2 point) {
    double best = (candidate - point).length();
    for (const Piece& piece : pieces) {
        const Vec2 p = nearest_point_on_piece(piece, point);
        const double d = (p - point).length();
        // A candidate that is not a number is beaten by any real one.
        if (d < best || (std::isnan(best) && !std::isnan(d))) {
            best = d;
            candidate = p;
        }
    }
    return candidate;
}

std::optional<EntityPoint> nearest_point_on_entity(Vec2 point, double reach, const doc::Entity& entity) {
    const std::vector<Piece> pieces = entity_snap_pieces(entity);
    if (pieces.empty()) return std::nullopt;
    const Vec2 nearest = nearest_point_on_pieces(pieces, nearest_point_on_piece(pieces.front(), point), point);
    if (!nearest.is_finite() || !((nearest - point).length() <= reach)) return std::nullopt;
    return EntityPoint{&entity, nearest};
}

double piece_fraction_at(const Piece& piece, Vec2 point) {
    if (const auto* line = std::get_if<Piece::Line>(&piece.shape)) {
        return clamped_fraction(line->start, line->end, point);
    }
    const auto& arc = std::get<Piece::Arc>(piece.shape);
    double sweep = geom::normalize_angle(arc.end_angle - arc.start_angle);
    if (sweep <= 1e-9) sweep = geom::kTwoPi;
    sweep = std::max(sweep, 1e-15);
    const Vec2 d = point - arc.centre;
    const double offset = geom::normalize_angle(std::atan2(d.y, d.x) - arc.start_angle);
    double f = offset / sweep;
    if (offset > sweep) {
        // Outside the sweep: the end it lies nearer to in angle, so that a
        // point a hair before the start does not read as the end.
        f = offset - sweep < geom::kTwoPi - offset ? 1.0 : 0.0;
    }
    f = std::clamp(f, 0.0, 1.0);
    return arc.ccw ? f : 1.0 - f;
}

double polyline_param_nearest(std::span<const BulgeSegment> segments, Vec2 point) {
    double best = kInfinity;
    double param = 0.0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const BulgeSegment& s = segments[i];
        if ((s.p2 - s.p1).length() < 1e-9) continue;
        Piece piece{Piece::Line{s.p1, s.p2}};
        if (const std::optional<geom::BulgeArc> arc = geom::arc_from_bulge(s.p1, s.p2, s.bulge)) {
            piece = Piece{Piece::Arc{arc->ccw, arc->arc.centre, arc->arc.radius, arc->arc.start_angle,
                                     arc->arc.end_angle}};
        }
        const Vec2 nearest = std::holds_alternative<Piece::Line>(piece.shape)
                                 ? clamped_foot(s.p1, s.p2, point)
                                 : geom::arc_closest_point(std::get<Piece::Arc>(piece.shape).circular(), point);
        const double d = (nearest - point).length();
        if (d < best) {
            best = d;
            param = static_cast<double>(i) + piece_fraction_at(piece, nearest);
        }
    }
    return param;
}

std::optional<PointAndDirection> point_along_pieces(std::span<const Piece> pieces, double distance) {
    if (pieces.empty()) return std::nullopt;
    double before = 0.0;
    for (const Piece& piece : pieces) {
        const double len = piece_length(piece);
        if (!(len > 0.0)) continue;
        if (before + len + 1e-12 >= distance) {
            const Vec2 p = piece.point_at(std::clamp((distance - before) / len, 0.0, 1.0));
            return PointAndDirection{p, piece_direction_at(piece, p)};
        }
        before += len;
    }
    return piece_end(pieces.back());
}

Vec2 project_on_line(Vec2 p1, Vec2 p2, Vec2 point) {
    const Vec2 d = p2 - p1;
    const double len2 = d.dot(d);
    if (!(len2 > 1e-18)) return p1;
    return p1 + d * ((point - p1).dot(d) / len2);
}

std::optional<Piece> first_piece_of(const doc::EntityKind& kind) {
    for (const doc::Curve& curve : doc::curves(kind)) {
        if (const auto* s = std::get_if<doc::Curve::Segment>(&curve.value)) return s->segment;
    }
    return std::nullopt;
}

std::optional<Vec2> IntersectionsAhead::next() {
    for (;;) {
        while (next_pending_ < pending_.size()) {
            const Vec2 p = pending_[next_pending_++];
            if ((p - origin_).dot(direction_) > 1e-9) return p;
        }
        if (next_piece_ >= pieces_.size()) return std::nullopt;
        pending_ = geom::segment_intersections(piece_, pieces_[next_piece_++], false);
        next_pending_ = 0;
    }
}

}  // namespace plandrix::engine
