// Seam: raster image attachment is not built yet; until it is, attaching
// answers that it is not available. Replace this file with the command.

#include "engine/cmd/draw/image_attach.hpp"

namespace plandrix::engine::cmd::draw {

std::expected<nlohmann::json, CommandError> image_attach_run(Session&, const nlohmann::json&) {
    return std::unexpected(
        CommandError::invalid_params("imageattach", "attaching raster images is not available in this build"));
}

}  // namespace plandrix::engine::cmd::draw
