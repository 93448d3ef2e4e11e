#include "io/dxf_read/arrowheads.hpp"

#include <map>

#include "io/dxf_read/entity_groups.hpp"
#include "render/arrowhead.hpp"

namespace plandrix::io::dxf_read {

namespace {

// The arrowhead kind a name stands for (leading underscores skipped, ASCII
// case ignored); 0 for closed filled and for every unknown name.
std::uint8_t arrowhead_kind(std::string_view name) {
    while (name.starts_with('_')) name.remove_prefix(1);
    static const std::map<std::string, std::uint8_t> kinds{
        {"closedblank", 1}, {"blank", 1}, {"closed", 2}, {"dot", 3}, {"dotsmall", 4}, {"dotblank", 5},
        {"oblique", 6}, {"archtick", 7}, {"architecturaltick", 7}, {"tick", 7}, {"open", 8}, {"open90", 9},
        {"rightangle", 9}, {"open30", 10}, {"origin", 11}, {"originindicator", 11}, {"origin2", 12},
        {"originindicator2", 12}, {"small", 13}, {"boxfilled", 14}, {"boxblank", 15}, {"box", 15},
        {"datumfilled", 16}, {"datumtrianglefilled", 16}, {"datumblank", 17}, {"datumtriangle", 17},
        {"integral", 18}, {"none", 19}};
    const auto it = kinds.find(ascii_lower(name));
    return it == kinds.end() ? 0 : it->second;
}

// The built-in drawing of a kind: the arrowhead the renderer draws with its
// tip at the origin, pointing along +x, size 1.
render::Arrowhead arrowhead_shape(std::uint8_t kind) {
    return render::arrowhead({0.0, 0.0}, {1.0, 0.0}, 1.0, static_cast<render::ArrowKind>(kind));
}

}  // namespace

std::optional<std::pair<std::string, std::uint8_t>> arrowhead_name(std::string_view name) {
    const std::string trimmed(dxf::trim(name));
    if (trimmed.empty()) return std::nullopt;
    std::uint8_t kind = arrowhead_kind(trimmed);
    std::string canonical;
    if (kind != 0) {
        if (kind >= 19) kind = 19;
        canonical = std::string(kArrowheadNames[kind]);
    } else {
        std::string_view rest = trimmed;
        while (rest.starts_with('_')) rest.remove_prefix(1);
        const std::string lower = ascii_lower(rest);
        if (lower != "closedfilled" && lower != "filled") return std::nullopt;
        canonical = "_ClosedFilled";
    }
    bool plain = trimmed.size() > 1 && trimmed.front() == '_';
    for (std::size_t i = 1; plain && i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    return std::pair(plain ? trimmed : canonical, kind);
}

std::vector<doc::Entity> standard_arrowhead_entities(std::uint8_t kind) {
    const render::Arrowhead shape = arrowhead_shape(kind);
    std::vector<doc::Entity> out;
    doc::Common common;
    common.layer = "0";
    for (const std::vector<doc::Vec2>& stroke : shape.strokes)
        for (std::size_t i = 0; i + 1 < stroke.size(); ++i)
            out.push_back(doc::Entity{doc::Handle{}, common,
                                      doc::Line{doc::Vec3{stroke[i].x, stroke[i].y, 0.0},
                                                doc::Vec3{stroke[i + 1].x, stroke[i + 1].y, 0.0}}});
    for (std::size_t i = 0; i + 2 < shape.fill.size(); i += 3) {
        const doc::Vec3 a{shape.fill[i].x, shape.fill[i].y, 0.0};
        const doc::Vec3 b{shape.fill[i + 1].x, shape.fill[i + 1].y, 0.0};
        const doc::Vec3 c{shape.fill[i + 2].x, shape.fill[i + 2].y, 0.0};
        out.push_back(doc::Entity{doc::Handle{}, common, doc::Solid{{a, b, c, c}}});
    }
    return out;
}

bool is_standard_arrowhead(std::string_view name, const std::vector<const doc::Entity*>& entities) {
    const std::optional<std::pair<std::string, std::uint8_t>> a = arrowhead_name(name);
    if (!a) return false;
    const std::vector<doc::Entity> standard = standard_arrowhead_entities(a->second);
    if (standard.size() != entities.size()) return false;
    for (std::size_t i = 0; i < standard.size(); ++i)
        if (!(entities[i]->kind == standard[i].kind) || !(entities[i]->common == standard[i].common)) return false;
    return true;
}

}  // namespace plandrix::io::dxf_read
