// The command families compiled into the engine, each adding its row list
// under its slot. A new family adds one line here.

#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/hatch/create.hpp"
#include "engine/cmd/inquiry/query.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {

void add_builtin_command_families() {
    add_command_family(CommandFamily::File, &cmd::file::commands);
    add_command_family(CommandFamily::Draw, &draw::commands);
    add_command_family(CommandFamily::OwnHatch, &cmd::hatch::commands);
    add_command_family(CommandFamily::OwnInquiry, &inquiry::commands);
}

}  // namespace plandrix::engine
