#pragma once

// LAYDEL and LAYMRG with JSON parameters: deleting layers with every object
// on them, and moving the objects of layers onto another layer before
// deleting the emptied layers.

#include <expected>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::layer {

// {names | name: text or [texts]}: answers {deleted, erased, message}.
std::expected<nlohmann::json, CommandError> laydel_run(Session& session, const nlohmann::json& params);
// {from: text or [texts], to: text}: answers {merged, into, moved, message}.
std::expected<nlohmann::json, CommandError> laymrg_run(Session& session, const nlohmann::json& params);

// The rows of the two commands.
CommandList commands();

}  // namespace plandrix::engine::cmd::layer
