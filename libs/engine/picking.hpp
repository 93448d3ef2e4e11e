#pragma once

// Selecting objects by pointing: the object under a picked point and the
// objects a fence crosses. Candidates come from the spatial index for
// spaces of 256 objects or more and from a scan of the store otherwise.

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// The topmost shown object within `tolerance` of (x, y), or none. The object
// drawn last wins, not the nearest one.
std::optional<doc::Handle> pick_entity_near(const doc::Document& document, const doc::Space& space, double x, double y,
                                            double tolerance);

// The shown objects whose outline crosses the fence through the points, in
// drawing order.
std::vector<doc::Handle> objects_crossing_fence(const doc::Document& document, const doc::Space& space,
                                                const std::vector<doc::Vec2>& points);

// Every shown object of the space within `tolerance` of the point, topmost
// first: what lies under the cursor for highlighting and selection cycling.
std::vector<doc::Handle> entities_near_point(const doc::Document& document, const doc::Space& space, doc::Vec2 point,
                                             double tolerance);

}  // namespace plandrix::engine
