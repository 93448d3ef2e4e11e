// Small questions the interface, the control server and commands ask the
// session about the current drawing and the session's state.

#include <algorithm>
#include <string>

#include "doc/text.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/settings_json_hooks.hpp"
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
    out["settings"] = drafting_settings_json(snap_settings());
    return out;
}

}  // namespace plandrix::engine
