#pragma once

// Offset geometry: the copy of one object at a distance from it on the side
// of a point. Lines and rays move parallel, circles and arcs change radius,
// light polylines are offset segment by segment and re-joined where the
// neighbouring offset segments meet, ellipses become polylines and splines
// new splines through offset samples. Results lie at z = 0.

#include <optional>
#include <span>
#include <vector>

#include <expected>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify {

// None when the kind cannot be offset or collapses at that distance.
std::optional<doc::EntityKind> offset_geometry(const doc::EntityKind& kind, double distance, doc::Vec2 side);

// Moves every point of a sampled curve by `e` to the left of the direction
// the list runs in (right when negative); a closed list repeats its first
// point at its end.
std::vector<doc::Vec2> offset_points(std::span<const doc::Vec2> points, double e, bool closed);

// Stores the offset copy of `source` beside it (in the space or block that
// holds the source) with its heights and properties; on the current layer
// when asked, and erases the source (unless on a locked layer) when asked.
std::expected<doc::Handle, CommandError> add_offset_object(Session& session, const doc::Entity& source,
                                                           doc::EntityKind geometry, bool on_current_layer,
                                                           bool erase_source);

}  // namespace plandrix::engine::cmd::modify

namespace plandrix::engine::cmd::modify::offset {

// {handle, distance, side, erase?, layer?: "source"|"current"} → {handle}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::offset
