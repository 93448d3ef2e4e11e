// The command families compiled into the engine, each adding its row list
// under its slot. A new family adds one line here.

#include "engine/registry.hpp"

namespace plandrix::engine {

void add_builtin_command_families() {}

}  // namespace plandrix::engine
