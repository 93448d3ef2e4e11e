#pragma once

// FILLET of two objects: the corner between two lines, arcs or circles is
// replaced by an arc of the given radius touching both near their picks, or
// made sharp with a radius of zero.

#include <expected>
#include <optional>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "engine/command_error.hpp"
#include "engine/tangent_circle.hpp"

namespace plandrix::engine::cmd::modify::fillet {

// What cutting an object at a tangent point did: its new geometry and the
// direction of travel arriving at the point along the kept part; unchanged
// (circles, or a line already ending there); or unsupported.
struct TrimOutcome {
    enum class Kind : std::uint8_t { Changed, Unchanged, Unsupported };
    Kind kind = Kind::Unchanged;
    std::optional<doc::EntityKind> geometry;
    doc::Vec2 direction;
};

// Writes each changed outcome into its object (first, then second).
std::expected<void, CommandError> write_outcomes(doc::Document& document, doc::Handle h1, const TrimOutcome& o1,
                                                 doc::Handle h2, const TrimOutcome& o2);

// Adds the new arc or line where `beside` is held (its space or block; the
// space commands work in when no store holds it) with the given properties.
std::expected<std::optional<doc::Handle>, CommandError> add_beside(Session& session, doc::Document& document,
                                                                   doc::Handle beside, doc::Common common,
                                                                   doc::EntityKind kind);

// The object a fillet works on near the pick: a line, or the whole circle
// of a circle or arc; none for anything else or a line of no length.
std::optional<TangentObject> fillet_curve_near(const doc::EntityKind& kind, doc::Vec2 pick);

// Cuts or lengthens the geometry to end at `point`, keeping the pick's side.
TrimOutcome trim_at_tangent(const doc::EntityKind& kind, doc::Vec2 pick, doc::Vec2 point);

// The counter-clockwise start and end angles of the fillet arc between the
// tangent points, turned to continue the objects' directions.
std::pair<double, double> fillet_arc_angles(doc::Vec2 t1, doc::Vec2 t2, std::optional<doc::Vec2> d1,
                                            std::optional<doc::Vec2> d2, const geom::Circle& circle);

// Fillets the two objects; answers the new arc, or none for a sharp corner.
std::expected<std::optional<doc::Handle>, CommandError> fillet_objects(Session& session, doc::Handle h1, doc::Vec2 p1,
                                                                       doc::Handle h2, doc::Vec2 p2, double radius);

// Rounds every corner of a light polyline between two straight segments
// that has room for an arc of the radius; answers how many were rounded.
std::expected<std::size_t, CommandError> fillet_polyline(Session& session, doc::Handle handle, double radius);

// A handle parameter: hexadecimal text or a non-negative integer; none for
// anything else.
std::optional<doc::Handle> handle_value(const nlohmann::json& params, std::string_view key);
// The `trim` parameter: true unless it is the JSON value false.
bool trim_param(const nlohmann::json& params);

// {h1, p1, h2, p2, radius?, trim?} → {"arc": handle or null};
// {handle, polyline: true, radius?} → {"filleted": count}.
std::expected<nlohmann::json, CommandError> run_fillet(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::fillet
