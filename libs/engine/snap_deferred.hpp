#pragma once

// Resolving deferred tangent and perpendicular snaps. A deferred snap records
// the curve that was touched, not a point: the point depends on the other end
// of the line. Once that other end is known (a point, or a second deferred
// snap) these functions find the line that satisfies both ends.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "doc/vec.hpp"
#include "engine/input.hpp"

namespace plandrix::engine {

class Session;

// The object-snap mode bits a deferred snap carries.
inline constexpr std::uint32_t kDeferredPerpendicular = 128;
inline constexpr std::uint32_t kDeferredTangent = 256;

// One end of a line to resolve: a plain point or a deferred snap.
using LineEnd = std::variant<doc::Vec2, DeferredSnap>;

// The resolved line (first end, second end), in the order of the inputs;
// none when no line satisfies the snaps.
std::optional<std::pair<doc::Vec2, doc::Vec2>> deferred_tangent_perpendicular(const LineEnd& first,
                                                                              const LineEnd& second);

// The candidate lines (point on a, point on b) between two deferred snaps, for
// the combinations of shapes and modes in this order that are solved; none
// when this order of the two is not (the caller may try them swapped).
std::optional<std::vector<std::pair<doc::Vec2, doc::Vec2>>> deferred_line_pairs(const DeferredSnap& a,
                                                                                const DeferredSnap& b);

// The point where a line running at `angle` (radians) touches the deferred
// circle or arc: of the two candidates the one nearer `reference` (on an arc
// only those within its sweep). None for a segment.
std::optional<doc::Vec2> deferred_tangent_at_angle(const DeferredSnap& snap, double angle, doc::Vec2 reference);

// The same, under the name the drawing commands use.
inline std::optional<doc::Vec2> tangent_point_for_direction(const DeferredSnap& snap, double angle,
                                                            doc::Vec2 reference) {
    return deferred_tangent_at_angle(snap, angle, reference);
}

// The deferred snap the cursor holds right now, for previews. The canvas
// does not hand its current snap to the session yet, so there is none.
std::optional<DeferredSnap> cursor_deferred_snap(const Session& session);

}  // namespace plandrix::engine
