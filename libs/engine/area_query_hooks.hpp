#pragma once

// What picking and region selection need of the modify commands' geometric
// queries: entity outlines (engine/outline.hpp), the distance from a point to
// an object as the user sees it, and the rectangle and polygon area tests.
// The modify commands provide the last three; until they are part of the
// engine every object is infinitely far away and no area catches anything.

#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"
#include "engine/outline.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {

// The distance from (x, y) to the entity, curves sampled to `tolerance`.
double entity_distance(const doc::Document& document, const doc::Entity& entity, double x, double y,
                       double tolerance);

// The shown objects of the space inside the rectangle, or also crossing it
// when `crossing` is set, in drawing order.
std::vector<doc::Handle> entities_in_rect(const doc::Document& document, const doc::Space& space,
                                          const geom::Extents& rect, bool crossing);

// The same for the polygon through the points.
std::vector<doc::Handle> entities_in_polygon(const doc::Document& document, const doc::Space& space,
                                             const std::vector<doc::Vec2>& points, bool crossing);

}  // namespace plandrix::engine
