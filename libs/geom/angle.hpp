#pragma once

// Angle conventions of the plane kernel: radians counter-clockwise from +x,
// normalised into [0, 2π); a sweep of at most 1e-9 is a full turn.

#include <cmath>
#include <numbers>

namespace plandrix::geom {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
// One degree in radians: JSON parameters give angles in degrees.
inline constexpr double kDegree = std::numbers::pi / 180.0;

// Into [0, 2π); an angle that is not finite reads 0.
inline double normalize_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    // A tiny negative remainder plus 2π rounds up to 2π itself.
    return r >= kTwoPi ? 0.0 : r;
}

// Counter-clockwise sweep from start to end in (0, 2π]; equal angles (within
// 1e-9) denote a full turn.
inline double ccw_sweep(double start, double end) {
    const double s = normalize_angle(end - start);
    return s <= 1e-9 ? kTwoPi : s;
}

// Direction angle of a vector, normalised.
inline double direction_angle(double dx, double dy) { return normalize_angle(std::atan2(dy, dx)); }

}  // namespace plandrix::geom
