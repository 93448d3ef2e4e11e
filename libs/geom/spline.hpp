#pragma once

// Operations on a spline's representation that work below the level of a
// whole curve.

#include <cstddef>
#include <span>
#include <vector>

namespace plandrix::geom::spline {

// The p + 1 non-zero basis functions N[span−p+i, p](t), i = 0..p, of any
// degree, in a list of their own.
std::vector<double> basis_functions(std::size_t span, double t, std::size_t p, std::span<const double> knots);

}  // namespace plandrix::geom::spline
