#include "engine/snap_choice.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

constexpr std::size_t kIntersectionCurves = 200;

double distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// Finite, in the clip box and within the aperture of the cursor.
bool qualifies(const SnapQuery& q, Vec2 p) {
    if (!p.is_finite()) return false;
    if (q.clip && !box_contains(*q.clip, p)) return false;
    return distance(p, q.cursor) <= q.aperture;
}

double score(const SnapQuery& q, const SnapPoint& p) {
    const bool preferred = p.kind == kOsnapIntersection || p.kind == kOsnapEndpoint;
    return distance(p.point, q.cursor) - (preferred ? 0.15 * q.aperture : 0.0);
}

Vec2 segment_foot(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    const double len2 = d.dot(d);
    const double t = len2 <= 1e-18 ? 0.0 : (p - a).dot(d) / len2;
    return a + d * t;
}

Vec2 circle_point_toward(Vec2 centre, double radius, Vec2 p) {
    const Vec2 v = p - centre;
    const double len = v.length();
    const Vec2 u = len <= 1e-9 ? Vec2{1.0, 0.0} : v * (1.0 / len);
    return centre + u * radius;
}

// Curves that take part in apparent intersections: those that can be
// extended.
bool extendable(const Curve& c) {
    return std::holds_alternative<Curve::Segment>(c.value) || std::holds_alternative<Curve::Circle>(c.value) ||
           std::holds_alternative<Curve::Infinite>(c.value);
}

// A ray reaches no point behind its base.
bool on_ray_side(const Curve& c, Vec2 p) {
    const auto* inf = std::get_if<Curve::Infinite>(&c.value);
    if (inf == nullptr || !inf->ray) return true;
    const double slack = (std::max(std::abs(inf->base.x), std::abs(inf->base.y)) + 1.0) * 1e-9;
    return (p - inf->base).dot(inf->dir) >= -slack;
}

geom::Extents piece_bounds(const CurvePiece& piece) {
    if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) {
        geom::Extents e;
        e.add(l->start);
        e.add(l->end);
        return e;
    }
    return geom::arc_bounds(std::get<geom::Segment::Arc>(piece.shape).circular());
}

// An arc piece with (almost) equal angles is the full circle.
CurvePiece as_full_circle(CurvePiece piece) {
    if (auto* a = std::get_if<geom::Segment::Arc>(&piece.shape)) {
        if (std::abs(a->end_angle - a->start_angle) < 1e-15) {
            a->start_angle = 0.0;
            a->end_angle = geom::kTwoPi;
        }
    }
    return piece;
}

bool near_piece(const CurvePiece& piece, const std::optional<geom::Extents>& box) {
    if (!box) return true;
    const geom::Extents b = piece_bounds(piece);
    if (b.is_empty() || !b.min.is_finite() || !b.max.is_finite()) return true;
    const double largest = std::max({1.0, std::abs(b.min.x), std::abs(b.min.y), std::abs(b.max.x), std::abs(b.max.y),
                                     b.max.x - b.min.x, b.max.y - b.min.y});
    const double pad = largest * 1e-9;
    return b.min.x - pad <= box->max.x && box->min.x <= b.max.x + pad && b.min.y - pad <= box->max.y &&
           box->min.y <= b.max.y + pad;
}

void add_intersections(const SnapQuery& q, const std::vector<Curve>& curves, std::vector<SnapPoint>& out) {
    const bool real = (q.modes & kOsnapIntersection) != 0;
    const bool apparent = (q.modes & kOsnapApparent) != 0;
    const std::size_t n = std::min(curves.size(), kIntersectionCurves);
    std::optional<geom::Extents> box;
    if (q.cursor.is_finite() && std::isfinite(q.aperture)) {
        const double grow =
            std::max({1.0, std::abs(q.cursor.x), std::abs(q.cursor.y), q.aperture}) * 1e-9 + q.aperture;
        box = geom::Extents{};
        box->add(q.cursor - Vec2{grow, grow});
        box->add(q.cursor + Vec2{grow, grow});
    }
    std::vector<std::vector<CurvePiece>> pieces(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool keep_all = apparent && extendable(curves[i]);
        for (const CurvePiece& p : curve_pieces(curves[i])) {
            if (keep_all || near_piece(p, box)) pieces[i].push_back(as_full_circle(p));
        }
    }
    const auto offer = [&](std::size_t i, std::size_t j, Vec2 p, std::uint32_t kind) {
        if (on_ray_side(curves[i], p) && on_ray_side(curves[j], p)) out.push_back({kind, p});
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            for (const CurvePiece& a : pieces[i]) {
                for (const CurvePiece& b : pieces[j]) {
                    for (Vec2 p : geom::segment_intersections(a, b, false)) {
                        if (p.is_finite() && distance(p, q.cursor) <= q.aperture) {
                            offer(i, j, p, real ? kOsnapIntersection : kOsnapApparent);
                        }
                    }
                }
            }
            if (apparent && extendable(curves[i]) && extendable(curves[j])) {
                for (const CurvePiece& a : pieces[i]) {
                    for (const CurvePiece& b : pieces[j]) {
                        for (Vec2 p : geom::segment_intersections(a, b, true)) {
                            if (p.is_finite() && distance(p, q.cursor) <= q.aperture) offer(i, j, p, kOsnapApparent);
                        }
                    }
                }
            }
        }
    }
}

DeferredSnap::Arc deferred_arc(const geom::Segment::Arc& a) {
    return {a.radius, geom::normalize_angle(a.start_angle), geom::normalize_angle(a.end_angle), a.centre};
}

void add_perpendiculars(const std::vector<Curve>& curves, Vec2 from, std::vector<SnapPoint>& out) {
    for (const Curve& curve : curves) {
        std::vector<Vec2> feet;
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Curve::Segment>) {
                    if (const auto* l = std::get_if<geom::Segment::Line>(&c.segment.shape)) {
                        feet.push_back(segment_foot(l->start, l->end, from));
                    } else {
                        const auto& a = std::get<geom::Segment::Arc>(c.segment.shape);
                        feet = perpendicular_feet(deferred_arc(a), from, from);
                    }
                } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                    feet.push_back(circle_point_toward(c.center, c.radius, from));
                } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                    feet = ellipse_perpendicular_points(c, from);
                } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                    feet = spline_perpendicular_points(c.spline, from);
                } else if constexpr (std::is_same_v<T, Curve::Infinite>) {
                    feet.push_back(c.base + c.dir * (from - c.base).dot(c.dir));
                }
            },
            curve.value);
        for (Vec2 p : feet) out.push_back({kOsnapPerpendicular, p});
    }
}

void add_tangents(const std::vector<Curve>& curves, Vec2 from, std::vector<SnapPoint>& out) {
    for (const Curve& curve : curves) {
        std::vector<Vec2> pts;
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Curve::Segment>) {
                    if (const auto* a = std::get_if<geom::Segment::Arc>(&c.segment.shape)) {
                        for (Vec2 t : geom::circle_tangent_points({a->centre, std::abs(a->radius)}, from)) {
                            if (point_on_arc_sweep(deferred_arc(*a), t)) pts.push_back(t);
                        }
                    }
                } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                    pts = geom::circle_tangent_points({c.center, c.radius}, from);
                } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                    pts = ellipse_tangent_points(c, from);
                } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                    pts = spline_tangent_points(c.spline, from);
                }
            },
            curve.value);
        for (Vec2 p : pts) out.push_back({kOsnapTangent, p});
    }
}

// A deferred snap on a curve, when the modes ask for one on its shape.
std::optional<DeferredSnap> deferred_on(const Curve& curve, OsnapMode modes, Vec2 cursor) {
    const bool tan = (modes & kOsnapTangent) != 0;
    const bool perp = (modes & kOsnapPerpendicular) != 0;
    const std::uint32_t circular_mode = tan ? kOsnapTangent : kOsnapPerpendicular;
    if (!tan && !perp) return std::nullopt;
    if (const auto* s = std::get_if<Curve::Segment>(&curve.value)) {
        if (const auto* a = std::get_if<geom::Segment::Arc>(&s->segment.shape)) {
            const DeferredSnap::Arc arc = deferred_arc(*a);
            const Vec2 near = geom::arc_closest_point({arc.centre, arc.radius, arc.start, arc.end}, cursor);
            return DeferredSnap{arc, near, circular_mode};
        }
        if (!perp) return std::nullopt;
        const auto& l = std::get<geom::Segment::Line>(s->segment.shape);
        return DeferredSnap{DeferredSnap::Segment{l.start, l.end}, geom::segment_closest_point(l.start, l.end, cursor),
                            kOsnapPerpendicular};
    }
    if (const auto* c = std::get_if<Curve::Circle>(&curve.value)) {
        return DeferredSnap{DeferredSnap::Circle{c->radius, c->center},
                            geom::circle_closest_point({c->center, c->radius}, cursor), circular_mode};
    }
    if (const auto* inf = std::get_if<Curve::Infinite>(&curve.value)) {
        if (!perp) return std::nullopt;
        const double len2 = inf->dir.dot(inf->dir);
        const double t = len2 <= 1e-18 ? 0.0 : (cursor - inf->base).dot(inf->dir) / len2;
        return DeferredSnap{DeferredSnap::Segment{inf->base, inf->base + inf->dir}, inf->base + inf->dir * t,
                            kOsnapPerpendicular};
    }
    return std::nullopt;
}

std::vector<Vec2> nearest_points(const Curve& curve, Vec2 cursor) {
    std::vector<Vec2> out;
    for (const CurvePiece& piece : curve_pieces(curve)) {
        if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) {
            out.push_back(geom::segment_closest_point(l->start, l->end, cursor));
        } else {
            out.push_back(geom::arc_closest_point(std::get<geom::Segment::Arc>(as_full_circle(piece).shape).circular(), cursor));
        }
    }
    if (const auto* c = std::get_if<Curve::Circle>(&curve.value)) out.push_back(circle_point_toward(c->center, c->radius, cursor));
    return out;
}

}  // namespace

bool point_on_arc_sweep(const DeferredSnap::Shape& shape, Vec2 point) {
    const auto* a = std::get_if<DeferredSnap::Arc>(&shape);
    if (a == nullptr || std::abs(a->end - a->start) < 1e-12) return true;
    const Vec2 v = point - a->centre;
    return angle_on_arc(std::atan2(v.y, v.x), a->start, a->end);
}

std::vector<Vec2> perpendicular_feet(const DeferredSnap::Shape& shape, Vec2 p, Vec2 r) {
    std::vector<Vec2> out;
    if (const auto* s = std::get_if<DeferredSnap::Segment>(&shape)) {
        const Vec2 d = s->end - s->start;
        const double len = d.length();
        if (!(len > 1e-9) || !(d * (1.0 / len)).is_finite()) return out;
        out.push_back(s->start + d * ((p - s->start).dot(d) / (len * len)));
        return out;
    }
    Vec2 c;
    double radius = 0.0;
    if (const auto* ci = std::get_if<DeferredSnap::Circle>(&shape)) {
        c = ci->centre;
        radius = ci->radius;
    } else {
        const auto& a = std::get<DeferredSnap::Arc>(shape);
        c = a.centre;
        radius = a.radius;
    }
    const Vec2 v = p - c;
    const double len = v.length();
    if (len > 1e-9) {
        const Vec2 u = v * (1.0 / len);
        for (Vec2 f : {c + u * radius, c - u * radius}) {
            if (point_on_arc_sweep(shape, f)) out.push_back(f);
        }
        return out;
    }
    const Vec2 w = r - c;
    const double wl = w.length();
    out.push_back(wl > 1e-9 ? c + w * (std::abs(radius) / wl) : Vec2{c.x + std::abs(radius), c.y});
    return out;
}

std::vector<double> curve_roots(const CurveEvaluator& curve, double t0, double t1, Vec2 origin, const RootTest& test) {
    constexpr int kSamples = 512;
    std::vector<double> ts(kSamples + 1), fs(kSamples + 1);
    double scale = 0.0;
    for (int i = 0; i <= kSamples; ++i) {
        ts[i] = t0 + i * (t1 - t0) / kSamples;
        const auto [p, d] = curve(ts[i]);
        const Vec2 v = p - origin;
        fs[i] = test(v, d);
        const double s = v.length() * d.length();
        if (std::isfinite(s)) scale = std::max(scale, s);
    }
    std::vector<double> roots;
    if (!(scale > 0.0 && std::isfinite(scale))) return roots;
    if (std::ranges::all_of(fs, [&](double f) { return std::abs(f) <= scale * 1e-12; })) return roots;
    std::vector<Vec2> accepted;
    const auto value = [&](double t) {
        const auto [p, d] = curve(t);
        return test(p - origin, d);
    };
    for (int i = 0; i < kSamples && roots.size() < 16; ++i) {
        const double fa0 = fs[i], fb0 = fs[i + 1];
        if (!std::isfinite(fa0) || !std::isfinite(fb0)) continue;
        const bool opposite = (fa0 < 0.0 && fb0 > 0.0) || (fa0 > 0.0 && fb0 < 0.0);
        // A zero at an inner sample is the left end of the next interval.
        const bool last_zero = i + 1 == kSamples && fb0 == 0.0;
        if (!(fa0 == 0.0 || opposite || last_zero)) continue;
        double a = ts[i], b = ts[i + 1], fa = fa0;
        if (fa0 == 0.0) {
            b = a;
        } else if (!opposite) {
            a = b;
        } else {
            for (int k = 0; k < 60; ++k) {
                const double m = 0.5 * (a + b);
                const double fm = value(m);
                if (fm == 0.0) {
                    a = b = m;
                    break;
                }
                if ((fa < 0.0) != (fm < 0.0)) {
                    b = m;
                } else {
                    a = m;
                    fa = fm;
                }
            }
        }
        const double t = 0.5 * (a + b);
        const auto [p, d] = curve(t);
        const Vec2 v = p - origin;
        if (!p.is_finite() || !d.is_finite() || !(v.length() > 1e-12) || !(d.length() > 0.0)) continue;
        if (!(std::abs(test(v, d)) <= v.length() * 1e-6 * d.length())) continue;
        const double near = (v.length() + 1.0) * 1e-9;
        if (std::ranges::any_of(accepted, [&](Vec2 q) { return distance(q, p) <= near; })) continue;
        accepted.push_back(p);
        roots.push_back(t);
    }
    return roots;
}

namespace {

double dot_test(Vec2 v, Vec2 d) { return v.dot(d); }
double cross_test(Vec2 v, Vec2 d) { return v.x * d.y - v.y * d.x; }

std::vector<Vec2> spline_roots(const geom::Spline& s, Vec2 p, const RootTest& test) {
    if (!spline_knots_valid(s)) return {};
    const double lo = s.knots[s.degree];
    const double hi = s.knots[s.control.size()];
    if (!(std::isfinite(lo) && std::isfinite(hi) && lo < hi)) return {};
    const double h = (s.knots.back() - s.knots.front()) * 1e-7;
    const CurveEvaluator eval = [&](double t) {
        const Vec2 pt = geom::nurbs::point_at(s, t, lo, hi);
        const Vec2 d = (geom::nurbs::point_at(s, t + h, lo, hi) - geom::nurbs::point_at(s, t - h, lo, hi)) * (0.5 / h);
        return std::pair{pt, d};
    };
    std::vector<Vec2> out;
    for (double t : curve_roots(eval, lo, hi, p, test)) out.push_back(eval(t).first);
    return out;
}

}  // namespace

std::vector<Vec2> spline_perpendicular_points(const geom::Spline& s, Vec2 p) { return spline_roots(s, p, dot_test); }
std::vector<Vec2> spline_tangent_points(const geom::Spline& s, Vec2 p) { return spline_roots(s, p, cross_test); }

std::vector<Vec2> ellipse_perpendicular_points(const Curve::Ellipse& e, Vec2 p) {
    const geom::Ellipse g{e.center, e.major, e.ratio, e.start, e.end};
    double sweep = geom::normalize_angle(e.end - e.start);
    if (sweep <= 1e-9) sweep = geom::kTwoPi;
    const CurveEvaluator eval = [&](double t) { return std::pair{g.point_at(t), g.derivative_at(t)}; };
    std::vector<Vec2> out;
    for (double t : curve_roots(eval, e.start, e.start + sweep, p, dot_test)) out.push_back(g.point_at(t));
    return out;
}

std::vector<Vec2> ellipse_tangent_points(const Curve::Ellipse& e, Vec2 p) {
    const double a = e.major.length();
    const double b = e.ratio * a;
    if (!(a > 0.0 && std::isfinite(a) && b > 0.0 && std::isfinite(b))) return {};
    const geom::Ellipse g{e.center, e.major, e.ratio, e.start, e.end};
    const Vec2 minor = g.minor();
    const Vec2 v = p - e.center;
    const Vec2 local{v.dot(e.major) / (a * a), v.dot(minor) / (b * b)};
    std::vector<Vec2> out;
    for (Vec2 u : geom::circle_tangent_points({{0.0, 0.0}, 1.0}, local)) {
        const double t = geom::direction_angle(u.x, u.y);
        if (angle_on_arc(t, e.start, e.end)) out.push_back(g.point_at(t));
    }
    return out;
}

std::optional<SnapCandidates> osnap_candidates(const doc::Document& document, const doc::Space& space,
                                               const SpaceIndex& index, const SnapQuery& q) {
    std::optional<SnapGeometry> gathered =
        gather_snap_geometry(document, space, index, q.cursor, q.aperture, q.modes, q.frozen_layers);
    if (!gathered) return std::nullopt;
    SnapCandidates out;
    out.result.origin = SnapOrigin::None;
    std::vector<SnapPoint> points = std::move(gathered->points);
    const std::vector<Curve>& curves = gathered->curves;

    if (q.modes & (kOsnapIntersection | kOsnapApparent)) add_intersections(q, curves, points);
    if ((q.modes & kOsnapPerpendicular) && q.from) add_perpendiculars(curves, *q.from, points);
    if ((q.modes & kOsnapTangent) && q.from) add_tangents(curves, *q.from, points);

    const SnapPoint* best = nullptr;
    double best_score = 0.0;
    for (const SnapPoint& p : points) {
        if (!qualifies(q, p.point)) continue;
        const double s = score(q, p);
        if (best == nullptr || std::strong_order(s, best_score) < 0) {
            best = &p;
            best_score = s;
        }
    }
    if (best != nullptr) {
        out.result = SnapResult{best->point, best->kind, osnap_mode_label(best->kind), SnapOrigin::Direct, {}, {}};
    } else if (q.deferred_allowed && !q.from && !curves.empty()) {
        std::optional<DeferredSnap> chosen;
        double chosen_distance = 0.0;
        for (const Curve& c : curves) {
            const std::optional<DeferredSnap> d = deferred_on(c, q.modes, q.cursor);
            if (!d || !qualifies(q, d->pick)) continue;
            const double dist = distance(d->pick, q.cursor);
            if (!chosen || dist < chosen_distance) {
                chosen = d;
                chosen_distance = dist;
            }
        }
        if (chosen) {
            const bool tangent = chosen->mode == kOsnapTangent;
            out.result = SnapResult{chosen->pick, chosen->mode, tangent ? "Deferred Tangent" : "Deferred Perpendicular",
                                    SnapOrigin::Direct, {}, chosen};
        }
    }
    if (!out.result.found() && (q.modes & kOsnapNearest)) {
        std::optional<Vec2> nearest;
        double nearest_distance = 0.0;
        for (const Curve& c : curves) {
            for (Vec2 p : nearest_points(c, q.cursor)) {
                if (!qualifies(q, p)) continue;
                const double dist = distance(p, q.cursor);
                if (!nearest || dist < nearest_distance) {
                    nearest = p;
                    nearest_distance = dist;
                }
            }
        }
        if (nearest) out.result = SnapResult{*nearest, kOsnapNearest, "Nearest", SnapOrigin::Direct, {}, {}};
    }
    out.curves = std::move(gathered->curves);
    return out;
}

}  // namespace plandrix::engine
