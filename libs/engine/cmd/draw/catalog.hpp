#pragma once

// The draw family's rows of the command registry and the small pieces every
// draw command shares: the one-handle JSON answer and the availability guard.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::draw {

// The draw rows in catalog order, newly built on each call.
CommandList commands();

// {"handle": "<upper-case hex>"}: the answer of a run that created one object.
nlohmann::json handle_json(doc::Handle handle);

// The guard of every draw row: "no drawing open" without a current document.
std::optional<std::string> document_open_guard(const Session& session);

// The name the interactive LIST command answers; its prompts and steps are
// the inquiry commands' own.
inline std::string_view list_command_name() { return "LIST"; }

}  // namespace plandrix::engine::draw
