#include "engine/cmd/group/group_prompts.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/group/groups.hpp"
#include "engine/cmd/modify/group_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::groups {

namespace {

namespace text = doc::text;

bool is_enter(const Input& input) {
    const std::string* typed = input.typed_text();
    return std::holds_alternative<Input::Enter>(input.value) || (typed != nullptr && typed->empty());
}

bool is_keyword(const Input& input, std::string_view keyword) {
    const auto* k = std::get_if<Input::Keyword>(&input.value);
    return k != nullptr && text::iequals(k->text, keyword);
}

// Free text typed at the prompt (not a keyword, not empty).
const std::string* free_text(const Input& input) {
    const auto* t = std::get_if<Input::Text>(&input.value);
    return t != nullptr && !t->text.empty() ? &t->text : nullptr;
}

Prompt text_prompt(std::string message, std::vector<std::string> keywords) {
    Prompt p(std::move(message), PromptAccept{.text = true, .enter = true});
    p.keywords = std::move(keywords);
    return p;
}

Prompt selection_prompt(const SelectObjects& machine, std::string_view message, std::vector<std::string> keywords) {
    Prompt p = machine.prompt(message);
    if (!machine.remove_mode) p.keywords = std::move(keywords);
    return p;
}

// The group of a pick at a "Select group" prompt: the first group, in list
// order, holding the first picked handle that is a member of any group. The
// selection is cleared; a pick of no group's member is reported.
std::optional<std::string> picked_group(Session& session, const Input::Handles& picked) {
    std::optional<std::string> found;
    const doc::Document& d = *session.current_document()->model;
    for (doc::Handle h : picked.handles) {
        for (const doc::ObjectGroup& g : d.groups)
            if (std::find(g.members.begin(), g.members.end(), h) != g.members.end()) {
                found = g.name;
                break;
            }
        if (found) break;
    }
    session.set_selection({});
    if (!found) session.history(picked.handles.empty() ? "0 found" : "The object is not a member of any group.");
    return found;
}

// Ungroups and writes a line per group; the drawing is open at these prompts.
void ungroup_now(Session& session, const std::vector<std::size_t>& positions) {
    (void)modify::groups::ungroup_groups(session, positions);
}

}  // namespace

// --- GROUP -------------------------------------------------------------------

StepResult GroupCommand::start(Session& session) {
    selection = SelectObjects::make(session);
    if (selection.complete && !selection.selection_set.empty()) return create(session, selection.selection_set, false);
    return StepOutcome::Continue;
}

Prompt GroupCommand::prompt(const Session&) const {
    switch (mode) {
    case Mode::Name: return text_prompt("Enter a group name", {"?"});
    case Mode::Description: return text_prompt("Enter group description", {});
    case Mode::Select: break;
    }
    return selection_prompt(selection, "Select objects", {"Name", "Description"});
}

StepResult GroupCommand::create(Session& session, const std::vector<doc::Handle>& handles, bool clear_selection) {
    if (clear_selection) session.set_selection({});
    auto created = create_group(session, group_name, description, handles, true);
    if (!created) {
        session.history(created.error().message());
        return StepOutcome::Done;
    }
    const doc::Document& d = *session.current_document()->model;
    const auto position = find_group_index(d, *created);
    const std::size_t count = position ? d.groups[*position].members.size() : 0;
    session.history(created->starts_with("*")
                        ? fmt::format("Unnamed group {} created with {} object(s).", *created, count)
                        : fmt::format("Group \"{}\" created with {} object(s).", *created, count));
    return StepOutcome::Done;
}

StepResult GroupCommand::step(Session& session, const Input& input) {
    if (mode == Mode::Name) {
        if (is_keyword(input, "?")) {
            group_list_lines(session);
        } else if (is_enter(input)) {
            mode = Mode::Select;
        } else if (const std::string* t = free_text(input)) {
            const std::string name(text::trim(*t));
            const DocumentEntry* entry = session.current_document();
            if (!is_valid_group_name(name))
                session.history(fmt::format("\"{}\" is not a valid group name.", name));
            else if (entry != nullptr && find_group_index(*entry->model, name))
                session.history(fmt::format("A group named \"{}\" already exists.", name));
            else {
                group_name = name;
                mode = Mode::Select;
            }
        }
        return StepOutcome::Continue;
    }
    if (mode == Mode::Description) {
        const std::string* t = free_text(input);
        if (t != nullptr || is_enter(input)) {
            description = t != nullptr ? std::string(text::trim(*t)) : std::string();
            mode = Mode::Select;
        }
        return StepOutcome::Continue;
    }
    if (!selection.remove_mode && is_keyword(input, "Name")) {
        mode = Mode::Name;
        return StepOutcome::Continue;
    }
    if (!selection.remove_mode && is_keyword(input, "Description")) {
        mode = Mode::Description;
        return StepOutcome::Continue;
    }
    const SelectOutcome outcome = selection.step(session, input);
    if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
    if (const auto* chosen = std::get_if<SelectOutcome::Selected>(&outcome.value))
        return create(session, chosen->handles, true);
    return StepOutcome::Continue;
}

// --- UNGROUP -----------------------------------------------------------------

StepResult UngroupCommand::start(Session& session) { return modify::groups::ungroup_start(session); }

Prompt UngroupCommand::prompt(const Session&) const {
    if (by_name) return text_prompt("Enter a group name", {"?"});
    Prompt p("Select group", PromptAccept{.select = true, .enter = true});
    p.keywords = {"Name"};
    return p;
}

StepResult UngroupCommand::step(Session& session, const Input& input) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (is_enter(input)) return StepOutcome::Done;
    if (by_name) {
        if (is_keyword(input, "?")) {
            group_list_lines(session);
        } else if (const std::string* t = free_text(input)) {
            const std::string name(text::trim(*t));
            if (const auto position = find_group_index(*entry->model, name)) {
                ungroup_now(session, {*position});
                return StepOutcome::Done;
            }
            session.history(fmt::format("No group named \"{}\".", name));
        }
        return StepOutcome::Continue;
    }
    if (is_keyword(input, "Name")) {
        by_name = true;
        return StepOutcome::Continue;
    }
    const auto* picked = std::get_if<Input::Handles>(&input.value);
    if (picked == nullptr) return StepOutcome::Continue;
    const std::optional<std::string> group = picked_group(session, *picked);
    if (!group) return StepOutcome::Continue;
    ungroup_now(session, {*find_group_index(*session.current_document()->model, *group)});
    return StepOutcome::Done;
}

// --- GROUPEDIT ---------------------------------------------------------------

Prompt GroupEditCommand::prompt(const Session&) const {
    switch (stage) {
    case Step::SelectGroup: {
        Prompt p("Select group", PromptAccept{.select = true, .enter = true});
        p.keywords = {"Name"};
        return p;
    }
    case Step::GroupName: return text_prompt("Enter a group name", {"?"});
    case Step::Option: {
        Prompt p("Enter an option", PromptAccept{.enter = true});
        p.keywords = {"Add objects", "Remove objects", "REName"};
        return p;
    }
    case Step::AddObjects: return selection.prompt("Select objects to add to the group");
    case Step::RemoveObjects: {
        Prompt p = selection.prompt("Select objects to remove from the group");
        if (selection.remove_mode) p.message = "Select objects to remove from the group";
        return p;
    }
    case Step::NewName: {
        Prompt p = text_prompt("Enter a new name for the group", {"?"});
        p.default_value = group_name;
        return p;
    }
    }
    return Prompt{};
}

StepResult GroupEditCommand::step(Session& session, const Input& input) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const auto remembered = [&]() -> std::expected<std::size_t, CommandError> {
        const auto position = find_group_index(*session.current_document()->model, group_name);
        if (!position)
            return std::unexpected(CommandError::invalid_params(
                "groupedit", fmt::format("no group named \"{}\"", group_name)));
        return *position;
    };
    switch (stage) {
    case Step::SelectGroup: {
        if (is_enter(input)) return StepOutcome::Done;
        if (is_keyword(input, "Name")) {
            stage = Step::GroupName;
            return StepOutcome::Continue;
        }
        const auto* picked = std::get_if<Input::Handles>(&input.value);
        if (picked == nullptr) return StepOutcome::Continue;
        if (const std::optional<std::string> group = picked_group(session, *picked)) {
            group_name = *group;
            stage = Step::Option;
        }
        return StepOutcome::Continue;
    }
    case Step::GroupName: {
        if (is_enter(input)) return StepOutcome::Done;
        if (is_keyword(input, "?")) {
            group_list_lines(session);
        } else if (const std::string* t = free_text(input)) {
            const std::string name(text::trim(*t));
            if (const auto position = find_group_index(*entry->model, name)) {
                group_name = entry->model->groups[*position].name;
                stage = Step::Option;
            } else {
                session.history(fmt::format("No group named \"{}\".", name));
            }
        }
        return StepOutcome::Continue;
    }
    case Step::Option: {
        if (is_enter(input)) return StepOutcome::Done;
        if (is_keyword(input, "Add objects")) {
            stage = Step::AddObjects;
            selection = SelectObjects{};
        } else if (is_keyword(input, "Remove objects")) {
            stage = Step::RemoveObjects;
            selection = SelectObjects{};
        } else if (is_keyword(input, "REName")) {
            stage = Step::NewName;
        } else {
            session.history("Invalid option.");
        }
        return StepOutcome::Continue;
    }
    case Step::AddObjects:
    case Step::RemoveObjects: {
        const SelectOutcome outcome = selection.step(session, input);
        if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
        const auto* chosen = std::get_if<SelectOutcome::Selected>(&outcome.value);
        if (chosen == nullptr) return StepOutcome::Continue;
        session.set_selection({});
        auto position = remembered();
        if (!position) return std::unexpected(position.error());
        if (stage == Step::AddObjects) {
            auto added = add_group_members(session, *position, chosen->handles);
            if (!added) return std::unexpected(added.error());
            session.history(fmt::format("{} object(s) added to group {}.", *added, group_name));
        } else {
            auto removed = remove_group_members(session, *position, chosen->handles);
            if (!removed) return std::unexpected(removed.error());
            session.history(removed->second
                                ? fmt::format("Group {} has no objects left and was deleted.", group_name)
                                : fmt::format("{} object(s) removed from group {}.", removed->first, group_name));
        }
        return StepOutcome::Done;
    }
    case Step::NewName: {
        if (is_enter(input)) return StepOutcome::Done;
        if (is_keyword(input, "?")) {
            group_list_lines(session);
            return StepOutcome::Continue;
        }
        const std::string* t = free_text(input);
        if (t == nullptr) return StepOutcome::Continue;
        auto position = remembered();
        if (!position) return std::unexpected(position.error());
        if (auto renamed = rename_group(session, *position, *t); !renamed) {
            session.history(renamed.error().message());
            return StepOutcome::Continue;
        }
        session.history(fmt::format("Group {} renamed to {}.", group_name, text::trim(*t)));
        return StepOutcome::Done;
    }
    }
    return StepOutcome::Continue;
}

}  // namespace plandrix::engine::cmd::groups
