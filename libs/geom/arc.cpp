#include "geom/arc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom/angle.hpp"
#include "geom/circle.hpp"

namespace plandrix::geom {

bool CircularArc::contains_angle(double phi) const {
    const double d = normalize_angle(phi - start_angle);
    const double raw = normalize_angle(end_angle - start_angle);
    const double limit = raw > 1e-9 ? raw + 1e-12 : kTwoPi + 1e-12;
    return d <= limit || kTwoPi - d < 1e-12;
}

Vec2 CircularArc::point_at_angle(double a) const { return centre + Vec2{std::cos(a), std::sin(a)} * radius; }

std::size_t chord_count(double radius, double sweep, double tolerance, std::size_t min_count) {
    constexpr std::size_t kMaxChords = 4096;
    const double rho = std::abs(radius);
    if (!(rho > 1e-9) || !std::isfinite(rho) || !std::isfinite(sweep)) return min_count;
    // fmax lets a NaN tolerance fall back to the relative floor.
    const double tol = std::fmax(tolerance, rho * 1e-6);
    const double c = std::clamp(1.0 - std::min(rho, tol) / rho, -1.0, 1.0);
    const double step = 2.0 * std::acos(c);
    if (step <= 1e-6) return kMaxChords;
    const double n = std::ceil(sweep / step);
    // Saturating conversion: negative or NaN to 0, anything huge to the cap.
    std::size_t count = 0;
    if (n >= static_cast<double>(kMaxChords)) {
        count = kMaxChords;
    } else if (n > 0.0) {
        count = static_cast<std::size_t>(n);
    }
    return std::clamp(count, min_count, kMaxChords);
}

void arc_points(const CircularArc& arc, double tolerance, std::vector<Vec2>& out) {
    const double sweep = ccw_sweep(arc.start_angle, arc.end_angle);
    const std::size_t n = chord_count(arc.radius, sweep, tolerance, 1);
    out.reserve(out.size() + n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        out.push_back(arc.point_at_angle(arc.start_angle + static_cast<double>(i) * sweep / static_cast<double>(n)));
    }
}

std::optional<CircularArc> arc_through_3_points(Vec2 start, Vec2 through, Vec2 end) {
    const std::optional<Circle> circle = circle_through_3_points(start, through, end);
    if (!circle) return std::nullopt;
    const Vec2 c = circle->center;
    const double a_s = direction_angle(start.x - c.x, start.y - c.y);
    const double a_t = direction_angle(through.x - c.x, through.y - c.y);
    const double a_e = direction_angle(end.x - c.x, end.y - c.y);
    const double r = std::abs(circle->radius);
    // The through point decides which of the two arcs between start and end.
    if (CircularArc{c, r, a_s, a_e}.contains_angle(a_t)) return CircularArc{c, r, a_s, a_e};
    return CircularArc{c, r, a_e, a_s};
}

CircularArc arc_center_start_end(Vec2 start, Vec2 centre, Vec2 end) {
    return {centre, (start - centre).length(), direction_angle(start.x - centre.x, start.y - centre.y),
            direction_angle(end.x - centre.x, end.y - centre.y)};
}

Extents arc_bounds(const CircularArc& arc) {
    Extents box;
    const Vec2 s = arc.point_at_angle(arc.start_angle);
    const Vec2 e = arc.point_at_angle(arc.end_angle);
    box.add(s);
    box.add(e);
    for (const double a : {0.0, std::numbers::pi / 2.0, std::numbers::pi, 3.0 * std::numbers::pi / 2.0}) {
        if (arc.contains_angle(a)) box.add(arc.point_at_angle(a));
    }
    return box;
}

Vec2 arc_closest_point(const CircularArc& arc, Vec2 p) {
    const Vec2 d = p - arc.centre;
    const double phi = direction_angle(d.x, d.y);
    if (arc.contains_angle(phi) && d.length() > 1e-9) return arc.point_at_angle(phi);
    const Vec2 s = arc.point_at_angle(arc.start_angle);
    const Vec2 e = arc.point_at_angle(arc.end_angle);
    return (e - p).length() < (s - p).length() ? e : s;
}

Vec2 mirror_point(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len = ab.length();
    if (!(len > 1e-9)) return p;
    const Vec2 u = ab * (1.0 / len);
    const Vec2 v = p - a;
    return a + u * (2.0 * v.dot(u)) - v;
}

}  // namespace plandrix::geom
