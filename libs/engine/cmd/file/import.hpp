#pragma once

// IMPORT: the whole model space of another drawing (a file or base64 data)
// copied into the space the user works in, optionally scaled about the
// origin and moved; its layers, styles and block definitions join first so
// that the copies find what they name. The copies become the selection.

#include <expected>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::exchange {

// The run function of the IMPORT entry. Every failure leaves the drawing
// and the selection as they were.
std::expected<nlohmann::json, CommandError> import_drawing(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::exchange
