#include "engine/cmd/modify/group_hooks.hpp"

#include "doc/document.hpp"
#include "engine/cmd/group/groups.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::groups {

std::expected<void, CommandError> ungroup_groups(Session& session, const std::vector<std::size_t>& positions) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    for (const std::string& name : cmd::groups::delete_groups(session, positions))
        session.history("Group " + name + " ungrouped.");
    return {};
}

StepResult ungroup_start(Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return StepOutcome::Continue;
    const std::vector<doc::Handle> selection = entry->selection;
    if (selection.empty() || !session.settings.pickfirst) return StepOutcome::Continue;
    const std::vector<std::size_t> positions = cmd::groups::groups_holding(*entry->model, selection);
    if (positions.empty()) return StepOutcome::Continue;
    session.set_selection({});
    if (auto done = ungroup_groups(session, positions); !done) return std::unexpected(done.error());
    return StepOutcome::Done;
}

}  // namespace plandrix::engine::cmd::modify::groups
