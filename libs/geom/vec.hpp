#pragma once

#include <cmath>

namespace plandrix::geom {

// A point or vector of the plane.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The plane cross product x·o.y − y·o.x.
    constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
    double length() const { return std::hypot(x, y); }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

// A point or vector with a height; the drawing geometry works in x-y and
// carries z through unchanged.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Overflow-safe: hypot of hypot(x, y) and z.
    double length() const { return std::hypot(std::hypot(x, y), z); }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// Midpoint that cannot overflow: per coordinate (u + v) / 2 while both values
// are at most half the largest double in magnitude, else u / 2 + v / 2.
inline double midpoint(double u, double v) {
    constexpr double kHalfMax = 8.988465674311579e307;
    return std::abs(u) <= kHalfMax && std::abs(v) <= kHalfMax ? (u + v) / 2.0 : u / 2.0 + v / 2.0;
}
inline Vec2 midpoint(Vec2 p, Vec2 q) { return {midpoint(p.x, q.x), midpoint(p.y, q.y)}; }

}  // namespace plandrix::geom
