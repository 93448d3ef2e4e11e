#pragma once

// Vertex edits of a light polyline that PEDIT drives: breaking it between
// two vertices, straightening the stretch between two vertices, and reading
// per-vertex tangent directions.

#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::pedit {

// Breaks the polyline (the caller's copy of the object's geometry) between
// the two vertices; the first remaining piece keeps the handle, further
// pieces become new polylines in the same space. Answers the handle first,
// then the new handles.
std::expected<std::vector<doc::Handle>, CommandError> pedit_vertex_edit(Session& session, doc::Handle handle,
                                                                        const doc::LwPolyline& polyline,
                                                                        std::size_t index, std::size_t index2);

// Removes the vertices between the two indices and makes the segment that
// leaves the lower one straight.
std::expected<void, CommandError> pedit_vertex_straighten(std::vector<geom::PolyVertex>& vertices,
                                                          std::size_t index, std::size_t index2);

// The `tangents` parameter: one optional unit direction per vertex.
std::expected<std::vector<std::optional<doc::Vec2>>, CommandError> pedit_tangents(const nlohmann::json& params,
                                                                                  std::size_t count);

}  // namespace plandrix::engine::cmd::modify::pedit
