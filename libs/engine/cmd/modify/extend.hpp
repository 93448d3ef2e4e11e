#pragma once

// Extending one object to boundary edges: the end nearer the pick grows
// along the object until it meets the nearest boundary ahead of it.

#include <expected>
#include <optional>
#include <span>

#include "doc/entity.hpp"
#include "engine/cmd/modify/trim.hpp"

namespace plandrix::engine::cmd::modify {

// Lengthens the end of the object nearer the pick; the handle, properties and
// drawing place stay.
std::expected<void, CommandError> extend_object(Session& session, doc::Handle handle, doc::Vec2 pick,
                                                const EdgeSet& edges);

// The new geometry of one extended object (lines, arcs, open light
// polylines), or the refusal.
std::expected<doc::EntityKind, CommandError> extended_geometry(const doc::EntityKind& kind,
                                                               std::span<const geom::Segment> bounds,
                                                               doc::Vec2 pick);

// An open spline lengthened straight along its end tangent, at the end
// nearer the pick (the end on a tie), up to the nearest boundary ahead.
std::expected<geom::Spline, CommandError> extend_spline(const geom::Spline& spline,
                                                       std::span<const geom::Segment> bounds, doc::Vec2 pick);

// The nearest boundary point strictly ahead of a straight end `end` going on
// along the unit direction `u`.
std::optional<doc::Vec2> nearest_hit_ahead(doc::Vec2 end, doc::Vec2 u, std::span<const geom::Segment> bounds);

}  // namespace plandrix::engine::cmd::modify
