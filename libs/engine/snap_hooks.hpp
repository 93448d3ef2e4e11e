#pragma once

// What the session needs of object snaps and tracking: the tracking state it
// keeps, the alignment a click may carry, and the cursor snap the canvas hands
// over on a click.

#include <optional>
#include <vector>

#include "doc/vec.hpp"
#include "engine/input.hpp"

namespace plandrix::engine {

// An alignment found by object-snap tracking: the tracked point and the
// direction of the line through it.
struct TrackingAlignment {
    doc::Vec2 origin;
    doc::Vec2 direction;
    friend bool operator==(const TrackingAlignment&, const TrackingAlignment&) = default;
};

// The session's object-snap tracking state.
struct Tracking {
    struct Acquired {
        doc::Vec2 point;
        // Added by a temporary-tracking modifier; dropped after every point
        // the session hands to a command.
        bool temporary = false;
    };
    std::vector<Acquired> acquired;
    std::optional<TrackingAlignment> current;
    std::optional<doc::Vec2> cursor;

    // Drops the temporary tracking points.
    void drop_temporary() {
        std::erase_if(acquired, [](const Acquired& a) { return a.temporary; });
    }
};

// What the canvas's cursor snap answered for a click.
struct CursorSnap {
    doc::Vec2 raw;
    std::optional<SnapResult> snap;
    std::optional<TrackingAlignment> alignment;
};

}  // namespace plandrix::engine
