// Seam: importing another drawing is not built yet; until it is, IMPORT
// answers that it is not available. Replace this file with the command.

#include "engine/cmd/exchange/exchange.hpp"

namespace plandrix::engine::cmd::exchange {

std::expected<nlohmann::json, CommandError> import_drawing(Session&, const nlohmann::json&) {
    return std::unexpected(CommandError::invalid_params("import", "importing drawings is not available in this build"));
}

}  // namespace plandrix::engine::cmd::exchange
