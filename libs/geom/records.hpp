#pragma once

// The curve records that the drawing's entities hold and the kernel reads and
// builds directly: polyline vertices and splines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "geom/vec.hpp"

namespace plandrix::geom {

// One vertex of a bulged polyline (also of hatch and region loops).
struct PolyVertex {
    Vec2 p;
    // 0 is straight; otherwise the span to the next vertex is an arc of
    // included angle 4·atan(bulge), counter-clockwise when positive.
    double bulge = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;

    friend constexpr bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

// The knot parameterisation used when fitting a spline through points.
enum class KnotParam : std::uint8_t { Chord = 0, SqrtChord = 1, Uniform = 2 };

struct FitOptions {
    KnotParam knots = KnotParam::Chord;
    std::optional<Vec2> start_tangent;
    std::optional<Vec2> end_tangent;
    double tolerance = 0.0;

    friend bool operator==(const FitOptions&, const FitOptions&) = default;
};

// A B-spline curve in the x-y plane.
struct Spline {
    std::size_t degree = 3;
    std::vector<double> knots;
    std::vector<Vec2> control;
    // Empty for a non-rational spline, else one weight per control point.
    std::vector<double> weights;
    std::vector<Vec2> fit;
    bool closed = false;
    FitOptions fit_opts;

    friend bool operator==(const Spline&, const Spline&) = default;
};

}  // namespace plandrix::geom
