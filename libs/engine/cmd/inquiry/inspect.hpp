#pragma once

// drawing.inspect: a summary of the open drawing for the programs that
// drive the system.

#include <expected>

#include <nlohmann/json.hpp>

#include "doc/tables.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

namespace inquiry {

// {color, frozen, linetype, locked, name, on}
nlohmann::json layer_summary(const doc::Layer& layer);

// The run of `drawing.inspect` ({entities?: bool, limit?: n}).
std::expected<nlohmann::json, CommandError> run_drawing_inspect(Session& session, const nlohmann::json& params);

}  // namespace inquiry
}  // namespace plandrix::engine
