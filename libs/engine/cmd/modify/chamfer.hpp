#pragma once

// CHAMFER, and the corner routine that FILLET and CHAMFER share: the corner
// between two picked objects becomes an arc (fillet) or a bevel line
// (chamfer); a polyline's straight corners are bevelled in place.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::fillet {

// How a corner is cut: two chamfer distances (the first on the first
// object), a chamfer length on the first object and the angle (radians) of
// the bevel from it, or a fillet whose radius travels beside the mode.
struct CornerMode {
    enum class Kind : std::uint8_t { Distances, LengthAngle, Fillet };
    Kind kind = Kind::Fillet;
    double first = 0.0;   // first distance, or the length
    double second = 0.0;  // second distance, or the angle

    static CornerMode distances(double a, double b) { return {Kind::Distances, a, b}; }
    static CornerMode length_angle(double length, double angle) { return {Kind::LengthAngle, length, angle}; }
    static CornerMode fillet() { return {}; }
    bool is_fillet() const { return kind == Kind::Fillet; }
};

// The cut distances on the two legs of a corner whose unit directions (from
// the corner) are u1 and u2. Distances are answered as given; length and
// angle solve the triangle and fail when the bevel cannot meet the second
// leg.
std::expected<std::pair<double, double>, CommandError> chamfer_distances(const CornerMode& mode, doc::Vec2 u1,
                                                                         doc::Vec2 u2);

// The unit vector from I toward the end of the line on the pick's side (the
// start on a tie).
doc::Vec2 chamfer_direction(doc::Vec2 corner, doc::Vec2 start, doc::Vec2 end, doc::Vec2 pick);

// The corner between two picked objects: polyline segments first, then two
// lines (fillet or chamfer), then any other fillet. Answers the new arc or
// chamfer line (or, for a polyline corner made in place, the polyline);
// none when nothing was added. Without trimming both objects are put back
// as they were and only the new object stays.
std::expected<std::optional<doc::Handle>, CommandError> fillet_chamfer_objects(Session& session, doc::Handle h1,
                                                                               doc::Vec2 p1, doc::Handle h2,
                                                                               doc::Vec2 p2, double radius,
                                                                               const CornerMode& mode, bool trim);

// Bevels every straight corner of a light polyline that has room for it;
// answers how many corners were cut.
std::expected<std::size_t, CommandError> chamfer_polyline(Session& session, doc::Handle handle,
                                                          const CornerMode& mode);

// {h1, p1, h2, p2, d1?, d2? | length, angle, trim?} → {"line": handle or null};
// {handle, polyline: true, ...} → {"chamfered": count}.
std::expected<nlohmann::json, CommandError> run_chamfer(Session& session, const nlohmann::json& params);

// A header variable read as a number: integers, reals and texts that parse
// as a number; 0 for anything else, a missing variable or no drawing.
double header_number(const Session& session, std::string_view name);
// The same, none for a value that does not read as a finite number.
std::optional<double> header_real(const Session& session, std::string_view name);

}  // namespace plandrix::engine::cmd::modify::fillet
