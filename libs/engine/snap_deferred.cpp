#include "engine/snap_deferred.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/snap_choice.hpp"
#include "geom/circle.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;
using Pair = std::pair<Vec2, Vec2>;

constexpr double kLengthTol = 1e-9;

// Centre and absolute radius of a circle or arc; none for a segment.
std::optional<geom::Circle> circular(const DeferredSnap::Shape& shape) {
    if (const auto* c = std::get_if<DeferredSnap::Circle>(&shape)) return geom::Circle{c->centre, std::abs(c->radius)};
    if (const auto* a = std::get_if<DeferredSnap::Arc>(&shape)) return geom::Circle{a->centre, std::abs(a->radius)};
    return std::nullopt;
}

// Unit vector along v; zero when v is no longer than 1e-9.
Vec2 unit_or_zero(Vec2 v) {
    const double len = v.length();
    if (!(len > kLengthTol)) return {};
    return v * (1.0 / len);
}

bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

// The perpendicular projection of p onto the infinite line through the
// segment; its start when the segment has no length.
Vec2 foot_on_line(const DeferredSnap::Segment& s, Vec2 p) {
    const Vec2 d = s.end - s.start;
    const double len2 = d.dot(d);
    const double t = len2 <= 1e-18 ? 0.0 : (p - s.start).dot(d) / len2;
    return s.start + d * t;
}

// The candidate points on a deferred snap for a line to the plain point p.
std::vector<Vec2> candidates_towards(const DeferredSnap& a, Vec2 p) {
    if (a.mode == kDeferredPerpendicular) return perpendicular_feet(a.shape, p, a.pick);
    std::vector<Vec2> out;
    if (a.mode != kDeferredTangent) return out;
    const std::optional<geom::Circle> circle = circular(a.shape);
    if (!circle) return out;
    for (const Vec2 t : geom::circle_tangent_points(*circle, p)) {
        if (point_on_arc_sweep(a.shape, t)) out.push_back(t);
    }
    return out;
}

// A deferred first end and a plain second end.
std::optional<Pair> resolve_against_point(const DeferredSnap& a, Vec2 b) {
    if (!b.is_finite()) return std::nullopt;
    std::optional<Vec2> best;
    double best_distance = std::numeric_limits<double>::infinity();
    for (const Vec2 c : candidates_towards(a, b)) {
        if (!c.is_finite() || !((c - b).length() > kLengthTol)) continue;
        const double d = (c - a.pick).length();
        if (!best || d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    if (!best) return std::nullopt;
    return Pair{*best, b};
}

// Two deferred ends: the pair whose ends lie nearest the two picks.
std::optional<Pair> resolve_both(const DeferredSnap& a, const DeferredSnap& b) {
    std::vector<Pair> pairs;
    if (auto direct = deferred_line_pairs(a, b)) {
        pairs = std::move(*direct);
    } else if (auto swapped = deferred_line_pairs(b, a)) {
        for (const Pair& p : *swapped) pairs.emplace_back(p.second, p.first);
    } else {
        return std::nullopt;
    }
    std::optional<Pair> best;
    double best_sum = std::numeric_limits<double>::infinity();
    for (const Pair& p : pairs) {
        if (!p.first.is_finite() || !p.second.is_finite() || !((p.first - p.second).length() > kLengthTol)) continue;
        const double sum = (p.first - a.pick).length() + (p.second - b.pick).length();
        if (!best || sum < best_sum) {
            best = p;
            best_sum = sum;
        }
    }
    return best;
}

}  // namespace

std::optional<Pair> deferred_tangent_perpendicular(const LineEnd& first, const LineEnd& second) {
    const auto* p1 = std::get_if<Vec2>(&first);
    const auto* p2 = std::get_if<Vec2>(&second);
    if (p1 != nullptr && p2 != nullptr) {
        if (!p1->is_finite() || !p2->is_finite()) return std::nullopt;
        return Pair{*p1, *p2};
    }
    if (p1 != nullptr) {
        const std::optional<Pair> r = resolve_against_point(std::get<DeferredSnap>(second), *p1);
        if (!r) return std::nullopt;
        return Pair{r->second, r->first};
    }
    if (p2 != nullptr) return resolve_against_point(std::get<DeferredSnap>(first), *p2);
    return resolve_both(std::get<DeferredSnap>(first), std::get<DeferredSnap>(second));
}

std::optional<std::vector<Pair>> deferred_line_pairs(const DeferredSnap& a, const DeferredSnap& b) {
    const std::optional<geom::Circle> ca = circular(a.shape);
    const std::optional<geom::Circle> cb = circular(b.shape);
    const auto* sa = std::get_if<DeferredSnap::Segment>(&a.shape);
    const auto* sb = std::get_if<DeferredSnap::Segment>(&b.shape);
    const bool a_perp = a.mode == kDeferredPerpendicular, a_tan = a.mode == kDeferredTangent;
    const bool b_perp = b.mode == kDeferredPerpendicular, b_tan = b.mode == kDeferredTangent;

    std::vector<Pair> pairs;
    if (ca && a_perp && cb && b_perp) {
        const Vec2 h = unit_or_zero(cb->center - ca->center);
        if (!is_zero(h)) {
            for (const double sa_sign : {1.0, -1.0}) {
                for (const double sb_sign : {1.0, -1.0}) {
                    pairs.emplace_back(ca->center + h * (sa_sign * ca->radius), cb->center + h * (sb_sign * cb->radius));
                }
            }
        }
    } else if (ca && a_tan && cb && b_perp) {
        for (const Vec2 t : geom::circle_tangent_points(*ca, cb->center)) {
            const Vec2 u = unit_or_zero(t - cb->center);
            pairs.emplace_back(t, cb->center + u * cb->radius);
            pairs.emplace_back(t, cb->center - u * cb->radius);
        }
    } else if (ca && a_tan && cb && b_tan) {
        pairs = geom::circle_common_tangents(*ca, *cb);
    } else if (ca && a_tan && sb && b_perp) {
        const Vec2 h = unit_or_zero(sb->end - sb->start);
        if (!is_zero(h)) {
            for (const Vec2 p : {ca->center + h * ca->radius, ca->center - h * ca->radius}) {
                pairs.emplace_back(p, foot_on_line(*sb, p));
            }
        }
    } else if (ca && a_perp && sb && b_perp) {
        const Vec2 dir = unit_or_zero(sb->end - sb->start);
        if (!is_zero(dir)) {
            const Vec2 j = foot_on_line(*sb, ca->center);
            Vec2 toward = unit_or_zero(j - ca->center);
            if (is_zero(toward)) toward = Vec2{-dir.y, dir.x};
            pairs.emplace_back(ca->center + toward * ca->radius, j);
            pairs.emplace_back(ca->center - toward * ca->radius, j);
        }
    } else if (sa && a_perp && sb && b_perp) {
        const Vec2 da = unit_or_zero(sa->end - sa->start);
        const Vec2 db = unit_or_zero(sb->end - sb->start);
        if (!is_zero(da) && !is_zero(db) && std::abs(da.cross(db)) <= kLengthTol) {
            const Vec2 n = foot_on_line(*sa, a.pick);
            pairs.emplace_back(n, foot_on_line(*sb, n));
        }
    } else {
        return std::nullopt;
    }

    std::erase_if(pairs, [&](const Pair& p) {
        return !point_on_arc_sweep(a.shape, p.first) || !point_on_arc_sweep(b.shape, p.second);
    });
    return pairs;
}

std::optional<Vec2> deferred_tangent_at_angle(const DeferredSnap& snap, double angle, Vec2 reference) {
    Vec2 centre;
    double radius = 0.0;
    if (const auto* c = std::get_if<DeferredSnap::Circle>(&snap.shape)) {
        centre = c->centre;
        radius = c->radius;
    } else if (const auto* a = std::get_if<DeferredSnap::Arc>(&snap.shape)) {
        centre = a->centre;
        radius = a->radius;
    } else {
        return std::nullopt;
    }
    // A line at `angle` touches the circle where the radius is square to it.
    const double normal = angle + std::numbers::pi / 2.0;
    const Vec2 offset{radius * std::cos(normal), radius * std::sin(normal)};
    const Vec2 first = centre + offset;
    const Vec2 second = centre - offset;
    const double d1 = (first - reference).length();
    const double d2 = (second - reference).length();
    if (std::holds_alternative<DeferredSnap::Circle>(snap.shape)) return d2 < d1 ? second : first;

    const bool first_on = point_on_arc_sweep(snap.shape, first);
    const bool second_on = point_on_arc_sweep(snap.shape, second);
    if (first_on && second_on) return d1 < d2 ? first : second;
    if (first_on) return first;
    if (second_on) return second;
    return std::nullopt;
}

std::optional<DeferredSnap> cursor_deferred_snap(const Session& /*session*/) { return std::nullopt; }

}  // namespace plandrix::engine
