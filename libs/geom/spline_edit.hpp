#pragma once

// Changing a spline's extent or representation: knot insertion, cutting at
// a parameter, keeping the part between two parameters, clamping the ends,
// degree elevation, joining two splines end to end, a straight extension
// along an end tangent, reversal, and a straight segment as a spline. Every
// operation answers a new spline or none; inputs are never changed.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "geom/nurbs.hpp"
#include "geom/records.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// A non-rational spline of the degree (0 reads as 1, at most 25) from a to
// b, parameterised by length ([0, 1] for a zero-length segment).
Spline line_to_nurbs(Vec2 a, Vec2 b, std::size_t degree);

// The elliptical arc c + u·cos θ + v·sin θ from θ0 over the signed sweep Δ
// as a rational quadratic spline of one span per quarter turn, parameterised
// about by length; none for non-finite input, a sweep beyond a full turn or
// below 1e-12, or collinear axes.
std::optional<Spline> arc_to_nurbs(Vec2 c, Vec2 u, Vec2 v, double theta0, double delta);

}  // namespace plandrix::geom

namespace plandrix::geom::nurbs {

// The first and last breakpoint p + 1 times, every other one p times.
std::vector<double> bezier_knots(const std::vector<double>& breakpoints, std::size_t p);

}  // namespace plandrix::geom::nurbs

namespace plandrix::geom::spline {

using nurbs::HomogeneousPoint;

// Points divided by their weights (kept when a weight is nearly 0); weights
// kept only for a rational result. No fit data, open.
Spline from_homogeneous(std::size_t degree, std::vector<double> knots, const std::vector<HomogeneousPoint>& points,
                        bool rational);

// One more knot at t (clamped into the domain), the shape unchanged.
std::optional<Spline> insert_knot(const Spline& s, double t);

// The two halves at t, sharing the curve point there; not validated.
std::optional<std::pair<Spline, Spline>> split_raw(const Spline& s, double t);
// The two halves at a parameter strictly inside the domain, both valid.
std::optional<std::pair<Spline, Spline>> split_at(const Spline& s, double t);
// The part from a to b; a cut within 1e-12 of a domain end is skipped.
std::optional<Spline> split(const Spline& s, double a, double b);

// The same curve with its end knots repeated degree + 1 times.
std::optional<Spline> clamp(const Spline& s);

// The same curve at a degree from its own up to 25, in Bézier form.
std::optional<Spline> elevate_degree(const Spline& s, std::size_t target);

// The first spline, then the second, meeting at the midpoint of the first's
// end and the second's start (continuous, not smooth, there).
std::optional<Spline> join(const Spline& first, const Spline& second);

// An open spline lengthened at its end (or start) by a straight segment of
// the given length along the end tangent.
std::optional<Spline> extend_tangent(const Spline& s, bool at_end, double distance);

// The same curve run the other way.
Spline reverse(const Spline& s);

}  // namespace plandrix::geom::spline
