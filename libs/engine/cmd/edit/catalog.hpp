#pragma once

// The Edit commands in the registry: undo and redo, the clipboard commands
// and the selection commands, fifteen rows in a fixed order.

#include "engine/registry.hpp"

namespace plandrix::engine::cmd::edit {

CommandList commands();

}  // namespace plandrix::engine::cmd::edit
