#pragma once

// One answer of the user to the running command: a point, a point caught by
// an object snap, a keyword of the current prompt, free text, picked objects,
// Enter or Esc.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// The curve of a deferred tangent or perpendicular snap: the shape touched,
// the point of it nearest the cursor, and the mode (128 perpendicular, 256
// tangent) still to be resolved against the other end of the line.
struct DeferredSnap {
    struct Circle {
        double radius = 0.0;
        doc::Vec2 centre;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    // Runs counter-clockwise from start to end (radians).
    struct Arc {
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        doc::Vec2 centre;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    struct Segment {
        doc::Vec2 start;
        doc::Vec2 end;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    using Shape = std::variant<Circle, Arc, Segment>;

    Shape shape = Circle{};
    doc::Vec2 pick;
    std::uint32_t mode = 0;
    friend bool operator==(const DeferredSnap&, const DeferredSnap&) = default;
};

// Where a snap point was found.
enum class SnapOrigin : std::uint8_t {
    None,      // nothing was found; the other fields mean nothing
    Direct,    // in the queried space
    Viewport,  // in model space, seen through a paper-space viewport
};

// A snap found through a viewport: the model-space point, the viewport and
// its scale (paper units per model unit).
struct ViewportSnap {
    doc::Vec2 model_point;
    doc::Handle viewport;
    double scale = 1.0;
    friend bool operator==(const ViewportSnap&, const ViewportSnap&) = default;
};

// What an object snap answered for a point.
struct SnapResult {
    // The snapped point, in the coordinates of the queried space.
    doc::Vec2 point{};
    // The object-snap mode bit that produced the point.
    std::uint32_t kind = 0;
    std::string label{};
    SnapOrigin origin = SnapOrigin::Direct;
    std::optional<ViewportSnap> through{};
    std::optional<DeferredSnap> deferred{};
    friend bool operator==(const SnapResult&, const SnapResult&) = default;

    bool found() const { return origin != SnapOrigin::None; }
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

    // The point given, plain or snapped; none for any other input.
    std::optional<doc::Vec2> given_point() const {
        if (const auto* p = std::get_if<Point>(&value)) return p->point;
        if (const auto* s = std::get_if<SnappedPoint>(&value)) return s->snap.point;
        return std::nullopt;
    }

    // The keyword or free text answered; null for any other input.
    const std::string* typed_text() const {
        if (const auto* k = std::get_if<Keyword>(&value)) return &k->text;
        if (const auto* t = std::get_if<Text>(&value)) return &t->text;
        return nullptr;
    }

    friend bool operator==(const Input&, const Input&) = default;
};

}  // namespace plandrix::engine
