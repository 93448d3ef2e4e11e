#include "engine/cmd/modify/purge_rules.hpp"

#include <initializer_list>

#include "doc/text.hpp"

namespace plandrix::engine::cmd::modify::purge {

namespace {

bool name_purgeable(std::initializer_list<std::string_view> kept, std::string_view current,
                    const std::set<std::string>& used, std::string_view name) {
    for (const std::string_view k : kept) {
        if (doc::text::iequals(k, name)) return false;
    }
    if (doc::text::iequals(current, name)) return false;
    return !used.contains(doc::text::ascii_lower(name));
}

// Unicode White_Space.
bool white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Whether the UTF-8 text is white space only; a byte that starts no valid
// character is not white space.
bool blank(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            len = 1, c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F;
        } else {
            return false;  // four-byte characters hold no white space
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80) return false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!white(c)) return false;
        i += len;
    }
    return true;
}

}  // namespace

bool layer_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name) {
    return name_purgeable({"0", "defpoints"}, current, used, name);
}

bool linetype_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name) {
    return name_purgeable({"bylayer", "byblock", "continuous"}, current, used, name);
}

bool style_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name) {
    return name_purgeable({"standard"}, current, used, name);
}

bool block_purgeable(const std::set<std::string>& used, std::string_view name) {
    return !used.contains(doc::text::ascii_upper(name));
}

std::optional<std::string> entity_dimstyle_name(const doc::Entity& entity) {
    if (const auto* d = doc::get_if<doc::Dimension>(&entity.kind)) return d->style;
    if (const auto* l = doc::get_if<doc::Leader>(&entity.kind)) return l->style;
    if (const auto* t = doc::get_if<doc::Tolerance>(&entity.kind)) return t->style;
    return std::nullopt;
}

bool purge_entity_test(std::uint8_t kind, const doc::Entity& entity) {
    const doc::EntityKind& k = entity.kind;
    if (kind == kZeroLength) {
        if (const auto* l = doc::get_if<doc::Line>(&k)) return l->a.x == l->b.x && l->a.y == l->b.y && l->a.z == l->b.z;
        if (const auto* c = doc::get_if<doc::Circle>(&k)) return c->radius == 0.0;
        if (const auto* a = doc::get_if<doc::Arc>(&k)) return a->radius == 0.0;
        if (const auto* pl = doc::get_if<doc::LwPolyline>(&k)) {
            if (pl->vertices.empty()) return false;
            const doc::Vec2 p = pl->vertices.front().p;
            for (const auto& v : pl->vertices) {
                if (!(v.p.x == p.x && v.p.y == p.y)) return false;
            }
            return true;
        }
        if (const auto* p3 = doc::get_if<doc::Polyline3d>(&k)) {
            if (p3->points.empty()) return false;
            const doc::Vec3 p = p3->points.front();
            for (const doc::Vec3& v : p3->points) {
                if (!(v.x == p.x && v.y == p.y && v.z == p.z)) return false;
            }
            return true;
        }
        return false;
    }
    if (const auto* t = doc::get_if<doc::Text>(&k)) return blank(t->value);
    if (const auto* m = doc::get_if<doc::MText>(&k)) return blank(m->contents);
    return false;
}

bool annotation_scale_candidate(const doc::Document& document, const doc::Entity& entity) {
    if (entity.common.anno_scales.empty()) return false;
    const auto& k = entity.kind;
    const bool annotation = doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k) ||
                            doc::holds_alternative<doc::Insert>(k) || doc::holds_alternative<doc::Dimension>(k) ||
                            doc::holds_alternative<doc::MLeader>(k) || doc::holds_alternative<doc::Hatch>(k);
    if (!annotation) return false;
    if (document.layers.empty()) return true;
    for (const doc::Layer& layer : document.layers) {
        if (doc::text::iequals(layer.name, entity.common.layer.view()))
            return layer.on && !layer.frozen && !layer.locked;
    }
    return true;
}

}  // namespace plandrix::engine::cmd::modify::purge
