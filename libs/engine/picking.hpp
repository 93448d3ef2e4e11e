#pragma once

// Selecting objects by pointing: the object under a picked point, the
// objects a fence crosses, and the handles a finished window, crossing,
// polygon, fence or box selects. Candidates come from the spatial index for
// spaces of 256 objects or more and from a scan of the store otherwise.

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

enum class SelectionRegionKind : std::uint8_t {
    Window = 0,
    Crossing = 1,
    Fence = 2,
    WindowPolygon = 3,
    CrossingPolygon = 4,
    // A window when dragged left to right, a crossing right to left.
    Box = 5,
    // Asks for a group name instead of points.
    Group = 6,
};

// The points collected by a selection sub-mode, in order.
struct SelectionRegion {
    std::vector<doc::Vec2> points;
    SelectionRegionKind kind = SelectionRegionKind::Window;
};

// The topmost shown object within `tolerance` of (x, y), or none. The object
// drawn last wins, not the nearest one.
std::optional<doc::Handle> pick_entity_near(const doc::Document& document, const doc::Space& space, double x, double y,
                                            double tolerance);

// The shown objects whose outline crosses the fence through the points, in
// drawing order.
std::vector<doc::Handle> objects_crossing_fence(const doc::Document& document, const doc::Space& space,
                                                const std::vector<doc::Vec2>& points);

// The handles a finished region selects; none when the region cannot be
// evaluated (too few points, or a group region).
std::optional<std::vector<doc::Handle>> selection_region_objects(const SelectionRegion& region,
                                                                 const doc::Document& document,
                                                                 const doc::Space& space);

}  // namespace plandrix::engine
