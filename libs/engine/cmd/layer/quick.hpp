#pragma once

// Quick layer actions through objects: freeze, turn off, lock or unlock the
// layers of the given objects; each first keeps the layer table for LAYERP.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::layer {

// The layers of the objects given by {handles?} (else the selection), found
// in model space or a layout, sorted by bytes, exact repeats removed.
std::expected<std::vector<std::string>, CommandError> target_layers(Session& session, const nlohmann::json& params);

enum class LayerQuickAction : std::uint8_t { Freeze, Off, Lock, Unlock };

// Applies the action to the layers of the given objects, never leaving the
// current layer frozen, and clears the selection: {layers: [names]}.
std::expected<nlohmann::json, CommandError> layer_quick_action(Session& session, const nlohmann::json& params,
                                                               LayerQuickAction action);

// The layfrz, layoff, laylck and layulk rows, then layerp, which puts back
// the layer table they replaced.
CommandList quick_action_commands();

}  // namespace plandrix::engine::cmd::layer
