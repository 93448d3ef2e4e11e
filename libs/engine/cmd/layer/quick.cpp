#include "engine/cmd/layer/quick.hpp"

#include <algorithm>
#include <memory>

#include "doc/text.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/layer/layer_previous.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {

using nlohmann::json;

std::expected<std::vector<std::string>, CommandError> target_layers(Session& session, const json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(std::move(handles.error()));
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<std::string> names;
    for (doc::Handle h : *handles) {
        if (const doc::Entity* e = entry->model->entity(h)) names.emplace_back(e->common.layer.view());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::expected<json, CommandError> layer_quick_action(Session& session, const json& params, LayerQuickAction action) {
    auto names = target_layers(session, params);
    if (!names) return std::unexpected(std::move(names.error()));
    DocumentEntry* entry = session.current_document();
    doc::Document& d = doc::make_mut(entry->model);
    const std::string current = d.header.get_str("CLAYER", "0");
    save_layer_previous(d);
    for (const std::string& name : *names) {
        const auto layer = std::find_if(d.layers.begin(), d.layers.end(),
                                        [&](const doc::Layer& l) { return doc::text::iequals(l.name, name); });
        if (layer == d.layers.end()) continue;
        const bool was_frozen = layer->frozen;
        switch (action) {
        case LayerQuickAction::Freeze: layer->frozen = true; break;
        case LayerQuickAction::Off: layer->on = false; break;
        case LayerQuickAction::Lock: layer->locked = true; break;
        case LayerQuickAction::Unlock: layer->locked = false; break;
        }
        // The current layer is never frozen.
        if (!was_frozen && layer->frozen && doc::text::iequals(layer->name, current)) layer->frozen = false;
    }
    session.set_selection({});
    return json{{"layers", *names}};
}

CommandList quick_action_commands() {
    struct Row {
        const char* name;
        const char* label;
        const char* display;
        const char* prompt;
        LayerQuickAction action;
        edit::SelectThenRun::Picking picking;
    };
    using P = edit::SelectThenRun::Picking;
    const Row rows[] = {
        {"layfrz", "Freeze Layer", "LAYFRZ", "Select an object on the layer to be frozen", LayerQuickAction::Freeze,
         P::Single},
        {"layoff", "Layer Off", "LAYOFF", "Select an object on the layer to be turned off", LayerQuickAction::Off,
         P::Repeated},
        {"laylck", "Lock Layer", "LAYLCK", "Select an object on the layer to be locked", LayerQuickAction::Lock,
         P::Single},
        {"layulk", "Unlock Layer", "LAYULK", "Select an object on the layer to be unlocked", LayerQuickAction::Unlock,
         P::Single},
    };
    CommandList out;
    for (const Row& r : rows) {
        CommandSpec spec;
        spec.name = r.name;
        spec.label = r.label;
        spec.menu_path = {"Format", "Layer Tools", r.label};
        spec.params_doc = "{handles?}";
        spec.factory = [r](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
            return std::make_unique<edit::SelectThenRun>(r.name, r.display, std::string(r.prompt), r.picking);
        };
        spec.guard = &require_document;
        const LayerQuickAction action = r.action;
        spec.run = [action](Session& session, const json& params) { return layer_quick_action(session, params, action); };
        spec.records_undo = true;
        out.push_back(std::move(spec));
    }
    out.push_back(layerp_row());
    return out;
}

}  // namespace plandrix::engine::cmd::layer
