#include "engine/model_services.hpp"

#include <cmath>

#include "doc/cow.hpp"
#include "doc/json_read.hpp"
#include "doc/text.hpp"

namespace plandrix::engine {

namespace {

template <class F>
void for_each_entity(const doc::Document& doc, F&& visit) {
    for (const doc::Entity& e : doc.model.iter()) visit(e);
    for (const doc::DrawingLayout& layout : doc.layouts)
        for (const doc::Entity& e : layout.entities.iter()) visit(e);
    for (const auto& [name, block] : doc.blocks)
        for (const doc::Entity& e : block->entities.iter()) visit(e);
}

// Sets the layer of the matching objects of one store.
std::uint64_t move_matching(doc::Store& store, const std::set<std::string, std::less<>>& names,
                            std::string_view target) {
    std::vector<doc::Handle> handles;
    for (const doc::Entity& e : store.iter())
        if (names.contains(doc::text::ascii_lower(e.common.layer))) handles.push_back(e.handle);
    for (doc::Handle h : handles) store.update(h, [&](doc::Entity& e) { e.common.layer = std::string(target); });
    return handles.size();
}

constexpr std::string_view kGripActions[] = {"addVertex", "removeVertex", "toArc", "toLine", "lengthen", "radius"};

}  // namespace

std::vector<std::string> entity_linetype_names(const doc::Document& doc) {
    std::vector<std::string> out;
    for_each_entity(doc, [&](const doc::Entity& e) { out.push_back(e.common.linetype); });
    return out;
}

std::vector<std::string> dimension_linetype_names(const doc::Document& doc) {
    std::vector<std::string> out;
    for_each_entity(doc, [&](const doc::Entity& e) {
        const auto* dim = doc::get_if<doc::Dimension>(&e.kind);
        if (dim == nullptr) return;
        for (const char* key : {"dimLinetype", "extLinetype1", "extLinetype2"}) {
            const auto it = dim->overrides.find(key);
            if (it != dim->overrides.end() && it->second.is_string()) out.push_back(it->second.get<std::string>());
        }
    });
    return out;
}

std::uint64_t merge_layer_entities(doc::Document& doc, const std::set<std::string, std::less<>>& names,
                                   std::string_view target) {
    std::uint64_t moved = move_matching(doc.model, names, target);
    for (doc::DrawingLayout& layout : doc.layouts) moved += move_matching(layout.entities, names, target);
    for (auto& [name, block] : doc.blocks) {
        if (block->xref_path) continue;
        bool any = false;
        for (const doc::Entity& e : block->entities.iter())
            if (names.contains(doc::text::ascii_lower(e.common.layer))) {
                any = true;
                break;
            }
        if (any) moved += move_matching(doc::make_mut(block).entities, names, target);
    }
    return moved;
}

bool parallel_to_any(std::span<const doc::Vec2> directions, doc::Vec2 a, doc::Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    const doc::Vec2 u = len > 1e-9 ? doc::Vec2{dx / len, dy / len} : doc::Vec2{0.0, 0.0};
    for (const doc::Vec2& e : directions)
        if (std::fabs(u.y * e.x - u.x * e.y) <= 1e-9) return true;
    return false;
}

std::expected<GripAction, std::string> grip_action_from_json(const nlohmann::json& value) {
    const auto by_name = [](std::string_view name) -> std::expected<GripAction, std::string> {
        for (std::size_t i = 0; i < std::size(kGripActions); ++i)
            if (kGripActions[i] == name) return static_cast<GripAction>(i);
        return std::unexpected(doc::json_read::unknown_variant(name, kGripActions).message());
    };
    if (value.is_string()) return by_name(value.get_ref<const std::string&>());
    if (value.is_object()) {
        if (value.size() != 1) return std::unexpected(doc::json_read::invalid_length(value.size(), "string or map").message());
        const auto member = value.begin();
        const std::string& key = member.key();
        const nlohmann::json& inner = member.value();
        if (!inner.is_null()) return std::unexpected(doc::json_read::invalid_type(inner, "unit variant").message());
        return by_name(key);
    }
    return std::unexpected(doc::json_read::invalid_type(value, "string or map").message());
}

}  // namespace plandrix::engine
