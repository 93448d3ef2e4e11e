#pragma once

// What the session needs of the block editor and of in-place reference
// editing. The block commands provide these; until they are part of the
// engine the block editor never opens and no reference edit is open, and the
// checks answer so.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/cow.hpp"
#include "doc/document.hpp"

namespace plandrix::engine {

class Session;

// A document's block-editor state while the block editor is open.
struct BlockEditorState {
    // The block being edited.
    std::string block;
};

// None, or the reason why the command may not run while the current
// document has the block editor open.
std::optional<std::string> not_in_block_editor(const Session& session, std::string_view command);

// After a command that may have changed objects outside an open reference
// edit's working set: none, or the message shown when it did (the document
// has then been put back to `model_before`).
std::optional<std::string> refedit_working_set_check(Session& session, const doc::Shared<doc::Document>& model_before,
                                                     std::uint64_t identity, std::string_view command);

}  // namespace plandrix::engine
