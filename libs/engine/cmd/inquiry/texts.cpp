#include "engine/cmd/inquiry/texts.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/inquiry/query.hpp"
#include "fonts/mtext.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {

using nlohmann::json;
namespace text = doc::text;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// White space as Unicode defines it removed from both ends.
std::string_view trim_unicode(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t c = 0;
        const std::size_t n = text::decode_utf8(s, begin, c);
        if (!is_unicode_space(c)) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        char32_t c = 0;
        text::decode_utf8(s, start, c);
        if (!is_unicode_space(c)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

struct TextsParams {
    std::optional<std::string> contains;  // lower-cased
    std::optional<std::string> layer;     // lower-cased
    std::optional<WindowRect> window;
    std::uint64_t limit = 200;
    std::uint64_t offset = 0;
};

std::expected<TextsParams, CommandError> read_params(const json& params) {
    TextsParams p;
    if (!params.is_object() || params.empty()) return p;
    const auto read_text = [&](std::string_view key) -> std::expected<std::optional<std::string>, CommandError> {
        const json* v = param_value(params, key);
        if (v == nullptr || v->is_null()) return std::nullopt;
        if (!v->is_string())
            return std::unexpected(CommandError::invalid_params("texts", fmt::format("`{}` must be a string", key)));
        return text::unicode_lower(v->get_ref<const std::string&>());
    };
    auto contains = read_text("contains");
    if (!contains) return std::unexpected(contains.error());
    p.contains = *contains;
    auto layer = read_text("layer");
    if (!layer) return std::unexpected(layer.error());
    p.layer = *layer;
    // The window reads as the entities query reads it.
    json window_only = json::object();
    if (const json* w = param_value(params, "window")) window_only["window"] = *w;
    auto q = read_query_params("texts", window_only, 200);
    if (!q) return std::unexpected(q.error());
    p.window = q->window;
    auto limit = whole_number_param("texts", params, "limit", 200);
    if (!limit) return std::unexpected(limit.error());
    p.limit = *limit;
    auto offset = whole_number_param("texts", params, "offset", 0);
    if (!offset) return std::unexpected(offset.error());
    p.offset = *offset;
    return p;
}

struct Candidate {
    const char* type;
    std::string_view value;
    doc::Vec3 at;
    double height;
    double rotation;  // radians
    std::string_view style;
    std::optional<std::string_view> tag;
};

void push_text_item(const Candidate& c, const doc::Entity& entity, const TextsParams& p, std::vector<json>& items) {
    const std::string_view trimmed = trim_unicode(c.value);
    if (trimmed.empty()) return;
    if (p.contains && text::unicode_lower(trimmed).find(*p.contains) == std::string::npos) return;
    if (p.window && !(p.window->min_x <= c.at.x && c.at.x <= p.window->max_x && p.window->min_y <= c.at.y &&
                      c.at.y <= p.window->max_y))
        return;
    json item{{"at", json::array({finite_or_null(c.at.x), finite_or_null(c.at.y)})},
              {"handle", entity.handle.to_hex()},
              {"height", finite_or_null(c.height)},
              {"layer", entity.common.layer},
              {"rotation", finite_or_null(c.rotation * kDegreesPerRadian)},
              {"style", std::string(c.style)},
              {"text", std::string(trimmed)},
              {"type", c.type}};
    if (c.tag) item["tag"] = std::string(*c.tag);
    items.push_back(std::move(item));
}

}  // namespace

std::expected<json, CommandError> run_texts(Session& session, const json& params) {
    auto read = read_params(params);
    if (!read) return std::unexpected(read.error());
    const TextsParams& p = *read;
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Store* store = current_query_space(session);
    if (store == nullptr) return json{{"count", 0}, {"offset", p.offset}, {"returned", 0}, {"texts", json::array()}};

    std::vector<json> items;
    for (const doc::Entity& e : store->iter()) {
        if (p.layer && text::unicode_lower(e.common.layer) != *p.layer) continue;
        if (const auto* t = doc::get_if<doc::Text>(&e.kind)) {
            push_text_item({"Text", t->value, t->insert, t->height, t->rotation, t->style, std::nullopt}, e, p, items);
        } else if (const auto* m = doc::get_if<doc::MText>(&e.kind)) {
            const std::string plain = fonts::mtext_plain_text(m->contents);
            push_text_item({"MText", plain, m->insert, m->height, m->rotation, m->style, std::nullopt}, e, p, items);
        } else if (const auto* r = doc::get_if<doc::Insert>(&e.kind)) {
            for (const doc::Attrib& a : r->attribs) {
                if (a.invisible) continue;
                push_text_item({"Attribute", a.text.value, a.text.insert, a.text.height, a.text.rotation, a.text.style,
                                std::string_view(a.tag)},
                               e, p, items);
            }
        } else if (const auto* ml = doc::get_if<doc::MLeader>(&e.kind)) {
            if (!ml->text) continue;
            const std::string plain = fonts::mtext_plain_text(ml->text->contents);
            push_text_item({"MLeader", plain, ml->text->insert, ml->text->height, ml->text->rotation, ml->text->style,
                            std::nullopt},
                           e, p, items);
        }
    }
    json page = json::array();
    const std::uint64_t count = items.size();
    for (std::uint64_t i = p.offset; i < count && i - p.offset < p.limit; ++i) page.push_back(std::move(items[i]));
    const std::uint64_t returned = page.size();
    return json{{"count", count}, {"offset", p.offset}, {"returned", returned}, {"texts", std::move(page)}};
}

}  // namespace plandrix::engine::inquiry
