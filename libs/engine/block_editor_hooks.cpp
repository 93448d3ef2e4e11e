#include "engine/block_editor_hooks.hpp"

namespace plandrix::engine {

std::optional<std::string> not_in_block_editor(const Session& /*session*/, std::string_view /*command*/) {
    return std::nullopt;
}

std::optional<std::string> refedit_working_set_check(Session& /*session*/,
                                                     const doc::Shared<doc::Document>& /*model_before*/,
                                                     std::uint64_t /*identity*/, std::string_view /*command*/) {
    return std::nullopt;
}

}  // namespace plandrix::engine
