#pragma once

// Tiled viewports of the Model tab: replacing the configuration on display,
// dividing and joining tiles, named configurations, and the -vports,
// vports.activate and vports.named commands with JSON parameters.

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/views.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::view::vports {

// [x0, y0, x1, y1] as fractions of the Model display.
using TileRect = std::array<double, 4>;

// At most this many tiles are shown.
inline constexpr std::size_t kMaxTiles = 64;

// "Tiled viewports are for the Model tab; use MVIEW in a layout." outside
// model space.
std::expected<void, CommandError> require_model_tab(const Session& session);

// Makes the tiles the configuration on display; the tile at `current`
// (clamped) moves to the front and becomes current.
std::expected<void, CommandError> apply_active_vports(Session& session, std::vector<doc::ViewportTile> tiles,
                                                      std::size_t current);

// The tiles of the named configuration; "*Active" gives the one on display.
std::optional<std::vector<doc::ViewportTile>> vports_config_by_name(const Session& session, std::string_view name);
// The saved configurations' names, "*Active" left out.
std::vector<std::string> current_vports_configs(const Session& session);

bool is_valid_vports_name(std::string_view name);
// Divides a rectangle into 2, 3 or 4 tiles by an arrangement word.
std::optional<std::vector<TileRect>> split_tile_rect(const TileRect& rect, std::size_t count,
                                                     std::string_view arrangement);
// The rectangle of two tiles that share a whole edge.
std::optional<TileRect> join_tile_rects(const TileRect& dominant, const TileRect& other);

// A tile number from 1 to n under `key` (a whole number, or a text of
// digits after an optional "+") as a 0-based index; none when the key is
// absent or null; "`{key}` must be a viewport number from 1 to {n}" for
// -vports otherwise.
std::expected<std::optional<std::size_t>, CommandError> tile_number_param(const nlohmann::json& params,
                                                                          std::string_view key, std::size_t n);
// The name patterns of `names`, or of `name` when `names` is absent: a text
// cut at commas or the texts of an array, trimmed, empty ones dropped, at
// most 1000.
std::vector<std::string> name_list_param(const nlohmann::json& params);

// {tiles: [{index, min, max, center, height, twist, current}]}
std::expected<nlohmann::json, CommandError> vports_result_json(const Session& session);

std::expected<nlohmann::json, CommandError> vports_run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> vports_activate_run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> vports_named_run(Session& session, const nlohmann::json& params);

// The rows -vports, vports.activate and vports.named.
CommandList commands();

}  // namespace plandrix::engine::cmd::view::vports
