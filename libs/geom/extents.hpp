#pragma once

#include <cmath>
#include <limits>

#include "geom/vec.hpp"

namespace plandrix::geom {

// An axis-aligned plane box. The empty box has min (+inf, +inf) and
// max (-inf, -inf), so that adding a point to it gives that point's box.
struct Extents {
    Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

    friend constexpr bool operator==(const Extents&, const Extents&) = default;

    static constexpr Extents empty() { return {}; }
    bool is_empty() const { return !(min.x <= max.x && min.y <= max.y); }

    // Points that are not finite are passed over.
    void add(Vec2 p) {
        if (!p.is_finite()) return;
        min.x = std::fmin(min.x, p.x);
        min.y = std::fmin(min.y, p.y);
        max.x = std::fmax(max.x, p.x);
        max.y = std::fmax(max.y, p.y);
    }
    void add(const Extents& o) {
        if (o.is_empty()) return;
        add(o.min);
        add(o.max);
    }
};

}  // namespace plandrix::geom
