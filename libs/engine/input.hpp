#pragma once

// One answer of the user to the running command: a point, a point caught by
// an object snap, a keyword of the current prompt, free text, picked objects,
// Enter or Esc.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// What an object snap answered for a picked point. Only the snapped location
// is carried so far; the object-snap query fills in the rest of its answer.
struct SnapResult {
    doc::Vec2 point;
    friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

struct Input {
    // A point in drawing coordinates.
    struct Point {
        doc::Vec2 point;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // A point produced by an object snap, with the snap that produced it.
    struct SnappedPoint {
        SnapResult snap;
        friend bool operator==(const SnappedPoint&, const SnappedPoint&) = default;
    };
    // A keyword of the current prompt, spelled as the prompt lists it.
    struct Keyword {
        std::string text;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    // Free text as the user typed it.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Picked objects.
    struct Handles {
        std::vector<doc::Handle> handles;
        friend bool operator==(const Handles&, const Handles&) = default;
    };
    // An empty answer.
    struct Enter {
        friend bool operator==(const Enter&, const Enter&) = default;
    };
    // Esc.
    struct Cancel {
        friend bool operator==(const Cancel&, const Cancel&) = default;
    };

    std::variant<Point, SnappedPoint, Keyword, Text, Handles, Enter, Cancel> value = Enter{};

    Input() = default;
    Input(Point v) : value(v) {}
    Input(SnappedPoint v) : value(v) {}
    Input(Keyword v) : value(std::move(v)) {}
    Input(Text v) : value(std::move(v)) {}
    Input(Handles v) : value(std::move(v)) {}
    Input(Enter v) : value(v) {}
    Input(Cancel v) : value(v) {}

    friend bool operator==(const Input&, const Input&) = default;
};

}  // namespace plandrix::engine
