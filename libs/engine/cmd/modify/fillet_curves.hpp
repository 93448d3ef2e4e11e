#pragma once

// Fillet of general curves: lines, circles, arcs, elliptical arcs and
// splines. The curves are handed to a numerical solver for the arcs tangent
// to both; the solution nearest the picks is used and each object is cut at
// its tangent point.

#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/command_error.hpp"
#include "geom/ellipse.hpp"
#include "geom/records.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::fillet {

// A curve as the solver sees it: an infinite line, a whole circle, a whole
// ellipse, or a spline over its knot range.
struct FilletCurve {
    struct Line {
        doc::Vec2 start;
        doc::Vec2 end;
    };
    struct Circle {
        doc::Vec2 center;
        double radius = 0.0;
    };
    std::variant<Line, Circle, geom::Ellipse, geom::Spline> shape;
};

// One arc tangent to both curves: the tangent points, the centre and the
// curve parameters of the tangent points (for radius 0, T1 = T2 = C is a
// crossing of the curves).
struct FilletCandidate {
    doc::Vec2 t1;
    doc::Vec2 t2;
    doc::Vec2 center;
    double param1 = 0.0;
    double param2 = 0.0;
};

// The solver form of the geometry; none for other kinds, a line shorter than
// 1e-12 or a spline whose control data is unusable.
std::optional<FilletCurve> fillet_curve_of(const doc::EntityKind& kind);

// The arcs of the radius tangent to both curves (their crossings for radius
// 0), found by Newton iteration from seeds over both curves and the hints.
std::vector<FilletCandidate> fillet_curves(const FilletCurve& a, const FilletCurve& b, double radius,
                                           doc::Vec2 hint1, doc::Vec2 hint2);

// Cuts one object at its tangent point: circles, whole ellipses and closed
// splines stay unchanged; otherwise the new geometry and the direction at
// the new end pointing out of the kept part.
TrimOutcome fillet_trim_curve(const doc::EntityKind& kind, doc::Vec2 pick, double param, doc::Vec2 point);

// Fillets two objects of which at least one is an ellipse or a spline;
// answers the new arc, or none for radius 0.
std::expected<std::optional<doc::Handle>, CommandError> fillet_geometry(Session& session, doc::Handle h1,
                                                                        doc::Vec2 p1, doc::Handle h2, doc::Vec2 p2,
                                                                        double radius, const doc::Entity& first,
                                                                        const doc::Entity& second);

}  // namespace plandrix::engine::cmd::modify::fillet
