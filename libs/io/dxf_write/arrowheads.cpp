#include "io/dxf_write/arrowheads.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doc/text.hpp"

#if __has_include("io/dxf_read/arrowheads.hpp")
#include "io/dxf_read/arrowheads.hpp"
#define PLANDRIX_HAS_BUILTIN_ARROWHEADS 1
#endif

namespace plandrix::io::dxf_write {

namespace {

// The built-in arrowhead a name stands for: its block name and its drawing.
// Seam until the reader's arrowhead table is in: no name is built in.
std::optional<std::pair<std::string, std::uint8_t>> builtin_arrowhead(std::string_view name) {
#ifdef PLANDRIX_HAS_BUILTIN_ARROWHEADS
    return dxf_read::arrowhead_name(name);
#else
    (void)name;
    return std::nullopt;
#endif
}

std::vector<doc::Entity> builtin_arrowhead_entities(std::uint8_t kind) {
#ifdef PLANDRIX_HAS_BUILTIN_ARROWHEADS
    return dxf_read::standard_arrowhead_entities(kind);
#else
    (void)kind;
    return {};
#endif
}

}  // namespace

std::optional<nlohmann::json> dimension_override_json(std::string_view field,
                                                      const nlohmann::json& value) {
    const auto key = doc::DimStyle::field_key(field);
    if (!key) return std::nullopt;
    const doc::DimStyle style = doc::DimStyle::standard().with_overrides({{std::string(*key), value}});
    const nlohmann::json json = style.to_json();
    const auto it = json.find(std::string(*key));
    if (it == json.end()) return std::nullopt;
    return *it;
}

void prepare_arrowhead_blocks(SavePrep& prep) {
    std::vector<std::string> names;
    for (const doc::DimStyle& s : prep.document.dim_styles)
        names.insert(names.end(), {s.arrow_block, s.arrow_block1, s.arrow_block2, s.leader_arrow_block});
    for (const doc::Entity* e : prep.all_entities) {
        const auto* dim = kind_of<doc::Dimension>(e->kind);
        if (dim == nullptr) continue;
        for (const auto& [key, value] : dim->overrides) {
            const auto field = doc::DimStyle::field_key(key);
            if (!field || (*field != "arrowBlock" && *field != "leaderArrowBlock")) continue;
            const auto json = dimension_override_json(*field, value);
            if (json && json->is_string()) names.push_back(json->get<std::string>());
        }
    }
    NameHandleMap& map = prep.plan.arrowhead_blocks;
    auto user_block = [&](std::string_view name) -> const UserBlockRecord* {
        for (const UserBlockRecord& r : prep.user_blocks)
            if (doc::text::iequals(r.name, name)) return &r;
        return nullptr;
    };
    for (const std::string& n : names) {
        const std::string trimmed(dxf::trim(n));
        const std::string key = GroupWriter::upper(trimmed);
        if (map.contains(key)) continue;
        if (const UserBlockRecord* r = user_block(trimmed)) {
            map.emplace(key, r->handle);
            continue;
        }
        const auto builtin = builtin_arrowhead(n);
        if (!builtin) continue;
        const auto& [block_name, kind] = *builtin;
        const auto generated = std::find_if(prep.arrowhead_blocks.begin(), prep.arrowhead_blocks.end(),
                                            [&](const GeneratedBlock& b) { return doc::text::iequals(b.name, block_name); });
        if (generated != prep.arrowhead_blocks.end()) {
            map.emplace(key, generated->handle);
        } else if (const UserBlockRecord* r = user_block(block_name)) {
            map.emplace(key, r->handle);
        } else {
            GeneratedBlock block{block_name, prep.writer.take_handle(), builtin_arrowhead_entities(kind)};
            map.emplace(key, block.handle);
            prep.arrowhead_blocks.push_back(std::move(block));
        }
    }
}

}  // namespace plandrix::io::dxf_write
