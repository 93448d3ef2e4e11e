#pragma once

// One grip of a dynamic block reference: the point of a dynamic-block
// parameter that the user drags to change one of the block's dynamic
// properties, and its JSON view, which the grip listing of block references
// returns and the grip-moving command addresses by "node" and "part".

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"

namespace plandrix::doc {

// Which point of its parameter the grip moves.
enum class GripPart : std::uint8_t { Base, End, At };
// The kind of grip.
enum class GripShape : std::uint8_t { Linear, Point, List };

struct DynamicGrip {
    // The graph id of the dynamic-block parameter that owns the grip.
    std::int32_t node = 0;
    GripPart part = GripPart::Base;
    GripShape shape = GripShape::Point;
    Vec2 at;
    Vec2 dir;
    // The dynamic property the grip changes.
    std::string property;
    // The values a list grip offers.
    std::vector<std::string> choices;
    friend bool operator==(const DynamicGrip&, const DynamicGrip&) = default;
};

// {node, part: "base" | "end" | "at", shape: "linear" | "point" | "list",
// at: [x, y], dir: [x, y], property, choices (only when not empty)}; a
// coordinate that is not finite is null in its place.
nlohmann::json dynamic_grip_json(const DynamicGrip& grip);

}  // namespace plandrix::doc
