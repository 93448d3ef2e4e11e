#pragma once

// The short dialogues of a polyline's arc segments: after Angle, CEnter,
// Direction, Radius or Second pt at the arc prompt (or Length at the line
// prompt) one to three further answers make one segment. The dialogue holds
// no polyline: the caller owns the vertices, starts a dialogue, shows its
// prompt, feeds it each input and appends the segment it answers.
//
// Every call gets the current point (the polyline's last vertex) and the
// start direction (the unit direction in which the new segment leaves it).

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"
#include "geom/arc.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::draw {

// What a dialogue waits for; the comment names the data it holds.
enum class PlineArcStage : std::uint8_t {
    IncludedAngle = 0,  // -
    AngleEnd = 1,       // included angle
    AngleCentre = 2,    // included angle
    AngleRadius = 3,    // included angle
    ChordDirection = 4, // included angle, radius
    Centre = 5,         // -
    CentreEnd = 6,      // centre
    CentreAngle = 7,    // centre
    CentreLength = 8,   // centre
    Direction = 9,      // -
    DirectionEnd = 10,  // unit start direction
    Radius = 11,        // -
    RadiusEnd = 12,     // radius
    RadiusAngle = 13,   // radius
    SecondPoint = 14,   // -
    ThirdPoint = 15,    // second point
    LineLength = 16,    // -
};

// A dialogue's state: its stage and up to two numbers of data (an angle in
// radians, counter-clockwise positive, and a radius; or a point or direction
// as x and y).
struct PlineArcState {
    PlineArcStage stage = PlineArcStage::IncludedAngle;
    double first = 0.0;
    double second = 0.0;
    friend constexpr bool operator==(const PlineArcState&, const PlineArcState&) = default;
};

// The segment a dialogue made: where it ends and its bulge (0 for straight).
struct PlineArcSegment {
    doc::Vec2 end;
    double bulge = 0.0;
    friend constexpr bool operator==(const PlineArcSegment&, const PlineArcSegment&) = default;
};

// The user pressed Enter: back to the caller's own prompt.
struct PlineArcLeave {
    friend constexpr bool operator==(const PlineArcLeave&, const PlineArcLeave&) = default;
};

// One step's answer: the next state, a segment or leaving; errors are the
// messages shown at the same prompt.
using PlineArcStep = std::expected<std::variant<PlineArcState, PlineArcSegment, PlineArcLeave>, CommandError>;

// The dialogue a keyword opens: Angle, CEnter, Direction, Radius and
// "Second pt" at the arc prompt, Length at the line prompt; none for any
// other keyword.
std::optional<PlineArcState> pline_arc_start(std::string_view keyword, bool arc_mode);

Prompt pline_arc_prompt(const PlineArcState& state, doc::Vec2 current, doc::Vec2 direction, const Session& session);

PlineArcStep pline_arc_input(const PlineArcState& state, const Session& session, const Input& input,
                             doc::Vec2 current, doc::Vec2 direction);

// The segment a point would end in this state (for previews and point
// answers); none when it makes no valid segment or the state takes no point.
std::optional<PlineArcSegment> pline_arc_point_segment(const PlineArcState& state, doc::Vec2 current,
                                                       doc::Vec2 direction, doc::Vec2 point);

// The segment along a counter-clockwise arc from the current point: to the
// arc's end when it starts at the current point, back to its start when it
// ends there (within max(r, 1)·1e-6). None for a sweep outside
// [1e-9, 2π − 1e-9) or an arc that touches the current point at neither end.
std::optional<PlineArcSegment> arc_to_bulge_segment(doc::Vec2 current, const geom::CircularArc& arc);

}  // namespace plandrix::engine::draw
