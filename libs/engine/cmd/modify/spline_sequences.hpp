#pragma once

// Knot and weight sequences that spline editing rebuilds over a range of
// indices: a closed spline's knots unrolled by its period, and weights read
// with a missing weight counting as 1.

#include <cstdint>
#include <span>
#include <vector>

#include "geom/records.hpp"

namespace plandrix::engine::cmd::modify {

// The value for each index i in [first, end): with d = i − base split as
// q·n + s (0 ≤ s < n, n = pattern size), q·period + pattern[s]. The
// pattern must not be empty.
std::vector<double> periodic_knots(std::span<const double> pattern, double period, std::int64_t base,
                                   std::int64_t first, std::int64_t end);

// The weights of the control points first to end − 1; 1 where the spline
// has no weight.
std::vector<double> weights_in_range(const geom::Spline& spline, std::size_t first, std::size_t end);

}  // namespace plandrix::engine::cmd::modify
