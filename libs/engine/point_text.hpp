#pragma once

// Points typed as text at a point prompt or given as text in parameters:
// "x,y", "#x,y", "@dx,dy", "@", "distance<angle" and "@distance<angle".

#include <optional>
#include <string_view>

#include "doc/vec.hpp"
#include "engine/units.hpp"

namespace plandrix::engine {

// The point a text denotes. Relative forms ("@…") are taken from `base`;
// coordinates and polar distances are read as distances (feet and inches
// too), polar angles with the drawing's angle settings. A third coordinate is
// read and dropped. None when the text is no point or a coordinate is not
// finite.
std::optional<doc::Vec2> parse_point_text(std::string_view text, doc::Vec2 base,
                                          const units::AngleSettings& angles);

// The two numbers of a relative polar entry, "@distance<angle".
struct RelativePolar {
    double distance = 0.0;
    // Radians as typed, before ANGBASE and ANGDIR.
    double angle = 0.0;
    friend bool operator==(const RelativePolar&, const RelativePolar&) = default;
};

// Reads "@distance<angle" once more for its numbers: the distance must be a
// plain decimal number (no feet or inches), the angle is read in the unit
// kind `aunits`.
std::optional<RelativePolar> parse_relative_polar(std::string_view text, std::int64_t aunits);

}  // namespace plandrix::engine
