#include "geom/spline.hpp"

#include "geom/nurbs.hpp"

namespace plandrix::geom::spline {

std::vector<double> basis_functions(std::size_t span, double t, std::size_t p, std::span<const double> knots) {
    std::vector<double> n(p + 1), nm1(p), left(p + 1), right(p + 1);
    nurbs::basis_functions_fixed(span, t, p, knots, n, nm1, left, right);
    return n;
}

}  // namespace plandrix::geom::spline
