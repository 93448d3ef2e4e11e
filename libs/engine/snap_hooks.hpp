#pragma once

// What the session needs of object snaps and tracking: the tracking state it
// keeps, the alignment a click may carry, and the cursor snap the canvas hands
// over on a click.

#include <optional>

#include "doc/vec.hpp"
#include "engine/cursor_snap.hpp"
#include "engine/input.hpp"
#include "engine/tracking.hpp"

namespace plandrix::engine {

// An alignment found by tracking: the tracked point and the direction of the
// line through it.
struct TrackingAlignment {
    doc::Vec2 origin;
    doc::Vec2 direction;
    friend bool operator==(const TrackingAlignment&, const TrackingAlignment&) = default;
};

// The alignment of a cursor-snap answer that lies on a single ray or line.
inline std::optional<TrackingAlignment> cursor_alignment(const CursorSnap& snap) {
    if (!snap.match) return std::nullopt;
    const auto line = tracking_direction(*snap.match);
    if (!line) return std::nullopt;
    return TrackingAlignment{line->first, line->second};
}

}  // namespace plandrix::engine
