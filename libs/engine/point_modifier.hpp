#pragma once

// The point modifiers a user types at a point prompt ("from", "m2p", ".xy",
// "end", "<30", "tt", "tracking"). The session keeps the pending ones on a
// stack and applies them to the next point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "doc/vec.hpp"

namespace plandrix::engine {

struct PointModifier {
    // The next point becomes the base point; an offset follows.
    struct From {
        std::optional<doc::Vec2> point;
        friend bool operator==(const From&, const From&) = default;
    };
    // The midpoint of the next two points.
    struct MidBetween {
        std::optional<doc::Vec2> first;
        friend bool operator==(const MidBetween&, const MidBetween&) = default;
    };
    // The flagged coordinates come from the next point, the others from the
    // point after it.
    struct Filter {
        bool take_x = false;
        bool take_y = false;
        bool take_z = false;
        std::optional<doc::Vec2> first;
        friend bool operator==(const Filter&, const Filter&) = default;
    };
    // The next point is projected onto the line through `base` along the
    // unit vector `direction`.
    struct AngleOverride {
        doc::Vec2 base;
        doc::Vec2 direction;
        friend bool operator==(const AngleOverride&, const AngleOverride&) = default;
    };
    // One-shot object-snap modes (the bits of OSMODE); none set means no
    // snapping.
    struct SnapOverride {
        std::uint32_t modes = 0;
        friend bool operator==(const SnapOverride&, const SnapOverride&) = default;
    };
    // The next point becomes a temporary tracking point.
    struct TempTrack {
        friend bool operator==(const TempTrack&, const TempTrack&) = default;
    };
    // Each point aligned horizontally or vertically with the previous one.
    struct Tracking {
        std::optional<doc::Vec2> last;
        friend bool operator==(const Tracking&, const Tracking&) = default;
    };

    std::variant<From, MidBetween, Filter, AngleOverride, SnapOverride, TempTrack, Tracking> value = From{};

    friend bool operator==(const PointModifier&, const PointModifier&) = default;
};

// At most this many modifiers wait at once.
inline constexpr std::size_t kMaxPointModifiers = 32;

}  // namespace plandrix::engine
