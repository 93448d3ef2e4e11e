// The command families compiled into the engine, each adding its row list
// under its slot. A new family adds one line here.

#include "engine/cmd/audit/audit.hpp"
#include "engine/cmd/compare/compare.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/draworder/draworder.hpp"
#include "engine/cmd/edit/catalog.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/group/groups.hpp"
#include "engine/cmd/hatch/create.hpp"
#include "engine/cmd/inquiry/query.hpp"
#include "engine/cmd/layer/merge.hpp"
#include "engine/cmd/modify/catalog.hpp"
#include "engine/cmd/modify/centermark.hpp"
#include "engine/cmd/modify/textedit.hpp"
#include "engine/cmd/rename/rename.hpp"
#include "engine/cmd/settings/status_toggles.hpp"
#include "engine/cmd/tolerance/tolerance.hpp"
#include "engine/cmd/view/view_commands.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {

void add_builtin_command_families() {
    add_command_family(CommandFamily::Edit, &cmd::edit::commands);
    add_command_family(CommandFamily::File, &cmd::file::commands);
    add_command_family(CommandFamily::OwnFile, &cmd::audit::commands);
    add_command_family(CommandFamily::View, &cmd::view::commands);
    add_command_family(CommandFamily::Draw, &draw::commands);
    add_command_family(CommandFamily::Draw, &cmd::modify::centermark::commands);
    add_command_family(CommandFamily::Dimension, &cmd::tolerance::commands);
    add_command_family(CommandFamily::OwnHatch, &cmd::hatch::commands);
    add_command_family(CommandFamily::OwnInquiry, &inquiry::commands);
    add_command_family(CommandFamily::Modify, &cmd::modify::commands);
    add_command_family(CommandFamily::DrawOrder, &cmd::draworder::commands);
    add_command_family(CommandFamily::ModifySecond, &cmd::modify::textedit::commands);
    add_command_family(CommandFamily::Group, &cmd::groups::commands);
    add_command_family(CommandFamily::Compare, &cmd::compare::commands);
    add_command_family(CommandFamily::Layer, &cmd::layer::commands);
    add_command_family(CommandFamily::Exchange, &cmd::exchange::commands);
    add_command_family(CommandFamily::Properties, &cmd::rename::commands);
    add_command_family(CommandFamily::Drafting, &cmd::settings::status_toggle_commands);
}

}  // namespace plandrix::engine
