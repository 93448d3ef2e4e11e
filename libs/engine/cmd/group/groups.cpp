#include "engine/cmd/group/groups.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/group/group_prompts.hpp"
#include "engine/cmd/rows.hpp"
#include "engine/json_params.hpp"
#include "engine/name_pattern.hpp"
#include "engine/post_command_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::groups {

namespace {

using nlohmann::json;
namespace text = doc::text;

constexpr std::size_t kMaxListLines = 100'000;
constexpr std::size_t kMaxHandlesRead = 1'000'000;
constexpr std::size_t kMaxNamesRead = 100'000;

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

// Live: the handle names an entity of model space or of a layout's paper
// space; block contents are not live.
bool is_live(const doc::Document& d, doc::Handle h) { return d.entity(h) != nullptr; }

// The live handles in their given order, each once.
std::vector<doc::Handle> live_unique(const doc::Document& d, const std::vector<doc::Handle>& handles) {
    std::vector<doc::Handle> out;
    std::unordered_set<doc::Handle> seen;
    for (doc::Handle h : handles)
        if (is_live(d, h) && seen.insert(h).second) out.push_back(h);
    return out;
}

std::string next_unnamed_name(const doc::Document& d) {
    std::unordered_set<std::string> taken;
    for (const doc::ObjectGroup& g : d.groups)
        if (g.name.starts_with("*A")) taken.insert(g.name);
    for (std::size_t n = 1;; ++n) {
        std::string name = fmt::format("*A{}", n);
        if (!taken.contains(name)) return name;
    }
}

std::expected<DocumentEntry*, CommandError> current(Session& session) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    return entry;
}

std::expected<const doc::Document*, CommandError> current_model(Session& session) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    return &*(*entry)->model;
}

}  // namespace

bool is_valid_group_name(std::string_view name) {
    if (text::trim(name).empty() || name.size() > 255 || name.front() == '*') return false;
    constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t len = text::decode_utf8(name, i, c);
        if (len == 0) return false;
        if (c < 32 || (c >= 127 && c <= 159)) return false;
        if (c < 128 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return false;
        i += len;
    }
    return true;
}

std::optional<std::size_t> find_group_index(const doc::Document& document, std::string_view name) {
    const std::string_view wanted = text::trim(name);
    for (std::size_t i = 0; i < document.groups.size(); ++i)
        if (text::iequals(document.groups[i].name, wanted)) return i;
    return std::nullopt;
}

std::expected<std::string, CommandError> create_group(Session& session, std::optional<std::string_view> name,
                                                      std::string_view description,
                                                      const std::vector<doc::Handle>& handles, bool selectable) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const doc::Document& d = *(*entry)->model;
    std::vector<doc::Handle> members = live_unique(d, handles);
    if (members.empty()) return std::unexpected(invalid("group", "no objects to group"));
    if (d.groups.size() >= kMaxGroups) return std::unexpected(invalid("group", "the drawing has too many groups"));
    std::string stored;
    const std::string_view trimmed = name ? text::trim(*name) : std::string_view{};
    if (!trimmed.empty()) {
        if (!is_valid_group_name(trimmed))
            return std::unexpected(invalid("group", fmt::format("\"{}\" is not a valid group name", trimmed)));
        if (find_group_index(d, trimmed))
            return std::unexpected(invalid("group", fmt::format("a group named \"{}\" already exists", trimmed)));
        stored = std::string(trimmed);
    } else {
        stored = next_unnamed_name(d);
    }
    doc::make_mut((*entry)->model)
        .groups.push_back(doc::ObjectGroup{stored, std::string(description), std::move(members), selectable});
    return stored;
}

std::expected<std::size_t, CommandError> add_group_members(Session& session, std::size_t position,
                                                           const std::vector<doc::Handle>& handles) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const doc::Document& d = *(*entry)->model;
    if (position >= d.groups.size()) return std::unexpected(invalid("groupedit", "no such group"));
    const auto& members = d.groups[position].members;
    std::vector<doc::Handle> added;
    for (doc::Handle h : live_unique(d, handles))
        if (std::find(members.begin(), members.end(), h) == members.end()) added.push_back(h);
    if (added.empty()) return 0;
    auto& target = doc::make_mut((*entry)->model).groups[position].members;
    target.insert(target.end(), added.begin(), added.end());
    return added.size();
}

std::expected<std::pair<std::size_t, bool>, CommandError> remove_group_members(
    Session& session, std::size_t position, const std::vector<doc::Handle>& handles) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const doc::Document& d = *(*entry)->model;
    if (position >= d.groups.size()) return std::unexpected(invalid("groupedit", "no such group"));
    const std::unordered_set<doc::Handle> gone(handles.begin(), handles.end());
    const auto& members = d.groups[position].members;
    const auto count = static_cast<std::size_t>(
        std::count_if(members.begin(), members.end(), [&](doc::Handle h) { return gone.contains(h); }));
    if (count == 0) return std::pair<std::size_t, bool>{0, false};
    doc::Document& w = doc::make_mut((*entry)->model);
    auto& kept = w.groups[position].members;
    std::erase_if(kept, [&](doc::Handle h) { return gone.contains(h); });
    const bool deleted = kept.empty();
    if (deleted) w.groups.erase(w.groups.begin() + static_cast<std::ptrdiff_t>(position));
    return std::pair<std::size_t, bool>{count, deleted};
}

std::expected<void, CommandError> rename_group(Session& session, std::size_t position, std::string_view new_name) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const doc::Document& d = *(*entry)->model;
    if (position >= d.groups.size()) return std::unexpected(invalid("groupedit", "no such group"));
    const std::string_view trimmed = text::trim(new_name);
    if (!is_valid_group_name(trimmed))
        return std::unexpected(invalid("groupedit", fmt::format("\"{}\" is not a valid group name", trimmed)));
    if (const auto other = find_group_index(d, trimmed); other && *other != position)
        return std::unexpected(invalid("groupedit", fmt::format("a group named \"{}\" already exists", trimmed)));
    doc::make_mut((*entry)->model).groups[position].name = std::string(trimmed);
    return {};
}

std::vector<std::string> delete_groups(Session& session, const std::vector<std::size_t>& positions) {
    std::vector<std::string> names;
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || positions.empty()) return names;
    const doc::Document& d = *entry->model;
    std::vector<bool> doomed(d.groups.size(), false);
    for (std::size_t p : positions)
        if (p < d.groups.size()) {
            doomed[p] = true;
            names.push_back(d.groups[p].name);
        }
    if (names.empty()) return names;
    auto& list = doc::make_mut(entry->model).groups;
    std::vector<doc::ObjectGroup> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!doomed[i]) kept.push_back(std::move(list[i]));
    list = std::move(kept);
    return names;
}

std::string group_list_line(const doc::Document& document, const doc::ObjectGroup& group) {
    const auto live = static_cast<std::size_t>(std::count_if(group.members.begin(), group.members.end(),
                                                             [&](doc::Handle h) { return is_live(document, h); }));
    const char* selectability = group.selectable ? "selectable" : "not selectable";
    return group.description.empty()
               ? fmt::format("{}: {} object(s), {}", group.name, live, selectability)
               : fmt::format("{}: {}, {} object(s), {}", group.name, group.description, live, selectability);
}

void group_list_lines(Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return;
    const doc::Document& d = *entry->model;
    if (d.groups.empty()) {
        session.history("No groups defined.");
        return;
    }
    const std::size_t lines = std::min(d.groups.size(), kMaxListLines);
    for (std::size_t i = 0; i < lines; ++i) session.history(group_list_line(d, d.groups[i]));
}

std::expected<std::vector<doc::Handle>, CommandError> group_handles_param(const json& params, std::string_view key) {
    std::vector<doc::Handle> out;
    const json* value = param_value(params, key);
    if (value == nullptr || value->is_null()) return out;
    if (!value->is_array())
        return std::unexpected(invalid(
            "groupedit", fmt::format("`{}` must be an array of object handles, got {}", key,
                                     value->dump(-1, ' ', false, json::error_handler_t::replace))));
    const std::size_t n = std::min(value->size(), kMaxHandlesRead);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const json& element = (*value)[i];
        std::optional<std::uint64_t> handle;
        if (element.is_string())
            handle = doc::Handle::parse_hex(element.get_ref<const std::string&>());
        else if (element.is_number_unsigned())
            handle = element.get<std::uint64_t>();
        else if (element.is_number_integer() && element.get<std::int64_t>() >= 0)
            handle = static_cast<std::uint64_t>(element.get<std::int64_t>());
        if (!handle)
            return std::unexpected(
                invalid("groupedit", fmt::format("`{}`: {} is not an object handle", key,
                                                 element.dump(-1, ' ', false, json::error_handler_t::replace))));
        out.push_back(doc::Handle{*handle});
    }
    return out;
}

json group_entries_json(const doc::Document& document) {
    json groups = json::array();
    for (const doc::ObjectGroup& g : document.groups) {
        json members = json::array();
        for (doc::Handle h : g.members)
            if (is_live(document, h)) members.push_back(h.to_hex());
        groups.push_back(json{{"name", g.name},
                              {"description", g.description},
                              {"selectable", g.selectable},
                              {"unnamed", g.name.starts_with("*")},
                              {"members", std::move(members)}});
    }
    return json{{"groups", std::move(groups)}};
}

std::expected<json, CommandError> run_group(Session& session, const json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    const std::optional<std::string_view> name = str_param(params, "name");
    const std::string_view description = str_param(params, "description").value_or("");
    const bool selectable = bool_param(params, "selectable", true);
    auto created = create_group(session, name, description, *handles, selectable);
    if (!created) return std::unexpected(created.error());
    auto model = current_model(session);
    if (!model) return std::unexpected(model.error());
    const auto position = find_group_index(**model, *created);
    const std::size_t members = position ? (*model)->groups[*position].members.size() : 0;
    return json{{"name", *created}, {"members", members}};
}

std::vector<std::size_t> groups_holding(const doc::Document& document, const std::vector<doc::Handle>& handles) {
    const std::unordered_set<doc::Handle> wanted(handles.begin(), handles.end());
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < document.groups.size(); ++i) {
        const auto& members = document.groups[i].members;
        if (std::any_of(members.begin(), members.end(), [&](doc::Handle h) { return wanted.contains(h); }))
            positions.push_back(i);
    }
    return positions;
}

std::expected<json, CommandError> run_ungroup(Session& session, const json& params) {
    auto model = current_model(session);
    if (!model) return std::unexpected(model.error());
    const doc::Document& d = **model;
    std::vector<std::string> names;
    bool by_name = false;
    const json* name = param_value(params, "name");
    if (name != nullptr && name->is_string()) {
        by_name = true;
        names = split_name_list(name->get_ref<const std::string&>());
    } else if (name != nullptr && name->is_array()) {
        by_name = true;
        const std::size_t n = std::min(name->size(), kMaxNamesRead);
        for (std::size_t i = 0; i < n; ++i) {
            if (!(*name)[i].is_string()) return std::unexpected(invalid("ungroup", "`name` must hold group names"));
            names.emplace_back(text::trim((*name)[i].get_ref<const std::string&>()));
        }
    } else if (name != nullptr && !name->is_null()) {
        return std::unexpected(
            invalid("ungroup", fmt::format("`name` must be a group name or an array of names, got {}",
                                           name->dump(-1, ' ', false, json::error_handler_t::replace))));
    }
    std::vector<std::size_t> positions;
    if (by_name) {
        for (const std::string& n : names) {
            const auto position = find_group_index(d, n);
            if (!position) return std::unexpected(invalid("ungroup", fmt::format("no group named \"{}\"", n)));
            positions.push_back(*position);
        }
    } else {
        auto handles = handles_param(session, params);
        if (!handles) return std::unexpected(handles.error());
        positions = groups_holding(d, *handles);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty()) return std::unexpected(invalid("ungroup", "the objects are not in a group"));
    return json{{"ungrouped", delete_groups(session, positions)}};
}

std::expected<json, CommandError> run_groupedit(Session& session, const json& params) {
    auto model = current_model(session);
    if (!model) return std::unexpected(model.error());
    const std::optional<std::string_view> name = str_param(params, "name");
    if (!name) return std::unexpected(invalid("groupedit", "`name` is required"));
    const auto position = find_group_index(**model, *name);
    if (!position) return std::unexpected(invalid("groupedit", fmt::format("no group named \"{}\"", *name)));
    auto add = group_handles_param(params, "add");
    if (!add) return std::unexpected(add.error());
    auto remove = group_handles_param(params, "remove");
    if (!remove) return std::unexpected(remove.error());
    for (doc::Handle h : *add)
        if (!is_live(**model, h))
            return std::unexpected(invalid("groupedit", fmt::format("`add`: no object with handle {}", h.to_hex())));
    const std::optional<std::string_view> rename = str_param(params, "rename");
    if (rename) {
        const std::string_view trimmed = text::trim(*rename);
        const auto other = find_group_index(**model, trimmed);
        if (!is_valid_group_name(trimmed) || (other && *other != *position))
            return std::unexpected(invalid(
                "groupedit",
                fmt::format("\"{}\" is not a valid new group name, or a group of that name exists", trimmed)));
    }
    if (auto added = add_group_members(session, *position, *add); !added) return std::unexpected(added.error());
    auto removed = remove_group_members(session, *position, *remove);
    if (!removed) return std::unexpected(removed.error());
    if (removed->second) return json{{"name", *name}, {"members", 0}, {"deleted", true}};
    if (rename)
        if (auto renamed = rename_group(session, *position, *rename); !renamed)
            return std::unexpected(renamed.error());
    model = current_model(session);
    if (!model) return std::unexpected(model.error());
    const doc::ObjectGroup& g = (*model)->groups[*position];
    return json{{"name", g.name}, {"members", g.members.size()}};
}

std::expected<json, CommandError> run_groups_list(Session& session, const json&) {
    auto model = current_model(session);
    if (!model) return std::unexpected(model.error());
    return group_entries_json(**model);
}

namespace {

constexpr std::string_view kOptions = "-group";

std::expected<std::size_t, CommandError> group_index_param(Session& session, const json& params) {
    auto model = current_model(session);
    if (!model) return std::unexpected(model.error());
    const std::optional<std::string_view> name = str_param(params, "name");
    if (!name) return std::unexpected(invalid(kOptions, "`name` is required"));
    const auto position = find_group_index(**model, *name);
    if (!position) return std::unexpected(invalid(kOptions, fmt::format("no group named \"{}\"", *name)));
    return *position;
}

std::expected<std::optional<std::uint64_t>, CommandError> whole_number_param(const json& params,
                                                                             std::string_view key) {
    const json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::unexpected(invalid(kOptions, fmt::format("`{}` must be a whole number from 0", key)));
}

std::expected<std::uint64_t, CommandError> required_whole_number(const json& params, std::string_view key) {
    auto v = whole_number_param(params, key);
    if (!v) return std::unexpected(v.error());
    if (!*v) return std::unexpected(invalid(kOptions, fmt::format("`{}` is required", key)));
    return **v;
}

json member_texts(const doc::ObjectGroup& g) {
    json members = json::array();
    for (doc::Handle h : g.members) members.push_back(h.to_hex());
    return members;
}

}  // namespace

std::expected<void, CommandError> reorder_group_members(Session& session, std::size_t position, std::uint64_t first,
                                                        std::uint64_t destination, std::uint64_t count) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    const doc::Document& d = *(*entry)->model;
    if (position >= d.groups.size()) return std::unexpected(invalid(kOptions, "no such group"));
    const std::uint64_t n = d.groups[position].members.size();
    const bool fits = count != 0 && first <= n && count <= n - first && destination < n;
    if (!fits)
        return std::unexpected(invalid(kOptions, fmt::format("positions must be within 0-{}", n == 0 ? 0 : n - 1)));
    auto& members = doc::make_mut((*entry)->model).groups[position].members;
    const auto begin = members.begin() + static_cast<std::ptrdiff_t>(first);
    std::vector<doc::Handle> moved(begin, begin + static_cast<std::ptrdiff_t>(count));
    members.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
    const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(destination, n - count));
    members.insert(members.begin() + at, moved.begin(), moved.end());
    return {};
}

std::expected<json, CommandError> run_group_options(Session& session, const json& params) {
    const std::string option = text::ascii_lower(text::trim(str_param(params, "option").value_or("create")));
    if (option == "create") {
        auto handles = handles_param(session, params);
        if (!handles) return std::unexpected(handles.error());
        auto created = create_group(session, str_param(params, "name"), str_param(params, "description").value_or(""),
                                    *handles, bool_param(params, "selectable", true));
        if (!created) return std::unexpected(created.error());
        return json{{"name", *created}};
    }
    if (option == "?" || option == "list") {
        auto model = current_model(session);
        if (!model) return std::unexpected(model.error());
        const std::vector<std::string> patterns = split_name_list(str_param(params, "name").value_or("*"));
        json groups = json::array();
        for (const doc::ObjectGroup& g : (*model)->groups)
            if (std::any_of(patterns.begin(), patterns.end(),
                            [&](const std::string& pattern) { return wildcard_match(pattern, g.name); }))
                groups.push_back(json{{"name", g.name},
                                      {"description", g.description},
                                      {"selectable", g.selectable},
                                      {"members", member_texts(g)}});
        return json{{"groups", std::move(groups)}};
    }
    constexpr std::string_view kKnown[] = {"order", "add", "remove", "explode", "rename", "selectable"};
    if (std::find(std::begin(kKnown), std::end(kKnown), option) == std::end(kKnown))
        return std::unexpected(invalid(kOptions, fmt::format("unknown option `{}`", option)));
    auto position = group_index_param(session, params);
    if (!position) return std::unexpected(position.error());
    const auto group = [&]() -> const doc::ObjectGroup& {
        return session.current_document()->model->groups[*position];
    };
    if (option == "order") {
        auto from = required_whole_number(params, "from");
        if (!from) return std::unexpected(from.error());
        auto to = required_whole_number(params, "to");
        if (!to) return std::unexpected(to.error());
        auto count = whole_number_param(params, "count");
        if (!count) return std::unexpected(count.error());
        if (auto r = reorder_group_members(session, *position, *from, *to, count->value_or(1)); !r)
            return std::unexpected(r.error());
        return json{{"name", group().name}, {"members", member_texts(group())}};
    }
    if (option == "add" || option == "remove") {
        auto handles = handles_param(session, params);
        if (!handles) return std::unexpected(handles.error());
        if (option == "add") {
            auto added = add_group_members(session, *position, *handles);
            if (!added) return std::unexpected(added.error());
            return json{{"added", *added}};
        }
        auto removed = remove_group_members(session, *position, *handles);
        if (!removed) return std::unexpected(removed.error());
        return json{{"removed", removed->first}, {"deleted", removed->second}};
    }
    if (option == "explode") return json{{"ungrouped", delete_groups(session, {*position})}};
    if (option == "rename") {
        const std::optional<std::string_view> new_name = str_param(params, "newName");
        if (!new_name) return std::unexpected(invalid(kOptions, "`newName` is required"));
        if (auto r = rename_group(session, *position, *new_name); !r) return std::unexpected(r.error());
        return json{{"name", std::string(text::trim(*new_name))}};
    }
    // selectable
    const json* wanted = param_value(params, "selectable");
    const bool value = wanted != nullptr && wanted->is_boolean() ? wanted->get<bool>() : !group().selectable;
    if (value != group().selectable)
        doc::make_mut(session.current_document()->model).groups[*position].selectable = value;
    return json{{"selectable", value}};
}

std::expected<json, CommandError> pickstyle_run(Session& session, const json& params) {
    std::uint8_t& setting = session.settings.pickstyle;
    std::uint64_t value = setting ^ 1u;
    if (const json* v = param_value(params, "value"); v != nullptr && !v->is_null()) {
        std::optional<std::uint64_t> read;
        if (v->is_number_unsigned()) read = v->get<std::uint64_t>();
        else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) read = v->get<std::int64_t>();
        else if (v->is_string()) read = json_integer_param(*v);
        if (!read || *read > 3) return std::unexpected(invalid("pickstyle", "`value` must be 0, 1, 2 or 3"));
        value = *read;
    }
    setting = static_cast<std::uint8_t>(value);
    return json{{"value", value}, {"message", fmt::format("<Group selection {}>", (value & 1u) != 0 ? "on" : "off")}};
}

Prompt PickstyleCommand::prompt(const Session&) const {
    Prompt p("Enter new value for PICKSTYLE", PromptAccept{.number = true, .text = true, .enter = true});
    p.default_value = std::to_string(start_value);
    return p;
}

StepResult PickstyleCommand::step(Session& session, const Input& input) {
    const std::string* typed = input.typed_text();
    if (std::holds_alternative<Input::Enter>(input.value) || (typed != nullptr && typed->empty()))
        return StepOutcome::Done;
    if (typed == nullptr) return StepOutcome::Continue;
    if (!pickstyle_run(session, json{{"value", *typed}})) {
        session.history("Requires an integer between 0 and 3.");
        return StepOutcome::Continue;
    }
    return StepOutcome::Done;
}

CommandList commands() {
    CommandList rows;
    const auto row = [&](std::string name, std::string label, std::vector<std::string> menu,
                         std::vector<std::string> aliases, std::string params_doc, CommandRun run, bool undo) {
        rows.push_back(document_row(std::move(name), std::move(label), std::move(menu), std::move(aliases),
                                    std::move(params_doc), std::move(run), {.records_undo = undo}));
    };
    const auto typed = [&]<class Command>() {
        rows.back().factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
            return std::make_unique<Command>();
        };
    };
    row("group", "Group", {"Tools", "Group"}, {"g"},
        "{name? (default: an unnamed group *A1, *A2…), description?, handles? (default the selection), selectable?: "
        "bool (default true)} → {name, members}",
        &run_group, true);
    typed.template operator()<GroupCommand>();
    row("ungroup", "Ungroup", {"Tools", "Ungroup"}, {},
        "{name?: \"G1\" | \"G1,G2\" | [names]} | {handles?} (default the selection: every group holding one of the "
        "objects) → {ungrouped: [names]}",
        &run_ungroup, true);
    typed.template operator()<UngroupCommand>();
    row("groupedit", "Group Edit", {}, {},
        "{name, add?: [handles], remove?: [handles], rename?: new name} → {name, members}. Removing every member "
        "deletes the group.",
        &run_groupedit, true);
    typed.template operator()<GroupEditCommand>();
    row("groups.list", "List Groups", {}, {},
        "{} → {groups: [{name, description, selectable, unnamed, members: [handles]}]}", &run_groups_list, false);
    row("-group", "Group Options", {}, {"-g"},
        "{option?: \"create\" (default) | \"?\" | \"order\" | \"add\" | \"remove\" | \"explode\" | \"rename\" | "
        "\"selectable\", name?, ...}: create {name?, description?, handles?, selectable?}; ? {name?: \"A*,B\" (default "
        "*)} → {groups}; order {name, from, to, count?: 1} (0-based positions); add/remove {name, handles? (default "
        "the selection)}; explode {name}; rename {name, newName}; selectable {name, selectable?: bool (default: "
        "toggle)}",
        &run_group_options, true);
    typed.template operator()<GroupOptionsCommand>();
    CommandSpec pickstyle;
    pickstyle.accelerator = "Cmd+Shift+A";
    pickstyle.name = "pickstyle";
    pickstyle.label = "Group Selection";
    pickstyle.params_doc =
        "{value?: 0 none | 1 group selection | 2 associative hatch | 3 both} (no value: group selection on/off) → "
        "{value, message}";
    pickstyle.factory = [](Session& s) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<PickstyleCommand>(s.settings.pickstyle);
    };
    pickstyle.run = &pickstyle_run;
    pickstyle.transparent = true;
    rows.push_back(std::move(pickstyle));
    return rows;
}

}  // namespace plandrix::engine::cmd::groups

namespace plandrix::engine {

bool groups_need_tidy(const doc::Document& document) {
    for (const doc::ObjectGroup& g : document.groups) {
        if (g.members.empty()) return true;
        for (doc::Handle h : g.members)
            if (document.entity(h) == nullptr) return true;
    }
    return false;
}

bool tidy_groups(doc::Document& document) {
    if (!groups_need_tidy(document)) return false;
    std::vector<doc::ObjectGroup> kept;
    kept.reserve(document.groups.size());
    for (doc::ObjectGroup& g : document.groups) {
        std::erase_if(g.members, [&](doc::Handle h) { return document.entity(h) == nullptr; });
        if (!g.members.empty()) kept.push_back(std::move(g));
    }
    document.groups = std::move(kept);
    return true;
}

}  // namespace plandrix::engine
