#pragma once

// Small point-list and box routines kept beside the trim code for other
// commands: dropping records at a point (vertex editing), reading positive
// numbers from a JSON array (multiline-text column heights), the box of two
// corners (LISP window selection) and the box of points in a rotated frame
// (picking and hit-testing texts). Pure functions.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine::cmd::modify {

// Removes every record whose point (the `p` member) lies within 1e-9 of `at`;
// the others keep their order.
template <class Record>
void remove_points_near(std::vector<Record>& records, doc::Vec2 at) {
    std::erase_if(records, [at](const Record& r) { return std::hypot(r.p.x - at.x, r.p.y - at.y) <= 1e-9; });
}

// Of the first `n` entries of the array, the numbers that are finite and
// above 0, in order; anything else is passed over.
std::vector<double> positive_numbers(const nlohmann::json& array, std::size_t n);

// The box of the two points, leaving out a point with a coordinate that is
// not finite (empty when neither is finite).
geom::Extents pair_bounds(doc::Vec2 a, doc::Vec2 b);

// The box of the points in the frame rotated by `angle`: each point maps to
// (x cos θ + y sin θ, −x sin θ + y cos θ). Empty (min > max) without a usable
// point.
geom::Extents rotated_bounds(double angle, std::span<const std::vector<doc::Vec2>> lists);

}  // namespace plandrix::engine::cmd::modify
