#pragma once

// Attaching a raster image to the drawing (IMAGEATTACH's run over JSON
// parameters {path, at, ...}); ATTACH hands image files to it.

#include <expected>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::draw {

std::expected<nlohmann::json, CommandError> image_attach_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::draw
