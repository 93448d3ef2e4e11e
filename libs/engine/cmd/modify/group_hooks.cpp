#include "engine/cmd/modify/group_hooks.hpp"

#include <algorithm>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::groups {

std::expected<void, CommandError> ungroup_groups(Session& session, const std::vector<std::size_t>& positions) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const std::vector<doc::ObjectGroup>& groups = entry->model->groups;
    std::vector<std::string> names;
    std::vector<bool> drop(groups.size(), false);
    for (const std::size_t p : positions) {
        if (p >= groups.size()) continue;
        names.push_back(groups[p].name);
        drop[p] = true;
    }
    if (!names.empty()) {
        std::vector<doc::ObjectGroup>& list = doc::make_mut(entry->model).groups;
        std::size_t i = 0;
        std::erase_if(list, [&](const doc::ObjectGroup&) { return drop[i++]; });
    }
    for (const std::string& name : names) session.history("Group " + name + " ungrouped.");
    return {};
}

StepResult ungroup_start(Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return StepOutcome::Continue;
    const std::vector<doc::Handle> selection = entry->selection;
    if (selection.empty() || !session.settings.pickfirst) return StepOutcome::Continue;
    std::vector<std::size_t> positions;
    const auto& groups = entry->model->groups;
    for (const doc::Handle h : selection) {
        for (std::size_t p = 0; p < groups.size(); ++p) {
            const auto& members = groups[p].members;
            if (std::find(members.begin(), members.end(), h) != members.end()) positions.push_back(p);
        }
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty()) return StepOutcome::Continue;
    session.set_selection({});
    if (auto done = ungroup_groups(session, positions); !done) return std::unexpected(done.error());
    return StepOutcome::Done;
}

}  // namespace plandrix::engine::cmd::modify::groups
