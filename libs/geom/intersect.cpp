#include "geom/intersect.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace plandrix::geom {

std::optional<LineIntersection> line_line_intersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 r = b - a;
    const Vec2 e = d - c;
    const double cross = r.cross(e);
    // Relative test: parallel when the sine of the angle is below 1e-14. Written
    // so that a cross product that is not a number also gives none.
    if (!(std::abs(cross) >= std::max(r.length() * e.length(), 1e-300) * 1e-14)) return std::nullopt;
    const Vec2 w = c - a;
    const double t = w.cross(e) / cross;
    const double u = w.cross(r) / cross;
    const Vec2 point = a + r * t;
    if (!point.is_finite()) return std::nullopt;
    return LineIntersection{point, t, u};
}

std::optional<Vec2> segment_segment_intersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const std::optional<LineIntersection> hit = line_line_intersection(a, b, c, d);
    if (!hit) return std::nullopt;
    const auto within = [](double s) { return s >= -1e-9 && s <= 1.000000001; };
    if (!within(hit->t) || !within(hit->u)) return std::nullopt;
    return hit->point;
}

std::vector<std::pair<Vec2, double>> line_circle_intersections(Vec2 a, Vec2 b, Vec2 centre, double radius) {
    const Vec2 d = b - a;
    const double dd = d.dot(d);
    const Vec2 ac = a - centre;
    if (!std::isfinite(dd) || dd < 1e-18 || !std::isfinite(radius) || !ac.is_finite()) return {};
    const double t0 = -ac.dot(d) / dd;
    const Vec2 f = ac + d * t0;  // from the centre to the foot of the perpendicular
    const double rr = radius * radius;
    const double h = rr - f.dot(f);
    if (!std::isfinite(h) || h < -1e-12 * rr) return {};
    const Vec2 foot = centre + f;
    if (h <= 1e-12 * rr) return {{foot, t0}};
    const double s = std::sqrt(h / dd);
    return {{foot - d * s, t0 - s}, {foot + d * s, t0 + s}};
}

std::vector<Vec2> circle_circle_intersections(Vec2 c1, double r1, Vec2 c2, double r2) {
    const double dist = (c2 - c1).length();
    if (r1 < 0.0 || r2 < 0.0 || dist == 0.0) return {};
    if (!std::isfinite(dist) || !std::isfinite(r1) || !std::isfinite(r2)) return {};
    // Work on values scaled to at most 1 so that huge and tiny drawings behave
    // alike.
    const double scale = std::max({dist, r1, r2});
    const double d = dist / scale;
    const double n1 = r1 / scale;
    const double n2 = r2 / scale;
    if (d > n1 + n2 || std::abs(n1 - n2) > d) return {};
    const bool first_is_base = r1 <= r2;
    const Vec2 base = first_is_base ? c1 : c2;
    const Vec2 other = first_is_base ? c2 : c1;
    const Vec2 u = (other - base) * (1.0 / dist);
    const double rs = first_is_base ? n1 : n2;
    const double rl = first_is_base ? n2 : n1;
    const double a = (d * d + rs * rs - rl * rl) / (2.0 * d);
    const double h2 = (rs - a) * (rs + a);
    const double tol = std::max(1e-12 * rs * rs, 1.7763568394002505e-15 * rs / d);
    if (h2 < -tol) return {};
    const Vec2 m = base + u * (a * scale);
    if (!m.is_finite()) return {};
    if (h2 <= tol) return {m};
    const double hh = std::sqrt(h2) * scale;
    const Vec2 left_of_u{-u.y, u.x};
    const Vec2 p = m + left_of_u * hh;
    const Vec2 q = m - left_of_u * hh;
    if (!p.is_finite() || !q.is_finite()) return {};
    // Left of c1→c2 first: u points that way only when c1 is the base.
    if (first_is_base) return {p, q};
    return {q, p};
}

namespace {

bool arc_passes(const Segment::Arc& arc, Vec2 p) {
    return arc.circular().contains_angle(direction_angle(p.x - arc.centre.x, p.y - arc.centre.y));
}

std::vector<Vec2> line_arc(const Segment::Line& line, const Segment::Arc& arc, bool extend) {
    std::vector<Vec2> out;
    for (const auto& [p, t] : line_circle_intersections(line.start, line.end, arc.centre, std::abs(arc.radius))) {
        if (extend || (t >= -1e-9 && t <= 1.0 + 1e-9 && arc_passes(arc, p))) out.push_back(p);
    }
    return out;
}

}  // namespace

std::vector<Vec2> segment_intersections(const Segment& s1, const Segment& s2, bool extend) {
    const auto* l1 = std::get_if<Segment::Line>(&s1.shape);
    const auto* l2 = std::get_if<Segment::Line>(&s2.shape);
    const auto* a1 = std::get_if<Segment::Arc>(&s1.shape);
    const auto* a2 = std::get_if<Segment::Arc>(&s2.shape);
    if (l1 && l2) {
        if (extend) {
            if (auto hit = line_line_intersection(l1->start, l1->end, l2->start, l2->end)) return {hit->point};
        } else if (auto hit = segment_segment_intersection(l1->start, l1->end, l2->start, l2->end)) {
            return {*hit};
        }
        return {};
    }
    if (l1 && a2) return line_arc(*l1, *a2, extend);
    if (a1 && l2) return line_arc(*l2, *a1, extend);
    std::vector<Vec2> out;
    for (const Vec2 p : circle_circle_intersections(a1->centre, std::abs(a1->radius), a2->centre, std::abs(a2->radius))) {
        if (extend || (arc_passes(*a1, p) && arc_passes(*a2, p))) out.push_back(p);
    }
    return out;
}

}  // namespace plandrix::geom
