#pragma once

// The cursor snap: where a click would put the point now. Object snap first,
// then the grid, tracking, ortho and polar snap, in that order.

#include <optional>

#include "doc/vec.hpp"
#include "engine/input.hpp"
#include "engine/tracking.hpp"

namespace plandrix::engine {

// A snap result that found nothing.
inline SnapResult no_snap() {
    SnapResult r;
    r.origin = SnapOrigin::None;
    return r;
}

// What the canvas tells the cursor snap on each call.
struct CursorSnapOptions {
    // The prompt's rubber-band base point.
    bool has_base = false;
    doc::Vec2 base;
    // Drawing units.
    double aperture = 0.0;
    // The tracking capture distance, drawing units.
    double capture = 0.0;
    // The interface clock, seconds.
    double now = 0.0;
    bool deferred_allowed = false;
    // The prompt asks that ortho not apply.
    bool no_ortho = false;
    bool shift = false;
};

// The answer: the object snap (origin None when none won), the tracking
// match, the resulting point, and whether a tracking candidate is being
// hovered and not yet acquired.
struct CursorSnap {
    SnapResult snap = no_snap();
    std::optional<TrackMatch> match;
    doc::Vec2 point;
    bool pending = false;
    friend bool operator==(const CursorSnap&, const CursorSnap&) = default;
};

}  // namespace plandrix::engine
