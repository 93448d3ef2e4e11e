#pragma once

// Solving the square, banded linear systems of spline fitting.

#include <optional>
#include <vector>

namespace plandrix::geom::spline {

// The solution x of A·x = r by Gaussian elimination with partial pivoting
// kept within the band of A (the full matrix when A or r holds a NaN or a
// magnitude above 1e100). Both are taken over and overwritten. None when a
// pivot falls below 1e-14 in magnitude or A is not r.size() rows of
// r.size() entries; an empty system gives an empty solution. The result
// may hold non-finite numbers: callers check.
std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> a, std::vector<double> r);

}  // namespace plandrix::geom::spline
