// Seam: the loss census of saved files is not built yet; until it is, no
// losses are reported. Replace this file with the census.

#include "engine/cmd/file/loss_census.hpp"

namespace plandrix::engine::cmd::file {

void report_losses_for_path(Session&, nlohmann::json&, const doc::Document&, std::string_view) {}

}  // namespace plandrix::engine::cmd::file
