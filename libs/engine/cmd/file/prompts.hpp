#pragma once

// The one-question forms of AUDIT, RECOVER and SCRIPT typed at the command
// line: each asks for the single answer its command needs and runs the
// command's JSON form with it.

#include <expected>
#include <memory>

#include "engine/command_error.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::file {

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> audit_prompt_factory(Session& session);
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> recover_prompt_factory(Session& session);
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> script_prompt_factory(Session& session);

}  // namespace plandrix::engine::cmd::file
