// Unmodelled entities written back into their spaces, each before the
// written record that followed it in its space's drawing order.

#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {

namespace {

struct Space {
    std::optional<std::size_t> insertion_point;
    std::optional<std::string> block_record;
    const doc::Store* store = nullptr;
    bool paper = false;
    std::string section;
};

bool is_structural(std::string_view upper) {
    for (const char* s : {"EOF", "TABLE", "BLOCK", "CLASS", "ENDSEC", "ENDTAB", "ENDBLK", "SEQEND", "VERTEX", "ATTRIB",
                          "SECTION"})
        if (upper == s) return true;
    return false;
}

std::optional<Groups> kept_entity_record(const doc::Entity& e, const doc::Unknown& u, const Space& space) {
    const std::string_view trimmed = dxf::trim(u.dxf_type);
    if (trimmed.empty() || trimmed.size() != u.dxf_type.size() || is_structural(name_key(trimmed)))
        return std::nullopt;
    auto text = [](std::int32_t code, std::string v) { return dxf::Group(code, dxf::Value::text(std::move(v))); };
    Groups head{text(0, u.dxf_type), text(5, hex(e.handle.value)), text(330, *space.block_record)};
    Groups body;
    bool paper_mark = false, layer_seen = false, marker_seen = false, owner_dropped = false;
    for (std::size_t i = 0; i < u.tags.size(); ++i) {
        const RawTag& t = u.tags[i];
        if (t.code > 999) break;
        if (t.code == 102) {
            // Brace groups (reactors, extension dictionary) come back from
            // the entity's extras, not from its kept tags.
            if (dxf::trim(t.value).starts_with("{"))
                while (i + 1 < u.tags.size() && u.tags[i + 1].code != 102 && u.tags[i + 1].code <= 999) ++i;
            continue;
        }
        if (t.code == 5 || t.code == 67) continue;
        if (t.code == 8) {
            body.push_back(text(8, e.common.layer.str()));
            layer_seen = true;
            continue;
        }
        if (t.code == 330 && !owner_dropped && !marker_seen) {
            owner_dropped = true;
            continue;
        }
        if (t.code == 330) owner_dropped = true;
        if (t.code == 100) {
            marker_seen = true;
            body.push_back(typed_group(t));
            if (dxf::trim(t.value) == "AcDbEntity" && space.paper && !paper_mark) {
                body.emplace_back(67, dxf::Value::integer(1));
                paper_mark = true;
            }
            continue;
        }
        body.push_back(typed_group(t));
    }
    if (space.paper && !paper_mark) head.emplace_back(67, dxf::Value::integer(1));
    if (!layer_seen) head.push_back(text(8, e.common.layer.str()));
    head.insert(head.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    return head;
}

}  // namespace

InsertionMap place_kept_entities(const PlacementInputs& in) {
    const doc::Document& d = in.document;
    std::vector<Space> spaces;
    const std::vector<const doc::DrawingLayout*> layouts = d.layouts_in_order();

    Space model{.insertion_point = in.end_of_entities,
                .block_record = block_record_handle(in.names, "*Model_Space"),
                .store = &d.model,
                .paper = false,
                .section = "ENTITIES"};
    if (!layouts.empty())
        for (const doc::Entity& e : layouts.front()->entities.iter())
            if (auto it = in.entity_records.find(e.handle.value); it != in.entity_records.end()) {
                model.insertion_point = it->second;
                break;
            }
    spaces.push_back(std::move(model));
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const std::string name = k == 0 ? "*Paper_Space" : "*Paper_Space" + std::to_string(k - 1);
        spaces.push_back({.insertion_point = k == 0 ? in.end_of_entities : find_block_end(in.records, in.groups, name),
                          .block_record = block_record_handle(in.names, name),
                          .store = &layouts[k]->entities,
                          .paper = true,
                          .section = k == 0 ? "ENTITIES" : "BLOCKS"});
    }
    for (const auto& [name, block] : d.blocks) {
        spaces.push_back({.insertion_point = find_block_end(in.records, in.groups, name),
                          .block_record = block_record_handle(in.names, name),
                          .store = &block->entities,
                          .paper = false,
                          .section = "BLOCKS"});
    }

    InsertionMap map;
    for (const Space& space : spaces) {
        if (!space.insertion_point || !space.block_record) continue;
        std::vector<std::pair<std::string, Groups>> pending;
        for (const doc::Entity& e : space.store->iter()) {
            const auto* u = doc::get_if<doc::Unknown>(&e.kind);
            if (u == nullptr) {
                const auto it = in.entity_records.find(e.handle.value);
                if (it != in.entity_records.end() && !pending.empty()) {
                    auto& list = map[it->second];
                    list.insert(list.end(), std::make_move_iterator(pending.begin()),
                                std::make_move_iterator(pending.end()));
                    pending.clear();
                }
                continue;
            }
            if (in.ac1027 && doc::dxf_raw::has_inline_modeler_geometry(*u, e.handle, in.modeler_geometry)) continue;
            if (auto record = kept_entity_record(e, *u, space)) pending.emplace_back(space.section, std::move(*record));
        }
        if (!pending.empty()) {
            auto& list = map[*space.insertion_point];
            list.insert(list.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
        }
    }

    // Kept proxy entities carry the class number of the written file, or
    // are left out when their class is not written.
    for (auto& [at, list] : map)
        std::erase_if(list, [&](std::pair<std::string, Groups>& entry) {
            Groups& g = entry.second;
            if (g.empty() || !is_proxy_type(g.front().value.to_text())) return false;
            const auto number = proxy_class_number(kept_record_body(g));
            const auto [valid, mapped] = map_class_number(d.raw_sections ? *d.raw_sections : RawSections{},
                                                          in.class_map, number.has_value(), number.value_or(0));
            if (!valid) return true;
            Groups rest(g.begin() + 1, g.end());
            set_class_number(rest, mapped);
            std::copy(rest.begin(), rest.end(), g.begin() + 1);
            return false;
        });
    return map;
}

}  // namespace plandrix::io::dxf_raw
