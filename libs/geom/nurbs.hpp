#pragma once

// The curve layer of the kernel: validity, evaluation, sampling, bounds and
// arc length of the drawing's own `Spline` record. Everything is a pure
// function of its arguments; failures answer none or a neutral value, never
// a message (the calling command words it).

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/extents.hpp"
#include "geom/records.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

struct Affine2;

namespace nurbs {

// The highest degree a spline may have.
inline constexpr std::size_t kMaxDegree = 64;

// A control point in weighted form (x·w, y·w, w): the working form of knot
// insertion, splitting, joining and degree elevation.
struct HomogeneousPoint {
    double x = 0.0;
    double y = 0.0;
    double w = 1.0;

    friend constexpr bool operator==(const HomogeneousPoint&, const HomogeneousPoint&) = default;
    // Divides by w unless w is (nearly) zero, when x and y are kept as they are.
    Vec2 to_point() const {
        if (std::fabs(w) > 1e-300) return {x / w, y / w};
        return {x, y};
    }
};

// 1 ≤ degree ≤ 64, degree < control count, knot count = control + degree + 1,
// knots non-decreasing (a NaN knot fails). Weights and the finiteness of the
// control points are not part of validity.
bool is_valid(const Spline& s);

// The parameter domain [knots[p], knots[n]]; a missing knot reads 0 at the
// start and 1 at the end.
std::pair<double, double> domain(const Spline& s);

// The knot span of t: n − 1 at or past the domain end, else a bisection from
// [p, n] of at most 200 halvings (so broken vectors and parameters outside
// the domain still end). Answers 0 when n is 0.
std::size_t find_span(double t, std::size_t p, std::size_t n, std::span<const double> knots);

// The triangular basis scheme on caller-provided arrays: out_p receives the
// p + 1 degree-p functions, out_pm1 the p degree-(p−1) functions (the row
// before the last). Fails without computing when out_p, left or right holds
// p or fewer entries or out_pm1 fewer than p.
bool basis_functions_fixed(std::size_t span, double t, std::size_t p, std::span<const double> knots,
                           std::span<double> out_p, std::span<double> out_pm1, std::span<double> left,
                           std::span<double> right);

// The point at t clamped into [lo, hi] (max with lo, then min with hi; a NaN
// t gives a non-finite point). Callers pass the domain of a valid spline. A
// spline without control points, or of a degree above kMaxDegree, evaluates
// to (0, 0).
Vec2 point_at(const Spline& s, double t, double lo, double hi);

// dC/dt at t clamped into the domain; a non-finite t is read as the domain
// start. The zero vector without control points, above kMaxDegree, or where
// the weight sum vanishes.
Vec2 derivative(const Spline& s, double t);

// A unit direction at t, from the derivative or, where that vanishes, from
// the points 1e-6 of the domain on either side; else the zero vector.
Vec2 unit_tangent(const Spline& s, double t);

// A non-rational spline with the given control points and a clamped uniform
// knot vector; the degree is limited to max(count − 1, 1) and 0 reads as 1.
// With fewer than two points the result is not valid: callers check.
Spline uniform_knots(std::vector<Vec2> points, std::size_t degree);

// Maps control and fit points as points and the end tangents as directions
// (renormalised; a tangent that does not stay a unit vector is dropped).
// Knots, weights, degree, closed and the fit tolerance are unchanged.
void transform(Spline& s, const Affine2& map);

// ---- Sampling and bounds ----

// m + 1 points at equal parameter steps over the domain, from the curve start
// to the curve end; m follows from the control-polygon length, the chord
// tolerance and the degree (at most 4000). An invalid spline yields its
// control points.
std::vector<Vec2> tessellate(const Spline& s, double tolerance);

// The same budget spread over the knot spans by how much each one bends;
// one sample a span at least, then the domain end.
std::vector<Vec2> tessellate_adaptive(const Spline& s, double tolerance);

// How much span k bends: the largest distance of its control points from
// their chord times the chord length (a squared length).
double span_flatness(const Spline& s, std::size_t k);

// The box of the curve: the control box where that is exact (or nothing
// better can be had), else sampled along the knot spans.
Extents bounds(const Spline& s);

// The box of the finite points at t0 + i·(t1 − t0)/steps, i = 0..steps.
Extents sampled_bounds(const Spline& s, double t0, double t1, std::size_t steps);

// ---- Arc length ----

// Which derivative a length integrates: as it is, or with a non-finite
// derivative read as the zero vector.
enum class DerivativeForm { Plain, Finite };

// dC/dt, or the zero vector when a component is not finite.
Vec2 finite_derivative(const Spline& s, double t);

// Five-point Gauss–Legendre estimate of ∫ |f(t)| dt over [a, b], where f
// maps a parameter to a vector (a curve's derivative).
template <class F>
double gauss5(F&& f, double a, double b) {
    static constexpr double kNodes[5] = {0.0, -0.5384693101056830910, 0.5384693101056830910,
                                         -0.9061798459386639928, 0.9061798459386639928};
    static constexpr double kWeights[5] = {0.5688888888888888889, 0.4786286704993664680,
                                           0.4786286704993664680, 0.2369268850561890875,
                                           0.2369268850561890875};
    const double centre = 0.5 * (a + b);
    const double half = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * f(centre + half * kNodes[i]).length();
    return sum * half;
}

// The integral of |f| over [a, b], given the estimate `whole` for it, refined
// by halving until the halves agree with it to 1e-10 relative or depth runs
// out.
template <class F>
double adaptive_gauss(F&& f, double a, double b, double whole, int depth) {
    const double m = 0.5 * (a + b);
    const double left = gauss5(f, a, m);
    const double right = gauss5(f, m, b);
    const double sum = left + right;
    if (depth <= 0 || !std::isfinite(sum) || std::fabs(sum - whole) <= 1e-10 * std::fabs(sum)) return sum;
    return adaptive_gauss(f, a, m, left, depth - 1) + adaptive_gauss(f, m, b, right, depth - 1);
}

// The length of the curve over [a, b].
double segment_length(const Spline& s, double a, double b, DerivativeForm form);

// The integration intervals over [lo, hi]: the breaks lo, the knots strictly
// inside and hi (breaks within 1e-15 merged), each gap cut in quarters.
std::vector<std::pair<double, double>> quarter_spans(std::span<const double> knots, double lo, double hi);

// The length between two parameters in either order, clamped into the
// domain; 0 for an invalid spline or a non-finite parameter.
double length_between(const Spline& s, double a, double b);

// The whole length; none when it is not finite (an invalid spline has 0).
std::optional<double> length(const Spline& s);

// The parameter a signed distance along the curve from t (positive towards
// the domain end), stopping at the domain ends.
double param_at_distance(const Spline& s, double t, double distance);

}  // namespace nurbs

}  // namespace plandrix::geom
