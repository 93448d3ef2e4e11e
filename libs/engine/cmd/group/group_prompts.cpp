#include "engine/cmd/group/group_prompts.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/group/groups.hpp"
#include "engine/cmd/modify/group_hooks.hpp"
#include "engine/name_pattern.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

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

// The position of a group remembered by name; "no group named ..." for the
// command when it has gone in between.
std::expected<std::size_t, CommandError> remembered_group(const Session& session, std::string_view command,
                                                          const std::string& name) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const auto position = find_group_index(*entry->model, name);
    if (!position)
        return std::unexpected(CommandError::invalid_params(std::string(command),
                                                            fmt::format("no group named \"{}\"", name)));
    return *position;
}

// Creates a selectable group of the handles: its stored name and the number
// of members it got; on failure the error's text is written and none
// answered.
std::optional<std::pair<std::string, std::size_t>> create_reported(Session& session,
                                                                   const std::optional<std::string>& name,
                                                                   std::string_view description,
                                                                   const std::vector<doc::Handle>& handles) {
    auto created = create_group(session, name, description, handles, true);
    if (!created) {
        session.history(created.error().message());
        return std::nullopt;
    }
    const doc::Document& d = *session.current_document()->model;
    const auto position = find_group_index(d, *created);
    return std::pair{*created, position ? d.groups[*position].members.size() : 0};
}

// Whether a typed name may name a new group; writes why not.
bool new_group_name_usable(Session& session, const std::string& name) {
    const DocumentEntry* entry = session.current_document();
    if (!is_valid_group_name(name)) {
        session.history(fmt::format("\"{}\" is not a valid group name.", name));
        return false;
    }
    if (entry != nullptr && find_group_index(*entry->model, name)) {
        session.history(fmt::format("A group named \"{}\" already exists.", name));
        return false;
    }
    return true;
}

// The new-name prompt of GROUPEDIT and -GROUP: "?" lists, Enter ends, a
// text renames the remembered group (asked again when the rename fails).
StepResult rename_step(Session& session, const Input& input, std::string_view command, const std::string& name) {
    if (is_enter(input)) return StepOutcome::Done;
    if (is_keyword(input, "?")) {
        group_list_lines(session);
        return StepOutcome::Continue;
    }
    const std::string* t = free_text(input);
    if (t == nullptr) return StepOutcome::Continue;
    auto position = remembered_group(session, command, name);
    if (!position) return std::unexpected(position.error());
    if (auto renamed = rename_group(session, *position, *t); !renamed) {
        session.history(renamed.error().message());
        return StepOutcome::Continue;
    }
    session.history(fmt::format("Group {} renamed to {}.", name, text::trim(*t)));
    return StepOutcome::Done;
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
    const auto created = create_reported(session, group_name, description, handles);
    if (!created) return StepOutcome::Done;
    const auto& [stored, count] = *created;
    session.history(stored.starts_with("*") ? fmt::format("Unnamed group {} created with {} object(s).", stored, count)
                                            : fmt::format("Group \"{}\" created with {} object(s).", stored, count));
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
            if (new_group_name_usable(session, name)) {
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
    const auto remembered = [&] { return remembered_group(session, "groupedit", group_name); };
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
    case Step::NewName: return rename_step(session, input, "groupedit", group_name);
    }
    return StepOutcome::Continue;
}

// --- -GROUP ------------------------------------------------------------------

namespace {

constexpr std::string_view kGroupOptions = "-group";

// A whole number typed at a position prompt: a distance that is finite, not
// negative and without a fraction.
std::optional<std::uint64_t> typed_whole_number(const Input& input) {
    const std::string* t = free_text(input);
    if (t == nullptr) return std::nullopt;
    const std::optional<double> d = units::parse_distance(*t);
    if (!d || !(*d >= 0.0) || *d >= 9.0e15 || *d != std::floor(*d)) return std::nullopt;
    return static_cast<std::uint64_t>(*d);
}

}  // namespace

std::size_t GroupOptionsCommand::member_count(const Session& session) const {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || !group_name) return 0;
    const auto position = find_group_index(*entry->model, *group_name);
    return position ? entry->model->groups[*position].members.size() : 0;
}

Prompt GroupOptionsCommand::prompt(const Session& session) const {
    const auto last = [&] { return std::max<std::size_t>(member_count(session), 1) - 1; };
    switch (stage) {
    case Step::Option: {
        Prompt p("Enter a group option", PromptAccept{.enter = true});
        p.keywords = {"?", "Order", "Add", "Remove", "Explode", "REName", "Selectable", "Create"};
        p.default_value = "Create";
        return p;
    }
    case Step::List: return text_prompt("Enter group name(s) to list", {}).with_default("*");
    case Step::GroupName:
        return text_prompt(option == Option::Rename ? "Enter old group name" : "Enter a group name", {"?"});
    case Step::Description: return text_prompt("Enter a group description", {});
    case Step::SelectObjects:
        return selection.prompt(option == Option::Add      ? "Select objects to add to the group"
                                : option == Option::Remove ? "Select objects to remove from the group"
                                                           : "Select objects");
    case Step::NewName: return text_prompt("Enter new group name", {"?"});
    case Step::Selectable: {
        const DocumentEntry* entry = session.current_document();
        const auto position = entry != nullptr && group_name ? find_group_index(*entry->model, *group_name)
                                                             : std::nullopt;
        const bool selectable = !position || entry->model->groups[*position].selectable;
        const std::string shown = group_name.value_or("");
        Prompt p(selectable ? fmt::format("Group {} is selectable. Make it unselectable?", shown)
                            : fmt::format("Group {} is not selectable. Make it selectable?", shown),
                 PromptAccept{.enter = true});
        p.keywords = {"Yes", "No"};
        p.default_value = "Y";
        return p;
    }
    case Step::FirstPosition:
        return Prompt(fmt::format("Enter the position of the first object to move (0-{})", last()),
                      PromptAccept{.number = true, .enter = true});
    case Step::DestinationPosition:
        return Prompt(fmt::format("Enter the position to move it to (0-{})", last()),
                      PromptAccept{.number = true, .enter = true});
    case Step::Count:
        return Prompt("Number of objects to move", PromptAccept{.number = true, .enter = true}).with_default("1");
    }
    return Prompt{};
}

StepResult GroupOptionsCommand::apply_to_selection(Session& session, const std::vector<doc::Handle>& handles) {
    session.set_selection({});
    if (option == Option::Create) {
        if (const auto created = create_reported(session, group_name, description, handles))
            session.history(fmt::format("Group {} created with {} object(s).", created->first, created->second));
        return StepOutcome::Done;
    }
    auto position = remembered_group(session, kGroupOptions, group_name.value_or(""));
    if (!position) return std::unexpected(position.error());
    if (option == Option::Add) {
        auto added = add_group_members(session, *position, handles);
        session.history(added ? fmt::format("{} object(s) added.", *added) : added.error().message());
        return StepOutcome::Done;
    }
    auto removed = remove_group_members(session, *position, handles);
    session.history(!removed         ? removed.error().message()
                    : removed->second ? std::string("The group has no objects left and was deleted.")
                                      : fmt::format("{} object(s) removed.", removed->first));
    return StepOutcome::Done;
}

StepResult GroupOptionsCommand::step(Session& session, const Input& input) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const auto remembered = [&] { return remembered_group(session, kGroupOptions, group_name.value_or("")); };
    switch (stage) {
    case Step::Option: {
        if (is_enter(input)) {
            option = Option::Create;
            stage = Step::GroupName;
            return StepOutcome::Continue;
        }
        const auto* k = std::get_if<Input::Keyword>(&input.value);
        if (k != nullptr && k->text == "?") {
            stage = Step::List;
            return StepOutcome::Continue;
        }
        constexpr std::pair<std::string_view, Option> kOptions[] = {
            {"Order", Option::Order},     {"Add", Option::Add},       {"Remove", Option::Remove},
            {"Explode", Option::Explode}, {"REName", Option::Rename}, {"Selectable", Option::Selectable},
            {"Create", Option::Create}};
        for (const auto& [keyword, chosen] : kOptions)
            if (is_keyword(input, keyword)) {
                option = chosen;
                stage = Step::GroupName;
                return StepOutcome::Continue;
            }
        session.history("Invalid option keyword.");
        return StepOutcome::Continue;
    }
    case Step::List: {
        const std::string* t = free_text(input);
        std::vector<std::string> patterns = split_name_list(t != nullptr ? *t : "*");
        if (patterns.empty()) patterns.emplace_back("*");
        const doc::Document& d = *entry->model;
        bool any = false;
        for (const doc::ObjectGroup& g : d.groups)
            if (std::any_of(patterns.begin(), patterns.end(),
                            [&](const std::string& p) { return wildcard_match(p, g.name); })) {
                session.history(group_list_line(d, g));
                any = true;
            }
        if (!any) session.history("No matching groups found.");
        return StepOutcome::Done;
    }
    case Step::GroupName: {
        if (is_keyword(input, "?")) {
            group_list_lines(session);
            return StepOutcome::Continue;
        }
        const std::string* t = free_text(input);
        const std::string typed = t != nullptr ? std::string(text::trim(*t)) : std::string();
        if (option == Option::Create) {
            if (is_enter(input) || typed == "*" || (t != nullptr && typed.empty())) {
                group_name.reset();
                stage = Step::Description;
            } else if (t != nullptr && new_group_name_usable(session, typed)) {
                group_name = typed;
                stage = Step::Description;
            }
            return StepOutcome::Continue;
        }
        if (is_enter(input)) return StepOutcome::Done;
        if (t == nullptr) return StepOutcome::Continue;
        const auto position = find_group_index(*entry->model, typed);
        if (!position) {
            session.history(fmt::format("No group named \"{}\".", typed));
            return StepOutcome::Continue;
        }
        group_name = entry->model->groups[*position].name;
        switch (option) {
        case Option::Order: stage = Step::FirstPosition; break;
        case Option::Explode:
            ungroup_now(session, {*position});
            return StepOutcome::Done;
        case Option::Rename: stage = Step::NewName; break;
        case Option::Selectable: stage = Step::Selectable; break;
        case Option::Add:
        case Option::Remove:
        case Option::Create:
            selection = SelectObjects{};
            stage = Step::SelectObjects;
            break;
        }
        return StepOutcome::Continue;
    }
    case Step::Description: {
        const std::string* t = free_text(input);
        description = t != nullptr ? std::string(text::trim(*t)) : std::string();
        selection = SelectObjects::make(session);
        stage = Step::SelectObjects;
        if (selection.complete && !selection.selection_set.empty())
            return apply_to_selection(session, selection.selection_set);
        return StepOutcome::Continue;
    }
    case Step::SelectObjects: {
        const SelectOutcome outcome = selection.step(session, input);
        if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
        if (const auto* chosen = std::get_if<SelectOutcome::Selected>(&outcome.value))
            return apply_to_selection(session, chosen->handles);
        return StepOutcome::Continue;
    }
    case Step::NewName: return rename_step(session, input, kGroupOptions, group_name.value_or(""));
    case Step::Selectable: {
        const bool yes = std::holds_alternative<Input::Enter>(input.value) || is_keyword(input, "Yes");
        if (!yes && !is_keyword(input, "No")) return StepOutcome::Continue;
        auto position = remembered();
        if (!position) return std::unexpected(position.error());
        if (yes) {
            doc::ObjectGroup& g = doc::make_mut(session.current_document()->model).groups[*position];
            g.selectable = !g.selectable;
        }
        return StepOutcome::Done;
    }
    case Step::FirstPosition:
    case Step::DestinationPosition:
    case Step::Count: {
        if (is_enter(input) && stage != Step::Count) return StepOutcome::Done;
        auto position = remembered();
        if (!position) return std::unexpected(position.error());
        const std::uint64_t n = entry->model->groups[*position].members.size();
        if (stage == Step::Count) {
            const std::uint64_t rest = n > first_position ? n - first_position : 0;
            const std::optional<std::uint64_t> count =
                is_enter(input) ? std::optional<std::uint64_t>(1) : typed_whole_number(input);
            if (!count || *count < 1 || *count > rest) {
                session.history(fmt::format("Requires a whole number between 1 and {}.", rest));
                return StepOutcome::Continue;
            }
            auto moved = reorder_group_members(session, *position, first_position, destination_position, *count);
            session.history(moved ? std::string("Group reordered.") : moved.error().message());
            return StepOutcome::Done;
        }
        const std::optional<std::uint64_t> value = typed_whole_number(input);
        if (!value || *value >= n) {
            session.history(
                fmt::format("Requires a whole number between 0 and {}.", std::max<std::uint64_t>(n, 1) - 1));
            return StepOutcome::Continue;
        }
        if (stage == Step::FirstPosition) {
            first_position = *value;
            stage = Step::DestinationPosition;
        } else {
            destination_position = *value;
            stage = Step::Count;
        }
        return StepOutcome::Continue;
    }
    }
    return StepOutcome::Continue;
}

}  // namespace plandrix::engine::cmd::groups
