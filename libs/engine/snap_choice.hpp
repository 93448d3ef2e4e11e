#pragma once

// The choice of one snap point for one space: the points that need two
// curves (intersections) or a second point (perpendicular and tangent from
// the previous point), the best point within the aperture, then a deferred
// tangent or perpendicular, then the nearest point on a curve.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input.hpp"
#include "engine/snap_geometry.hpp"

namespace plandrix::engine {

struct SnapQuery {
    doc::Vec2 cursor;
    double aperture = 0.0;
    OsnapMode modes = 0;
    std::optional<doc::Vec2> from;
    bool deferred_allowed = false;
    std::vector<std::string> frozen_layers;
    // Every offered point must lie inside it, bounds included.
    std::optional<geom::Extents> clip;
};

struct SnapCandidates {
    // Origin None when nothing was chosen.
    SnapResult result;
    std::vector<Curve> curves;
};

// None when the space cannot be searched.
std::optional<SnapCandidates> osnap_candidates(const doc::Document& document, const doc::Space& space,
                                               const SpaceIndex& index, const SnapQuery& query);

// Whether the point's direction from an arc's centre lies within the arc;
// true for circles and segments.
bool point_on_arc_sweep(const DeferredSnap::Shape& shape, doc::Vec2 point);

// The feet of the perpendiculars from p to the shape; r decides the direction
// when p is the centre of a circle or arc.
std::vector<doc::Vec2> perpendicular_feet(const DeferredSnap::Shape& shape, doc::Vec2 p, doc::Vec2 r);

std::vector<doc::Vec2> spline_perpendicular_points(const geom::Spline& spline, doc::Vec2 p);
std::vector<doc::Vec2> spline_tangent_points(const geom::Spline& spline, doc::Vec2 p);
std::vector<doc::Vec2> ellipse_tangent_points(const Curve::Ellipse& ellipse, doc::Vec2 p);
std::vector<doc::Vec2> ellipse_perpendicular_points(const Curve::Ellipse& ellipse, doc::Vec2 p);

// A point of a parametric curve and its tangent.
using CurveEvaluator = std::function<std::pair<doc::Vec2, doc::Vec2>(double)>;
// A test of (point − origin, tangent) whose sign changes are sought.
using RootTest = std::function<double(doc::Vec2, doc::Vec2)>;

// The parameters in [t0, t1] where the test changes sign, refined by
// bisection; at most 16, in parameter order.
std::vector<double> curve_roots(const CurveEvaluator& curve, double t0, double t1, doc::Vec2 origin,
                                const RootTest& test);

}  // namespace plandrix::engine
