// Small questions the interface, the control server and commands ask the
// session about the current drawing and the session's state.

#include <algorithm>
#include <string>

#include "doc/key_points.hpp"
#include "doc/text.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/drafting_settings_json.hpp"
#include "engine/grid_snap.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

units::AngleSettings Session::angle_settings() const {
    const DocumentEntry* entry = current_document();
    return entry != nullptr ? units::AngleSettings::from_document(entry->model->header) : units::AngleSettings{};
}

std::optional<std::string> Session::current_space_name() const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::nullopt;
    if (const std::string* layout = entry->current_space.layout_name()) return *layout;
    return std::nullopt;
}

double Session::pixel_size() const {
    const DocumentEntry* entry = current_document();
    const double height = entry != nullptr ? effective_view(*entry).height : 10.0;
    return height / std::max(viewport_height, 1.0);
}

std::vector<std::string> Session::recent_commands(std::size_t limit) const {
    std::vector<std::string> out;
    for (auto it = history_lines.rbegin(); it != history_lines.rend() && out.size() < limit; ++it) {
        const std::string& line = *it;
        if (line.size() <= 8 || !line.starts_with("Command: ")) continue;
        const CommandSpec* entry = find_command(doc::text::trim(std::string_view(line).substr(9)));
        if (entry != nullptr && std::find(out.begin(), out.end(), entry->name) == out.end()) out.push_back(entry->name);
    }
    return out;
}

nlohmann::json Session::state_summary() const {
    using nlohmann::json;
    json documents_json = json::array();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const DocumentEntry& e = documents[i];
        std::uint64_t entities = e.model->model.len();
        for (const auto& [name, block] : e.model->blocks) {
            if (block != nullptr) entities += block->entities.len();
        }
        json d = json::object();
        d["index"] = i;
        d["title"] = e.title;
        d["path"] = e.path ? json(*e.path) : json(nullptr);
        d["dirty"] = e.model != e.saved_model;
        d["entities"] = entities;
        d["active"] = i == current;
        d["revision"] = e.revision;
        d["blockEditor"] = e.block_editor ? json(e.block_editor->block) : json(nullptr);
        documents_json.push_back(std::move(d));
    }
    json selection_json = json::array();
    for (doc::Handle h : selection()) selection_json.push_back(h.to_hex());
    json out = json::object();
    out["documents"] = std::move(documents_json);
    out["prompt"] = ui_state();
    out["running"] = active ? json(active->name) : json(nullptr);
    out["selection"] = std::move(selection_json);
    out["settings"] = drafting_settings_json(current_drafting_settings());
    return out;
}

std::expected<std::vector<doc::Vec2>, CommandError> Session::key_points_of(doc::Handle handle) const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& model = *entry->model;
    if (const doc::Shared<doc::Entity>* found = model.model.get(handle)) return doc::key_points((*found)->kind);
    for (const auto& [name, block] : model.blocks) {
        if (block == nullptr) continue;
        if (const doc::Shared<doc::Entity>* found = block->entities.get(handle)) return doc::key_points((*found)->kind);
    }
    return std::unexpected(CommandError::plain("no such object"));
}

DraftingSettings Session::current_drafting_settings() const {
    DraftingSettings out = settings;
    if (const DocumentEntry* entry = current_document()) {
        // Snap and grid spacing belong to the drawing.
        out.snapunit = header_snap_unit(entry->model->header);
        out.gridunit = header_grid_unit(entry->model->header);
    }
    return out;
}

}  // namespace plandrix::engine
