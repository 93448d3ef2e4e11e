#include "engine/cmd/layer/merge.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxNames = 10000;

// A text gives one name; an array its texts (others skipped), at most 10000.
std::vector<std::string> read_layer_names(const json& params, std::string_view key) {
    std::vector<std::string> out;
    if (!params.is_object()) return out;
    const auto it = params.find(std::string(key));
    if (it == params.end()) return out;
    if (it->is_string()) {
        out.push_back(it->get<std::string>());
    } else if (it->is_array()) {
        for (const json& v : *it) {
            if (out.size() >= kMaxNames) break;
            if (v.is_string()) out.push_back(v.get<std::string>());
        }
    }
    return out;
}

// The layers' own names, each once in first-mention order, or the refusal.
std::expected<std::vector<std::string>, CommandError> merge_layers(const doc::Document& d,
                                                                   const std::vector<std::string>& names,
                                                                   bool deleting, std::string_view command,
                                                                   std::string_view key) {
    const std::string_view verb = deleting ? "delete" : "merge";
    const std::string current = d.header.get_str("CLAYER", "0");
    std::vector<std::string> out;
    for (const std::string& typed : names) {
        const std::string_view name = doc::text::trim(typed);
        const doc::Layer* layer = d.layer(name);
        if (layer == nullptr) {
            return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("no layer `{}`", name)));
        }
        const std::string& own = layer->name;
        if (doc::text::iequals(own, "0") || doc::text::iequals(own, "Defpoints")) {
            return std::unexpected(CommandError::invalid_params(
                std::string(command),
                fmt::format("Cannot {} layer \"{}\" (layer 0 and Defpoints always stay).", verb, own)));
        }
        if (own.find('|') != std::string::npos) {
            return std::unexpected(CommandError::invalid_params(
                std::string(command), fmt::format("Cannot {} xref-dependent layer \"{}\".", verb, own)));
        }
        if (deleting && doc::text::iequals(own, current)) {
            return std::unexpected(CommandError::invalid_params(
                std::string(command), fmt::format("Cannot delete the current layer \"{}\".", own)));
        }
        if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return doc::text::iequals(n, own); })) {
            out.push_back(own);
        }
    }
    if (out.empty()) {
        return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("`{}` is required", key)));
    }
    return out;
}

std::set<std::string> layer_name_set(const std::vector<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& n : names) out.insert(doc::text::ascii_lower(n));
    return out;
}

bool on_layers(const doc::Entity& e, const std::set<std::string>& set) {
    return set.contains(doc::text::ascii_lower(e.common.layer));
}

// Visits every store of the drawing that holds an object on the layers,
// made writable: model space, the layouts and the block definitions.
template <class F>
void for_each_store_with(doc::Document& d, const std::set<std::string>& set, F&& visit) {
    auto holds = [&](const doc::Store& s) {
        for (const doc::Entity& e : s.iter()) {
            if (on_layers(e, set)) return true;
        }
        return false;
    };
    if (holds(d.model)) visit(d.model);
    for (doc::DrawingLayout& layout : d.layouts) {
        if (holds(layout.entities)) visit(layout.entities);
    }
    for (auto& [name, block] : d.blocks) {
        if (block != nullptr && holds(block->entities)) visit(doc::make_mut(block).entities);
    }
}

// Takes the layers out of the frozen and colour lists of every viewport,
// then deletes the layer records.
void forget_layers(doc::Document& d, const std::set<std::string>& set) {
    auto named = [&](const std::string& n) { return set.contains(doc::text::ascii_lower(n)); };
    auto names_one = [&](const doc::Viewport& vp) {
        return std::any_of(vp.frozen_layers.begin(), vp.frozen_layers.end(), named) ||
               std::any_of(vp.layer_colors.begin(), vp.layer_colors.end(), [&](const auto& p) { return named(p.first); });
    };
    auto clean = [&](doc::Store& store) {
        std::vector<doc::Handle> touched;
        for (const doc::Entity& e : store.iter()) {
            if (const auto* vp = doc::get_if<doc::Viewport>(&e.kind); vp != nullptr && names_one(*vp)) {
                touched.push_back(e.handle);
            }
        }
        for (doc::Handle h : touched) {
            store.update(h, [&](doc::Entity& e) {
                auto& vp = doc::get<doc::Viewport>(e.kind);
                std::erase_if(vp.frozen_layers, named);
                std::erase_if(vp.layer_colors, [&](const auto& p) { return named(p.first); });
            });
        }
    };
    for (doc::DrawingLayout& layout : d.layouts) clean(layout.entities);
    for (auto& [name, block] : d.blocks) {
        if (block == nullptr) continue;
        const bool any = std::any_of(block->entities.iter().begin(), block->entities.iter().end(), [&](const doc::Entity& e) {
            const auto* vp = doc::get_if<doc::Viewport>(&e.kind);
            return vp != nullptr && names_one(*vp);
        });
        if (any) clean(doc::make_mut(block).entities);
    }
    std::erase_if(d.layers, [&](const doc::Layer& l) { return set.contains(doc::text::ascii_lower(l.name)); });
}

std::string layers_text(const std::vector<std::string>& names) {
    std::string quoted;
    for (const std::string& n : names) quoted += (quoted.empty() ? "\"" : ", \"") + n + "\"";
    return (names.size() == 1 ? "layer " : "layers ") + quoted;
}

std::string objects_text(std::size_t n) { return n == 1 ? "1 object" : fmt::format("{} objects", n); }

}  // namespace

std::expected<json, CommandError> laydel_run(Session& session, const json& params) {
    std::vector<std::string> names = read_layer_names(params, "names");
    for (std::string& n : read_layer_names(params, "name")) names.push_back(std::move(n));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    auto layers = merge_layers(*entry->model, names, true, "laydel", "names");
    if (!layers) return std::unexpected(std::move(layers.error()));
    const std::set<std::string> set = layer_name_set(*layers);

    doc::Document& d = doc::make_mut(entry->model);
    std::size_t erased = 0;
    for_each_store_with(d, set, [&](doc::Store& store) {
        std::vector<doc::Handle> doomed;
        for (const doc::Entity& e : store.iter()) {
            if (on_layers(e, set)) doomed.push_back(e.handle);
        }
        for (doc::Handle h : doomed) erased += store.remove(h) ? 1 : 0;
    });
    forget_layers(d, set);
    session.set_selection({});
    const std::string message = fmt::format("Deleted {} and {}.", layers_text(*layers), objects_text(erased));
    return json{{"deleted", *layers}, {"erased", erased}, {"message", message}};
}

std::expected<json, CommandError> laymrg_run(Session& session, const json& params) {
    const auto to_value = params.is_object() ? params.find("to") : params.end();
    if (!params.is_object() || to_value == params.end() || !to_value->is_string()) {
        return std::unexpected(CommandError::invalid_params("laymrg", "`to` is required"));
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const std::string_view to = doc::text::trim(to_value->get_ref<const std::string&>());
    const doc::Layer* target_layer = entry->model->layer(to);
    if (target_layer == nullptr) {
        return std::unexpected(CommandError::invalid_params("laymrg", fmt::format("no layer `{}`", to)));
    }
    const std::string target = target_layer->name;
    if (target.find('|') != std::string::npos) {
        return std::unexpected(
            CommandError::invalid_params("laymrg", fmt::format("cannot merge into xref-dependent layer \"{}\"", target)));
    }
    auto layers = merge_layers(*entry->model, read_layer_names(params, "from"), false, "laymrg", "from");
    if (!layers) return std::unexpected(std::move(layers.error()));
    for (const std::string& n : *layers) {
        if (doc::text::iequals(n, target)) {
            return std::unexpected(
                CommandError::invalid_params("laymrg", fmt::format("cannot merge layer \"{}\" into itself", n)));
        }
    }
    const std::set<std::string> set = layer_name_set(*layers);
    const std::string current = entry->model->header.get_str("CLAYER", "0");

    doc::Document& d = doc::make_mut(entry->model);
    std::size_t moved = 0;
    for_each_store_with(d, set, [&](doc::Store& store) {
        std::vector<doc::Handle> on;
        for (const doc::Entity& e : store.iter()) {
            if (on_layers(e, set)) on.push_back(e.handle);
        }
        for (doc::Handle h : on) store.update(h, [&](doc::Entity& e) { e.common.layer = target; });
        moved += on.size();
    });
    forget_layers(d, set);
    std::string message =
        fmt::format("Merged {} into \"{}\": {} moved.", layers_text(*layers), target, objects_text(moved));
    if (set.contains(doc::text::ascii_lower(current))) {
        for (doc::Layer& l : d.layers) {
            if (l.name == target) l.frozen = false;
        }
        d.header.set("CLAYER", doc::HeaderValue::Text{target});
        message += fmt::format("\nLayer \"{}\" is now current.", target);
    }
    return json{{"merged", *layers}, {"into", target}, {"moved", moved}, {"message", message}};
}

CommandList commands() {
    CommandList rows;
    CommandSpec merge;
    merge.name = "laymrg";
    merge.label = "Layer Merge";
    merge.menu_path = {"Format", "Layer Tools", "Layer Merge"};
    merge.params_doc = "{from: [names], to} (the from layers' objects move to `to`, then the from layers are deleted)";
    merge.guard = &require_document;
    merge.run = &laymrg_run;
    merge.records_undo = true;
    rows.push_back(std::move(merge));
    CommandSpec del;
    del.name = "laydel";
    del.label = "Layer Delete";
    del.menu_path = {"Format", "Layer Tools", "Layer Delete"};
    del.params_doc = "{names: [...]} (deletes the layers and every object on them)";
    del.guard = &require_document;
    del.run = &laydel_run;
    del.records_undo = true;
    rows.push_back(std::move(del));
    return rows;
}

}  // namespace plandrix::engine::cmd::layer
