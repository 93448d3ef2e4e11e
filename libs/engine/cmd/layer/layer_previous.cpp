#include "engine/cmd/layer/layer_previous.hpp"

#include <string>
#include <utility>

#include "doc/json_text_read.hpp"
#include "doc/table_json.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {

using nlohmann::json;

void save_layer_previous(doc::Document& d) {
    d.header.set_str(kLayerPreviousVar, doc::layer_list_json(d.layers));
}

std::optional<std::vector<doc::Layer>> stored_layer_table(const doc::Document& d, std::string_view variable) {
    const doc::HeaderValue* value = d.header.get(variable);
    const auto* text = value != nullptr ? std::get_if<doc::HeaderValue::Text>(&value->value) : nullptr;
    if (text == nullptr) return std::nullopt;
    auto layers = doc::layer_list_from_json(text->value);
    // A table without any layer cannot be a drawing's (layer "0" always
    // exists), so an empty array is no copy rather than a way to lose every
    // layer.
    if (!layers || layers->empty()) return std::nullopt;
    return std::move(*layers);
}

std::expected<json, CommandError> layerp_run(Session& session, const json& /*params*/) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    auto copy = stored_layer_table(*entry->model, kLayerPreviousVar);
    if (!copy) return std::unexpected(CommandError::invalid_params("layerp", "No previous layer state."));
    doc::make_mut(entry->model).layers = std::move(*copy);
    return json{{"message", "Restored previous layer states."}};
}

CommandSpec layerp_row() {
    CommandSpec spec;
    spec.name = "layerp";
    spec.label = "Previous Layer";
    spec.menu_path = {"Format", "Layer Tools", "Previous Layer"};
    spec.params_doc = "";
    spec.guard = &require_document;
    spec.run = &layerp_run;
    spec.records_undo = true;
    return spec;
}

}  // namespace plandrix::engine::cmd::layer
