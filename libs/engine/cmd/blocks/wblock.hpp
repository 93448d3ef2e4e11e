#pragma once

// Writing a block, picked objects or the whole drawing as a new drawing file:
// the builder shared by WBLOCK and the prompts of -WBLOCK.

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/cmd/file/census.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::blocks {

struct WblockSource {
    struct WholeDrawing {};
    struct Block {
        std::string name;
    };
    struct Objects {
        std::vector<doc::Handle> handles;
        doc::Vec2 base;
    };
    std::variant<WholeDrawing, Block, Objects> value;
};

// Builds the new drawing and writes it to `path`; answers what a DWG or DWT
// file could not hold. `command` names the command in parameter errors.
std::expected<file::LossCensus, CommandError> wblock_drawing(Session& session, std::string_view command,
                                                             const std::string& path, const WblockSource& source);

}  // namespace plandrix::engine::cmd::blocks
