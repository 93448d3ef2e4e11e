#include "geom/circle.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace plandrix::geom {

Vec2 segment_direction(Vec2 start, Vec2 end) {
    const Vec2 d = end - start;
    const double len = d.length();
    return len > 1e-9 ? d * (1.0 / len) : Vec2{};
}

double segment_closest_parameter(Vec2 start, Vec2 end, Vec2 p) {
    const Vec2 d = end - start;
    const double dd = d.dot(d);
    return dd > 1e-18 ? std::clamp((p - start).dot(d) / dd, 0.0, 1.0) : 0.0;
}

Vec2 segment_closest_point(Vec2 start, Vec2 end, Vec2 p) {
    return start + (end - start) * segment_closest_parameter(start, end, p);
}

double segment_point_distance(Vec2 start, Vec2 end, Vec2 p) {
    return (p - segment_closest_point(start, end, p)).length();
}

Circle circle_from_diameter(Vec2 u, Vec2 v) {
    // Halve before subtracting so that far-apart points do not overflow.
    return {midpoint(u, v), std::abs((v * 0.5 - u * 0.5).length())};
}

std::optional<Circle> circle_through_3_points(Vec2 p1, Vec2 p2, Vec2 p3) {
    if (!p1.is_finite() || !p2.is_finite() || !p3.is_finite()) return std::nullopt;
    const Vec2 d1 = p2 - p1;
    const Vec2 d2 = p3 - p1;
    const double h = 2.0 * d1.cross(d2);
    if (!std::isfinite(h)) return std::nullopt;
    // Collinear within a relative 1e-12 of the spanning lengths.
    if (std::abs(h) <= std::max(d2.length() * d1.length(), 1e-300) * 1e-12) return std::nullopt;
    const double l1 = d1.dot(d1);
    const double l2 = d2.dot(d2);
    const Vec2 centre = p1 + Vec2{(l1 * d2.y - l2 * d1.y) / h, (l2 * d1.x - l1 * d2.x) / h};
    const double radius = (p1 - centre).length();
    if (!centre.is_finite() || !std::isfinite(radius)) return std::nullopt;
    return Circle{centre, radius};
}

std::vector<Vec2> circle_tangent_points(const Circle& circle, Vec2 p) {
    const Vec2 d = p - circle.center;
    const double h = d.length();
    // Written as "not outside" so that values that are not finite also give none.
    if (!(h > 1e-9 + circle.radius)) return {};
    const double beta = direction_angle(d.x, d.y);
    const double alpha = std::acos(std::clamp(circle.radius / h, -1.0, 1.0));
    const auto at = [&](double a) { return circle.center + Vec2{std::cos(a), std::sin(a)} * circle.radius; };
    return {at(beta + alpha), at(beta - alpha)};
}

std::vector<std::pair<Vec2, Vec2>> circle_common_tangents(const Circle& c1, const Circle& c2) {
    std::vector<std::pair<Vec2, Vec2>> out;
    const Vec2 between = c2.center - c1.center;
    const double g = between.length();
    if (!std::isfinite(c1.radius) || !std::isfinite(c2.radius) || !std::isfinite(g) || g <= 1e-9) return out;
    const Vec2 f = between * (1.0 / g);
    // m is the cosine of the angle between f and the tangent's normal; the
    // second circle's point lies on the same side (outer) or the opposite (inner).
    const auto add_pair = [&](double m, double side2) {
        if (std::abs(m) > 0.999999999) return;
        const double s = std::sqrt(std::max(1.0 - m * m, 0.0));
        for (const Vec2 w : {Vec2{m * f.x - s * f.y, m * f.y + s * f.x}, Vec2{m * f.x + s * f.y, m * f.y - s * f.x}}) {
            const Vec2 a = c1.center + w * c1.radius;
            const Vec2 b = c2.center + w * (side2 * c2.radius);
            if (a.is_finite() && b.is_finite() && (a - b).length() > 1e-9) out.emplace_back(a, b);
        }
    };
    add_pair((c1.radius - c2.radius) / g, 1.0);
    add_pair((c1.radius + c2.radius) / g, -1.0);
    return out;
}

Vec2 circle_closest_point(const Circle& circle, Vec2 p) {
    const Vec2 d = p - circle.center;
    const double len = d.length();
    const Vec2 u = len < 1e-9 ? Vec2{1.0, 0.0} : d * (1.0 / len);
    return circle.center + u * circle.radius;
}

}  // namespace plandrix::geom
