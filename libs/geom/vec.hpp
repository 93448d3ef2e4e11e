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
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

}  // namespace plandrix::geom
