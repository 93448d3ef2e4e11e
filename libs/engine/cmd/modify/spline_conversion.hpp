#pragma once

// Turning existing polylines into splines in place: the fit options of a
// JSON call, whether a light or 3D polyline can become a spline and which,
// and the run the SPLINE command hands a parameter object with `object` to.

#include <expected>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"
#include "geom/records.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify {

// SPLKNOTS of the current drawing: 0 chord, 1 square root, 2 uniform; chord
// when missing, unreadable or without a drawing.
geom::KnotParam spline_knots_setting(const Session& session);

// `knots`, `tolerance`, `startTangent` and `endTangent` of a JSON call.
std::expected<geom::FitOptions, CommandError> spline_fit_params(const Session& session, const nlohmann::json& params);

// The spline fitted through the polyline's vertices, or why it cannot be one
// (a short lower-case phrase).
std::variant<geom::Spline, std::string> polyline_to_spline_check(const doc::EntityKind& kind,
                                                                 const geom::FitOptions& options);

// {object: true | handle, knots?, tolerance?, startTangent?, endTangent?}
// → {"handles": [...]}: each object keeps its handle and properties and gets
// the fitted spline.
std::expected<nlohmann::json, CommandError> spline_options_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify
