#pragma once

// Hatch loops from drawing objects: the closed outline of one object (the
// one test of "closed boundary object" the hatch, boundary and region
// commands share), one loop per selected closed object, and the curves of
// any object as the boundary search sees them.

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch {

// A curve as the boundary search sees it: a polyline without bulges.
using Curve = std::vector<doc::Vec2>;

// The closed outline of an object as loop vertices: a circle as two half
// circles, a whole ellipse or a closed spline as a polygon, a closed light
// polyline (or an open one whose ends meet within 1e-9) as its vertices.
// None for anything else.
std::optional<std::vector<doc::PolyVertex>> hatch_edges_of(const doc::EntityKind& kind);

// One loop per closed object among the handles, in their order: the first
// loop outer, each sourced by its object. Handles found nowhere and objects
// that are not closed are skipped. Fails with "no active document" and, when
// no loop results, "No closed boundary objects selected.".
std::expected<std::vector<doc::HatchLoop>, CommandError> hatch_boundaries_from_objects(
    const Session& session, std::span<const doc::Handle> handles);

// The object's outline curves at the flattening tolerance, with rays and
// construction lines cut to segments that reach well past the space's
// extents.
std::vector<Curve> boundary_outline_curves(const doc::Document& document, const doc::Entity& entity,
                                           double tolerance, const geom::Extents& space_extents);

// Loop vertices through the points: straight spans, no widths.
std::vector<doc::PolyVertex> straight_vertices(std::span<const doc::Vec2> points);

// Width + height of a box: an overflowing difference counts as the largest
// finite double, the empty box as 0.
double extents_size(const geom::Extents& box);

}  // namespace plandrix::engine::cmd::hatch
