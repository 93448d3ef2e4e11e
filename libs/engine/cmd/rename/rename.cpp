#include "engine/cmd/rename/rename.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/command_helpers.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::rename {

using nlohmann::json;

namespace {

CommandError refused(std::string message) { return CommandError::invalid_params("rename", std::move(message)); }

// The block record and every copy of the map that shares it stay as they
// were; `d` gets the renamed block under its new key.
void rekey_block(doc::Document& d, const std::string& old_name, const std::string& new_name) {
    auto block = d.remove_block(old_name);
    doc::make_mut(*block).name = new_name;
    d.insert_block(std::move(*block));
}

using EntityTest = std::function<bool(const doc::Entity&)>;
using EntityChange = std::function<void(doc::Entity&)>;

std::vector<doc::Handle> passing(const doc::Store& store, const EntityTest& test) {
    std::vector<doc::Handle> out;
    for (const doc::Entity& e : store.iter()) {
        if (test(e)) out.push_back(e.handle);
    }
    return out;
}

// Model space, the paper space of every layout, then every block
// definition; each store is tested whole before its first change.
std::expected<void, CommandError> rewrite_where(doc::Document& d, const EntityTest& test, const EntityChange& change) {
    for (doc::Handle h : passing(d.model, test)) {
        auto edited = d.entity_for_edit(h, change);
        if (!edited) return std::unexpected(CommandError::from_error(edited.error()));
    }
    for (doc::DrawingLayout& layout : d.layouts) {
        for (doc::Handle h : passing(layout.entities, test)) layout.entities.update(h, change);
    }
    for (auto& [name, block] : d.blocks) {
        if (block == nullptr) continue;
        const std::vector<doc::Handle> handles = passing(block->entities, test);
        if (handles.empty()) continue;
        doc::Store& store = doc::make_mut(block).entities;
        for (doc::Handle h : handles) store.update(h, change);
    }
    return {};
}

}  // namespace

bool valid_table_name(std::string_view name) {
    if (name.size() > 255 || doc::text::trim(name).empty() || name.front() == '*') return false;
    constexpr std::string_view kForbidden = "<>/\\\":;?*|,=`";
    return name.find_first_of(kForbidden) == std::string_view::npos;
}

std::expected<void, CommandError> rewrite_entities(doc::Document& d,
                                                   const std::function<bool(const doc::EntityKind&)>& test,
                                                   const std::function<void(doc::EntityKind&)>& change) {
    return rewrite_where(
        d, [&](const doc::Entity& e) { return test(e.kind); }, [&](doc::Entity& e) { change(e.kind); });
}

std::expected<void, CommandError> rename_block(Session& session, std::string_view from, std::string_view to_text) {
    const std::string to(doc::text::trim(to_text));
    if (!valid_table_name(to)) return std::unexpected(refused("invalid block name"));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& current = *entry->model;
    const auto found = std::find_if(current.blocks.begin(), current.blocks.end(),
                                    [&](const auto& pair) { return doc::text::iequals(pair.first, from); });
    if (found == current.blocks.end()) return std::unexpected(refused("no such block"));
    const std::string old_name = found->first;
    if (old_name.starts_with('*') || (found->second != nullptr && found->second->anonymous)) {
        return std::unexpected(refused("an anonymous block cannot be renamed"));
    }
    if (!doc::text::iequals(old_name, to) && current.find_block(to) != nullptr) {
        return std::unexpected(refused(fmt::format("a block `{}` already exists", to)));
    }

    doc::Document& d = doc::make_mut(entry->model);
    rekey_block(d, old_name, to);
    auto rewritten = rewrite_where(
        d, [&](const doc::Entity& e) { return block_reference_matches(old_name, e); },
        [&](doc::Entity& e) { retarget_block_reference(to, e); });
    if (!rewritten) return rewritten;
    if (doc::text::iequals(d.header.get_str("INSNAME", ""), old_name)) d.header.set_str("INSNAME", to);
    for (doc::DimStyle& style : d.dim_styles) {
        for (std::string* field : {&style.arrow_block, &style.arrow_block1, &style.arrow_block2}) {
            if (doc::text::iequals(*field, old_name)) *field = to;
        }
    }
    return {};
}

namespace {

// The place of the record to rename, or the refusal; looked up before the
// document is taken for writing, so that a refusal leaves it shared as it was.
template <class Record>
std::expected<std::size_t, CommandError> renamable(const std::vector<Record>& list, std::string_view table,
                                                  std::string_view from, const std::string& to) {
    if (!doc::text::iequals(from, to) &&
        std::any_of(list.begin(), list.end(), [&](const Record& r) { return doc::text::iequals(r.name, to); })) {
        return std::unexpected(refused(fmt::format("`{}` already exists", to)));
    }
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Record& r) { return doc::text::iequals(r.name, from); });
    if (it == list.end()) return std::unexpected(refused(fmt::format("no {} `{}`", table, from)));
    return static_cast<std::size_t>(it - list.begin());
}

// Points the tables or multileaders using the old style at the new one.
std::expected<void, CommandError> restyle(doc::Document& d, std::string_view table, const std::string& old_name,
                                          const std::string& to) {
    return rewrite_where(
        d, [&](const doc::Entity& e) { return style_reference_matches(table, old_name, e); },
        [&](doc::Entity& e) { retarget_style_reference(to, e); });
}

// Gives the record its new name and answers the old one, as stored.
template <class Record>
std::string rename_at(std::vector<Record>& list, std::size_t at, const std::string& to) {
    return std::exchange(list[at].name, to);
}

}  // namespace

std::expected<void, CommandError> rename_style(Session& session, std::string_view table, std::string_view from,
                                               std::string_view to_text) {
    const std::string to(doc::text::trim(to_text));
    if (!valid_table_name(to)) return std::unexpected(refused("invalid name"));
    if ((table == "tablestyle" || table == "mleaderstyle") && doc::text::iequals(from, "Standard")) {
        return std::unexpected(refused("the Standard style cannot be renamed"));
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& current = *entry->model;
    std::expected<std::size_t, CommandError> at = std::unexpected(refused("unsupported table"));
    if (table == "ucs") at = renamable(current.ucss, table, from, to);
    if (table == "view") at = renamable(current.views, table, from, to);
    if (table == "tablestyle") at = renamable(current.table_styles, table, from, to);
    if (table == "mleaderstyle") at = renamable(current.mleader_styles, table, from, to);
    if (!at) return std::unexpected(std::move(at.error()));

    doc::Document& d = doc::make_mut(entry->model);
    if (table == "ucs") {
        rename_at(d.ucss, *at, to);
        return {};
    }
    if (table == "view") {
        rename_at(d.views, *at, to);
        return {};
    }
    if (table == "tablestyle") {
        const std::string old_name = rename_at(d.table_styles, *at, to);
        if (doc::text::iequals(d.header.get_str("CTABLESTYLE", "Standard"), old_name)) d.header.set_str("CTABLESTYLE", to);
        return restyle(d, table, old_name, to);
    }
    const std::string old_name = rename_at(d.mleader_styles, *at, to);
    if (doc::text::iequals(d.header.get_str("CMLEADERSTYLE", "Standard"), old_name)) d.header.set_str("CMLEADERSTYLE", to);
    return restyle(d, table, old_name, to);
}

namespace {

std::expected<json, CommandError> run_named(Session& session, std::string_view command, json params) {
    const CommandSpec* row = find_command(command);
    if (row == nullptr || !row->run) return std::unexpected(refused(fmt::format("no {} command", command)));
    return row->run(session, params);
}

std::expected<json, CommandError> rename_linetype(Session& session, const std::string& from, std::string_view to_text) {
    const std::string to(doc::text::trim(to_text));
    if (!valid_table_name(to)) return std::unexpected(refused(fmt::format("`{}` is not a valid linetype name", to)));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    for (std::string_view reserved : {"ByLayer", "ByBlock", "Continuous"}) {
        if (doc::text::iequals(from, reserved)) {
            return std::unexpected(refused(fmt::format("the {} linetype cannot be renamed", from)));
        }
    }
    const doc::Document& current = *entry->model;
    if (const doc::Linetype* taken = current.linetype(to); taken != nullptr && !doc::text::iequals(taken->name, from)) {
        return std::unexpected(refused(fmt::format("a linetype `{}` already exists", to)));
    }
    if (current.linetype(from) == nullptr) return std::unexpected(refused("no such linetype"));

    doc::Document& d = doc::make_mut(entry->model);
    const auto record = std::find_if(d.linetypes.begin(), d.linetypes.end(),
                                     [&](const doc::Linetype& l) { return doc::text::iequals(l.name, from); });
    record->name = to;
    for (doc::Layer& layer : d.layers) {
        if (doc::text::iequals(layer.linetype, from)) layer.linetype = to;
    }
    if (doc::text::iequals(d.header.get_str("CELTYPE", "ByLayer"), from)) d.header.set_str("CELTYPE", to);
    // Paper-space objects name the linetype as much as model-space ones, so
    // the layouts are rewritten too.
    auto rewritten = rewrite_where(
        d, [&](const doc::Entity& e) { return doc::text::iequals(e.common.linetype, from); },
        [&](doc::Entity& e) { e.common.linetype = to; });
    if (!rewritten) return std::unexpected(std::move(rewritten.error()));
    return json(nullptr);
}

}  // namespace

std::expected<json, CommandError> run_rename(Session& session, const json& params) {
    const json& p = params.is_object() ? params : json::object();
    std::string table = "layer";
    if (const auto it = p.find("table"); it != p.end() && it->is_string()) table = doc::text::ascii_lower(it->get<std::string>());
    const auto from_it = p.find("from");
    if (from_it == p.end() || !from_it->is_string()) return std::unexpected(refused("`from` is required"));
    const auto to_it = p.find("to");
    if (to_it == p.end() || !to_it->is_string()) return std::unexpected(refused("`to` is required"));
    const std::string from = from_it->get<std::string>();
    const std::string to = to_it->get<std::string>();
    const auto null_on_success = [](std::expected<void, CommandError> r) -> std::expected<json, CommandError> {
        if (!r) return std::unexpected(std::move(r.error()));
        return json(nullptr);
    };

    if (table == "layer") {
        const CommandSpec* row = find_command("layer.set");
        if (row == nullptr || !row->run) return std::unexpected(refused("no layer.set command"));
        return row->run(session, json{{"name", from}, {"newName", to}});
    }
    if (table == "block") return null_on_success(rename_block(session, from, to));
    if (table == "style" || table == "textstyle") return run_named(session, "style.rename", json{{"from", from}, {"to", to}});
    if (table == "dimstyle") return run_named(session, "dimstyle.rename", json{{"from", from}, {"to", to}});
    if (table == "ltype" || table == "linetype") return rename_linetype(session, from, to);
    if (table == "ucs" || table == "view" || table == "tablestyle") return null_on_success(rename_style(session, table, from, to));
    if (table == "mleaderstyle" || table == "multileaderstyle") {
        return null_on_success(rename_style(session, "mleaderstyle", from, to));
    }
    return std::unexpected(refused("unsupported table"));
}

}  // namespace plandrix::engine::cmd::rename
