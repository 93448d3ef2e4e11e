#pragma once

// A typed line and a multi-line script given to the session as a user would
// type them: the first word starts a command at "Command:", every further
// word answers the prompt, an empty word is Enter.

#include <expected>
#include <string_view>

#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

std::expected<void, CommandError> submit_line(Session& session, std::string_view line);

// Lines end at a line feed (a carriage return before it is dropped); a line
// whose first non-blank character is ";" is skipped and an empty line is
// Enter. The first line that fails ends the script with its error.
std::expected<void, CommandError> run_script(Session& session, std::string_view script);

}  // namespace plandrix::engine
