#pragma once

// The distance and area tests behind picking and region selection: how far a
// point is from an object as the user sees it, whether one object lies in (or
// crosses) a rectangle, and the shown objects of a space inside or crossing a
// rectangle or a polygon. Picking, window and polygon selection, fences, trim,
// extend and offset all measure against the entity outline (engine/outline.hpp).

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"
#include "engine/outline.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {

// The distance from (x, y) to the entity's outline, curves flattened to
// `tolerance`; 0 for a point inside a text-like object's box, inside a solid
// fill or inside a solid; +infinity when there is nothing to measure to.
double pick_distance(const doc::Document& document, const doc::Entity& entity, double x, double y,
                     double tolerance);

// Whether the hover preview leaves the entity unhighlighted under the
// PREVIEWFILTER bits (1 locked layer, 2 external reference, 4 table,
// 8 multiline text, 16 hatch, 32 member of a group).
bool preview_filter_excludes(const doc::Document& document, const doc::Entity& entity, std::uint32_t bits);

// Whether a window (or crossing, when `crossing`) over `rect` selects the
// entity; `box` is the box the spatial index holds for it, if any.
bool entity_in_rect(const doc::Document& document, const doc::Entity& entity, const std::optional<geom::Extents>& box,
                    const geom::Extents& rect, bool crossing, double tolerance);

// The shown objects of the space inside the rectangle, or also crossing it
// when `crossing` is set, in drawing order.
std::vector<doc::Handle> entities_in_rect(const doc::Document& document, const doc::Space& space,
                                          const geom::Extents& rect, bool crossing);

// The same for the polygon through the points (closed back to the first);
// fewer than three points select nothing.
std::vector<doc::Handle> entities_in_polygon(const doc::Document& document, const doc::Space& space,
                                             const std::vector<doc::Vec2>& points, bool crossing);

// Even-odd test of a point against a closed loop (the last point joins the
// first).
bool inside_loop(const std::vector<doc::Vec2>& loop, doc::Vec2 point);

// Whether segments p0→p1 and e0→e1 meet: parallel pairs never do, and the
// ends count with a hair of slack.
bool segments_meet(doc::Vec2 p0, doc::Vec2 p1, doc::Vec2 e0, doc::Vec2 e1);

// The tolerance that area selection samples curves to: (w + h) / 2000 of the
// area's box, inverted boxes counting as 0 and overflowing sizes as the
// largest finite number, never below 1e-9 / 2000.
double area_tolerance(const geom::Extents& box);

}  // namespace plandrix::engine
