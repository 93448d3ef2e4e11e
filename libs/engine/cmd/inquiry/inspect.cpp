// drawing.inspect: one object with what a program driving the system needs
// to know about the open drawing before it acts on it.

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/cmd/inquiry/inspect.hpp"
#include "engine/cmd/inquiry/query.hpp"
#include "engine/cmd/inquiry/self_check.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {

using nlohmann::json;

namespace {

json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// The view the current space is shown with; the default view where none was
// kept for it.
View current_view(const DocumentEntry& entry) {
    const std::string* layout = entry.current_space.layout_name();
    if (layout == nullptr) return entry.views.model;
    const auto it = entry.views.layouts.find(*layout);
    return it == entry.views.layouts.end() ? View{} : it->second;
}

// What the drawing reader skipped, by DXF section, and the notes it made.
// The reader does not record them on the document yet: these are the seams
// where it will, and until then nothing was skipped.
std::map<std::string, std::uint64_t> skipped_sections(const doc::Document&) { return {}; }
std::vector<std::string> read_notes(const doc::Document&) { return {}; }

}  // namespace

json layer_summary(const doc::Layer& layer) {
    return {{"name", layer.name},     {"color", layer.color.display_name()}, {"linetype", layer.linetype},
            {"on", layer.on},         {"frozen", layer.frozen},             {"locked", layer.locked}};
}

std::expected<json, CommandError> run_drawing_inspect(Session& session, const json& params) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& doc = *entry->model;

    // A bad limit is not an error: the default stands.
    std::uint64_t limit = 200;
    bool list_entities = true;
    if (params.is_object()) {
        if (const auto it = params.find("limit"); it != params.end()) {
            if (it->is_number_unsigned()) limit = it->get<std::uint64_t>();
            else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) limit = it->get<std::uint64_t>();
        }
        if (const auto it = params.find("entities"); it != params.end() && it->is_boolean() && !it->get<bool>())
            list_entities = false;
    }

    const doc::Store* store = current_query_space(session);
    json counts = json::object();
    if (store != nullptr) {
        // Counted by kind first: a million entities cost a million
        // increments, not a million name lookups.
        std::array<std::uint64_t, doc::kEntityKinds.size()> by_index{};
        for (const doc::Entity& e : store->iter()) ++by_index[e.kind.index()];
        std::map<std::string_view, std::uint64_t> by_kind;
        for (std::size_t i = 0; i < by_index.size(); ++i) {
            if (by_index[i] != 0) by_kind[doc::kEntityKinds[i].display_name] += by_index[i];
        }
        for (const auto& [name, n] : by_kind) counts[std::string(name)] = n;
    }

    std::uint64_t entity_count = doc.model.len();
    for (const doc::DrawingLayout& layout : doc.layouts) entity_count += layout.entities.len();

    json extents = nullptr;
    if (store != nullptr) {
        const doc::Extents box = doc.extents(entry->current_space);
        if (box.min.x <= box.max.x && box.min.y <= box.max.y)
            extents = json::array({json::array({finite_or_null(box.min.x), finite_or_null(box.min.y)}),
                                   json::array({finite_or_null(box.max.x), finite_or_null(box.max.y)})});
    }

    const auto names = [](const auto& table) {
        json a = json::array();
        for (const auto& entry_ : table) a.push_back(entry_.name);
        return a;
    };
    json layers = json::array();
    for (const doc::Layer& layer : doc.layers) layers.push_back(layer_summary(layer));
    json blocks = json::array();
    for (const auto& [name, block] : doc.blocks)
        if (!name.starts_with('*')) blocks.push_back(name);
    json selection = json::array();
    for (doc::Handle h : entry->selection) selection.push_back(h.to_hex());
    json undo = json::array();
    for (auto it = entry->undo.steps.rbegin(); it != entry->undo.steps.rend() && undo.size() < 20; ++it)
        undo.push_back(it->label);

    const doc::HeaderValue* clayer = doc.header.get("CLAYER");
    const auto* clayer_text = clayer ? std::get_if<doc::HeaderValue::Text>(&clayer->value) : nullptr;

    json sections = json::object();
    std::uint64_t skipped_total = 0;
    for (const auto& [section, n] : skipped_sections(doc)) {
        sections[section] = n;
        skipped_total = saturating_add(skipped_total, n);
    }

    const View view = current_view(*entry);
    const std::string* layout = entry->current_space.layout_name();
    json out{{"blockEditor", entry->block_editor ? json(entry->block_editor->block) : json(nullptr)},
             {"blocks", std::move(blocks)},
             {"counts", std::move(counts)},
             {"currentLayer", clayer_text ? clayer_text->value : std::string("0")},
             {"dimStyles", names(doc.dim_styles)},
             // By identity of the shared model, not by contents.
             {"dirty", entry->model != entry->saved_model},
             {"entityCount", entity_count},
             {"extents", std::move(extents)},
             {"layers", std::move(layers)},
             {"layouts", names(doc.layouts)},
             {"linetypes", names(doc.linetypes)},
             {"path", entry->path ? json(*entry->path) : json(nullptr)},
             {"readNotes", read_notes(doc)},
             {"selection", std::move(selection)},
             {"skipped", {{"count", skipped_total}, {"sections", std::move(sections)}}},
             {"space", layout ? *layout : std::string("Model")},
             {"textStyles", names(doc.text_styles)},
             {"title", entry->title},
             {"undo", std::move(undo)},
             {"view", {{"center", json::array({finite_or_null(view.centre.x), finite_or_null(view.centre.y)})},
                       {"height", finite_or_null(view.height)}}}};
    if (list_entities && store != nullptr) {
        json page = json::array();
        for (const doc::Entity& e : store->iter()) {
            if (page.size() >= limit) break;
            page.push_back(entity_summary(e));
        }
        out["entities"] = std::move(page);
    }
    return out;
}

}  // namespace plandrix::engine::inquiry
