// Seam: the block-writing builder belongs to the block commands, which are
// not built yet; until they are, writing answers that it is not available.
// Replace this file with the builder.

#include "engine/cmd/blocks/wblock.hpp"

namespace plandrix::engine::cmd::blocks {

std::expected<file::LossCensus, CommandError> wblock_drawing(Session&, std::string_view command, const std::string&,
                                                             const WblockSource&) {
    return std::unexpected(
        CommandError::invalid_params(std::string(command), "writing drawing files from blocks is not available yet"));
}

}  // namespace plandrix::engine::cmd::blocks
