#pragma once

// Matchers shared by the plane geometry tests.

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

#include "geom/extents.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Extents& e, std::ostream* os) {
    *os << "[(" << e.min.x << ", " << e.min.y << ") .. (" << e.max.x << ", " << e.max.y << ")]";
}

namespace testing_support {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A Vec2 within `tol` of `expected` in each coordinate.
MATCHER_P2(NearVec, expected, tol, "") {
    const Vec2 e = expected;
    return std::abs(arg.x - e.x) <= tol && std::abs(arg.y - e.y) <= tol;
}

// A box whose corners are within `tol` of (min, max).
MATCHER_P3(NearBox, min, max, tol, "") {
    const Vec2 lo = min;
    const Vec2 hi = max;
    return std::abs(arg.min.x - lo.x) <= tol && std::abs(arg.min.y - lo.y) <= tol &&
           std::abs(arg.max.x - hi.x) <= tol && std::abs(arg.max.y - hi.y) <= tol;
}

}  // namespace testing_support
}  // namespace plandrix::geom
