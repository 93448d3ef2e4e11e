#include "geom/arc_build.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace plandrix::geom {

namespace {

// Lengths, radii and directions at or below this count as nothing.
constexpr double kLengthTol = 1e-9;

// The one check every builder ends with.
std::optional<CircularArc> checked(Vec2 center, double radius, double start, double end) {
    if (!center.is_finite() || !std::isfinite(radius) || radius <= kLengthTol || !std::isfinite(start) ||
        !std::isfinite(end)) {
        return std::nullopt;
    }
    return CircularArc{center, radius, start, end};
}

// Unit vector along v; zero for a vector of length ≤ 1e-9.
Vec2 unit_or_zero(Vec2 v) {
    const double len = v.length();
    if (!(len > kLengthTol)) return {};
    return {v.x / len, v.y / len};
}

// The vector turned a quarter turn counter-clockwise.
Vec2 left_normal(Vec2 v) { return {-v.y, v.x}; }

// Direction of p from c, normalised.
double angle_about(Vec2 c, Vec2 p) { return normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

}  // namespace

std::optional<CircularArc> arc_start_center_angle(Vec2 start, Vec2 center, double angle) {
    const double r = (start - center).length();
    if (!std::isfinite(angle) || std::abs(angle) < 1e-12) return std::nullopt;
    const double s = angle_about(center, start);
    const double u = std::clamp(angle, -kTwoPi, kTwoPi);
    if (u > 0.0) return checked(center, r, normalize_angle(s), normalize_angle(s + u));
    // Clockwise: stored counter-clockwise, ending at the start point.
    return checked(center, r, normalize_angle(s + u), normalize_angle(s));
}

std::optional<CircularArc> arc_start_center_length(Vec2 start, Vec2 center, double chord) {
    const double r = (start - center).length();
    if (!std::isfinite(chord) || std::abs(chord) < 1e-12 || r <= kLengthTol || std::abs(chord) > 2.0 * r + kLengthTol)
        return std::nullopt;
    const double h = std::min(1.0, std::abs(chord) / (2.0 * r));
    const double theta = 2.0 * std::asin(h);
    return arc_start_center_angle(start, center, chord > 0.0 ? theta : kTwoPi - theta);
}

std::optional<CircularArc> arc_start_end_angle(Vec2 p1, Vec2 p2, double angle) {
    // 2π − 1e-9, so that a near-full turn has no chord to stand on.
    constexpr double kMaxAngle = 6.283185306179586;
    if (!std::isfinite(angle) || std::abs(angle) < kLengthTol || std::abs(angle) >= kMaxAngle) return std::nullopt;
    const double c = (p1 - p2).length();
    if (!(c > kLengthTol)) return std::nullopt;
    Vec2 s = p1, e = p2;
    if (angle <= 0.0) {
        // A clockwise arc from p1 to p2 is the counter-clockwise arc back.
        std::swap(s, e);
        angle = -angle;
    }
    const double h = angle / 2.0;
    const double radius = c / (2.0 * std::sin(h));
    const double offset = (c / 2.0) / std::tan(h);
    const Vec2 mid = midpoint(s, e);
    const Vec2 center = mid + left_normal(unit_or_zero(e - s)) * offset;
    return checked(center, std::abs(radius), angle_about(center, s), angle_about(center, e));
}

std::optional<CircularArc> arc_start_end_direction(Vec2 s, Vec2 e, Vec2 direction) {
    const Vec2 u = unit_or_zero(direction);
    if (u.x == 0.0 && u.y == 0.0) return std::nullopt;
    if (!((s - e).length() > kLengthTol)) return std::nullopt;
    const Vec2 chord = e - s;
    const double k = 2.0 * u.cross(chord);
    if (!(std::abs(k) >= std::max(chord.length(), 1.0) * 1e-12)) return std::nullopt;
    const double h = chord.dot(chord) / k;
    const Vec2 center = s + left_normal(u) * h;
    const double r = (center - s).length();
    if (h > 0.0) return checked(center, r, angle_about(center, s), angle_about(center, e));
    // The arc turns clockwise from the start: stored from the end back.
    return checked(center, r, angle_about(center, e), angle_about(center, s));
}

std::optional<CircularArc> arc_start_end_radius(Vec2 s, Vec2 e, double radius) {
    const double c = (s - e).length();
    if (!std::isfinite(radius) || !(c >= kLengthTol)) return std::nullopt;
    if (std::abs(radius) < c / 2.0 - kLengthTol) return std::nullopt;
    const double h = std::sqrt(std::max(radius * radius - c * c / 4.0, 0.0));
    const Vec2 offset = left_normal(unit_or_zero(e - s)) * h;
    const Vec2 mid = midpoint(s, e);
    // −0 counts as negative: the major side.
    const Vec2 center = std::signbit(radius) ? mid - offset : mid + offset;
    return checked(center, std::abs(radius), angle_about(center, s), angle_about(center, e));
}

}  // namespace plandrix::geom
