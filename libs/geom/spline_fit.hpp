#pragma once

// Fitting a spline through (or near) fit points: the knot parameterisation,
// the parameters and knot vectors, open and closed fits, and the one entry
// that honours repeated points as corners (kinks). Every operation answers a
// curve; where a fit cannot be computed a simpler curve stands in for it.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geom/records.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom::spline_fit {

// ---- Parameters and knot vectors ----

// "c"/"0"/"chord", "s"/"1"/"sqrt"/"square root"/"squareroot"/"centripetal",
// "u"/"2"/"uniform", in any ASCII case with white space around; else none.
std::optional<KnotParam> parse_knot_param(std::string_view text);

// End tangents kept only when present, finite and longer than 1e-12, then
// made unit (a length up to 1e-9 leaves the zero vector); the tolerance at
// least 0 and 0 when not finite.
FitOptions normalize_options(const FitOptions& options);

// One parameter a point (one more for a closed list, the last step being
// the closing chord), from 0 to 1; coincident points still advance by 1e-12
// before normalisation.
std::vector<double> parameters(std::span<const Vec2> points, KnotParam knot_param, bool closed);

struct DegreeKnots {
    std::size_t degree = 1;
    std::vector<double> knots;
};

// The clamped knots of an interpolation through the parameters, with one
// more control point for each given end tangent (degree at most 3).
DegreeKnots averaged_knots(std::span<const double> params, bool start_tangent, bool end_tangent);

// The clamped knots of a least-squares fit with n control points of degree p.
std::vector<double> approximation_knots(std::span<const double> params, std::size_t n, std::size_t p);

// The parameters extended periodically with period m (0 counts as 1) to
// m + 2p + 1 knots.
std::vector<double> periodic_knots(std::span<const double> params, std::size_t m, std::size_t p);

// Which parameterisation produced the spline's knots from its fit points;
// Chord when none matches.
KnotParam infer_knot_param(const Spline& s);

// ---- Open fitting ----

// An open spline through the points (options already normalised): a cubic
// least-squares fit when a tolerance is given, else an interpolation with
// the given end tangents, else the control-polygon spline.
Spline fit_open(std::span<const Vec2> points, const FitOptions& options);

// The points used as control points of a uniform spline of degree up to 3.
Spline control_polygon_spline(std::span<const Vec2> points);

// ---- Closed fitting ----

// A periodic cubic around the loop of points (a final point that repeats
// the first is dropped from four points on), least squares within the
// tolerance or interpolating; the open interpolation of the wrapped loop
// where the periodic one cannot be had.
Spline fit_closed(std::span<const Vec2> points, KnotParam knot_param, double tolerance);

// The open interpolation of the points with the first appended, marked
// closed; closed in position only.
Spline fit_closed_fallback(KnotParam knot_param, std::span<const Vec2> points);

// ---- The fit entry ----

// The spline through the user's fit points: repeated points are corners,
// the options are cleaned and stored on the result.
Spline fit(std::span<const Vec2> points, bool closed, const FitOptions& options);

struct DedupedPoints {
    std::vector<Vec2> points;
    // One flag per kept point: set when the input repeated it.
    std::vector<bool> kinks;
};

// The points without consecutive repeats (within 1e-12); for a closed list
// of four or more kept points, without a last point that repeats the first.
DedupedPoints dedup_fit_points(std::span<const Vec2> points, bool closed);

// The curve fitted section by section between kinks and joined with triple
// knots there; none without an interior kink, with fewer than two distinct
// points, or when the sections cannot be joined.
std::optional<Spline> fit_with_kinks(std::span<const Vec2> points, bool closed, const FitOptions& options);

// The length of each section's point polyline, at least 1e-12.
std::vector<double> section_lengths(std::span<const std::vector<Vec2>> sections);

}  // namespace plandrix::geom::spline_fit
