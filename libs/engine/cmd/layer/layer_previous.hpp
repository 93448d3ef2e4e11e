#pragma once

// The previous layer state: a copy of the whole layer table, kept in the
// drawing's text header variable PLANDRIX_LAYERP by the layer commands that
// change several layers at once, and put back by LAYERP.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::layer {

// The header variable that holds the copy.
inline constexpr std::string_view kLayerPreviousVar = "PLANDRIX_LAYERP";

// Replaces the copy by the current layer table (names, colours, flags and
// every other field; CLAYER and the entities are not part of it).
void save_layer_previous(doc::Document& d);

// The copy kept under the text header variable: none when the variable is
// missing, not a text, or not one array of layer records.
std::optional<std::vector<doc::Layer>> stored_layer_table(const doc::Document& d, std::string_view variable);

// layerp: the whole layer table becomes the copy again; CLAYER and the copy
// stay as they are, so running it twice gives the same table.
std::expected<nlohmann::json, CommandError> layerp_run(Session& session, const nlohmann::json& params);

// The layerp row.
CommandSpec layerp_row();

}  // namespace plandrix::engine::cmd::layer
