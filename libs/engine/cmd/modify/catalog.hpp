#pragma once

// The modify family's rows of the command registry.

#include "engine/registry.hpp"

namespace plandrix::engine::cmd::modify {

// A row that needs a drawing, records one undo step under its label, never
// runs transparently and sits in the menu under "Modify" and its label.
CommandSpec modify_row(std::string name, std::string label, std::vector<std::string> aliases, std::string params_doc,
                       CommandRun run, CommandFactory factory = nullptr);

// The modify rows in catalog order, newly built on each call.
CommandList commands();

}  // namespace plandrix::engine::cmd::modify
