#include "engine/cmd/inquiry/query.hpp"

#include "engine/cmd/inquiry/inspect.hpp"
#include "engine/cmd/inquiry/texts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "doc/curves.hpp"
#include "doc/text.hpp"
#include "engine/json_params.hpp"
#include "engine/outline.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {

using doc::Entity;
using nlohmann::json;
namespace text = doc::text;

namespace {

// The name a kind's style test compares, when the kind has one.
std::optional<std::string_view> style_name(const Entity& e) {
    if (const auto* t = doc::get_if<doc::Text>(&e.kind)) return t->style;
    if (const auto* t = doc::get_if<doc::MText>(&e.kind)) return t->style;
    if (const auto* t = doc::get_if<doc::AttDef>(&e.kind)) return t->text.style;
    if (const auto* d = doc::get_if<doc::Dimension>(&e.kind)) return d->style;
    if (const auto* l = doc::get_if<doc::Leader>(&e.kind)) return l->style;
    if (const auto* m = doc::get_if<doc::MLeader>(&e.kind)) return m->style;
    if (const auto* h = doc::get_if<doc::Hatch>(&e.kind)) return h->pattern;
    if (const auto* t = doc::get_if<doc::Table>(&e.kind)) return t->style;
    return std::nullopt;
}

// The name a kind's name test compares, when the kind has one.
std::optional<std::string_view> object_name(const Entity& e) {
    if (const auto* r = doc::get_if<doc::Insert>(&e.kind)) return r->block;
    if (const auto* i = doc::get_if<doc::Image>(&e.kind)) return i->name.empty() ? i->path : i->name;
    return std::nullopt;
}

bool same_optional_name(std::optional<std::string_view> a, std::optional<std::string_view> b) {
    if (!a && !b) return true;
    return a && b && text::iequals(*a, *b);
}

bool properties_equal(const Entity& a, const Entity& b, std::uint32_t mode) {
    const doc::Common& x = a.common;
    const doc::Common& y = b.common;
    if ((mode & 1) && !(x.color == y.color)) return false;
    if ((mode & 2) && !text::iequals(x.layer, y.layer)) return false;
    if ((mode & 4) && !text::iequals(x.linetype, y.linetype)) return false;
    if (mode & 8) {
        const double d = std::fabs(x.ltscale - y.ltscale);
        if (!(d <= std::max({std::fabs(x.ltscale), std::fabs(y.ltscale), 1.0}) * 1e-9)) return false;
    }
    if ((mode & 16) && !(x.lineweight == y.lineweight)) return false;
    if ((mode & 32) && !text::iequals(x.plot_style, y.plot_style)) return false;
    if ((mode & 64) && !same_optional_name(style_name(a), style_name(b))) return false;
    if ((mode & 128) && !same_optional_name(object_name(a), object_name(b))) return false;
    return true;
}

bool point_in(const WindowRect& r, doc::Vec2 p) {
    return r.min_x <= p.x && p.x <= r.max_x && r.min_y <= p.y && p.y <= r.max_y;
}

bool segments_cross(doc::Vec2 p, doc::Vec2 p2, doc::Vec2 a, doc::Vec2 a2) {
    const doc::Vec2 d{p2.x - p.x, p2.y - p.y};
    const doc::Vec2 e{a2.x - a.x, a2.y - a.y};
    const double c = e.y * d.x - e.x * d.y;
    const double scale = std::max(std::hypot(e.x, e.y) * std::hypot(d.x, d.y), 1e-300);
    if (std::fabs(c) < scale * 1e-14) return false;
    const double s = (e.y * (a.x - p.x) - e.x * (a.y - p.y)) / c;
    const double t = ((a.x - p.x) * d.y - (a.y - p.y) * d.x) / c;
    const auto within = [](double v) { return v >= -1e-9 && v <= 1.000000001; };
    return within(s) && within(t);
}

bool segment_touches(const WindowRect& r, doc::Vec2 p, doc::Vec2 q) {
    if (point_in(r, p) || point_in(r, q)) return true;
    const doc::Vec2 corners[] = {{r.min_x, r.min_y}, {r.max_x, r.min_y}, {r.max_x, r.max_y}, {r.min_x, r.max_y}};
    for (std::size_t i = 0; i < 4; ++i)
        if (segments_cross(p, q, corners[i], corners[(i + 1) % 4])) return true;
    return false;
}

// Even-odd: an edge counts when exactly one end lies strictly above the
// point and it crosses the point's level strictly to its right.
bool point_in_polygon(const std::vector<doc::Vec2>& poly, doc::Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const doc::Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) inside = !inside;
    }
    return inside;
}

std::optional<std::string> read_text(const json* v, std::string_view key, std::string_view command,
                                      std::optional<CommandError>& error) {
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
        error = CommandError::invalid_params(std::string(command), fmt::format("`{}` must be a string", key));
        return std::nullopt;
    }
    return text::ascii_lower(v->get_ref<const std::string&>());
}

std::optional<bool> read_flag(const json* v, std::string_view key, std::string_view command, bool fallback,
                              std::optional<CommandError>& error) {
    if (v == nullptr || v->is_null()) return fallback;
    if (!v->is_boolean()) {
        error = CommandError::invalid_params(std::string(command), fmt::format("`{}` must be true or false", key));
        return std::nullopt;
    }
    return v->get<bool>();
}

json transparency_value(const doc::Transparency& t) {
    if (std::holds_alternative<doc::Transparency::ByLayer>(t.value)) return "ByLayer";
    if (std::holds_alternative<doc::Transparency::ByBlock>(t.value)) return "ByBlock";
    return std::get<doc::Transparency::Percent>(t.value).value;
}

}  // namespace

std::string dxf_name(const Entity& entity) { return entity.kind.dxf_type_name(); }

bool matches_type(const Entity& entity, std::string_view requested) {
    return text::ascii_lower(entity.kind.display_name()) == requested ||
           text::ascii_lower(dxf_name(entity)) == requested;
}

bool is_similar_entity(const doc::Document& doc, std::span<const Entity* const> references, std::uint32_t mode,
                       const Entity& candidate) {
    if (!doc.is_shown(candidate)) return false;
    const std::string type = dxf_name(candidate);
    for (const Entity* ref : references) {
        if (!text::iequals(dxf_name(*ref), type)) continue;
        if (properties_equal(candidate, *ref, mode)) return true;
    }
    return false;
}

WindowRect WindowRect::from_corners(doc::Vec2 a, doc::Vec2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double window_tolerance(const WindowRect& r) {
    if (r.inverted()) return 5e-13;
    const auto span = [](double lo, double hi) {
        const double s = hi - lo;
        return std::isinf(s) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : s;
    };
    return std::max(span(r.min_x, r.max_x) + span(r.min_y, r.max_y), 1e-9) / 2000.0;
}

bool entity_in_window(const doc::Document& doc, const Entity& entity, const doc::Extents* known, const WindowRect& r,
                      bool crossing, double tolerance) {
    const doc::Extents box = known ? *known : doc.entity_extents(entity);
    const bool infinite = doc::holds_alternative<doc::Ray>(entity.kind) || doc::holds_alternative<doc::XLine>(entity.kind);
    if (infinite) {
        if (!crossing) return false;
    } else {
        if (box.is_empty()) return false;
        const bool inside = r.min_x <= box.min.x && box.max.x <= r.max_x && r.min_y <= box.min.y && box.max.y <= r.max_y;
        if (!crossing || inside) return inside;
        if (r.inverted() || box.min.y > r.max_y || r.min_y > box.max.y || box.min.x > r.max_x || r.min_x > box.max.x)
            return false;
    }
    for (const OutlinePath& path : entity_outline(doc, entity, tolerance)) {
        if (path.empty()) continue;
        if (path.size() == 1) {
            if (point_in(r, path.front())) return true;
            continue;
        }
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            if (segment_touches(r, path[i], path[i + 1])) return true;
    }
    // The window may lie inside the entity.
    if (r.inverted() || box.is_empty()) return false;
    const auto in_box = [&](double x, double y) {
        return box.min.x <= x && x <= box.max.x && box.min.y <= y && y <= box.max.y;
    };
    if (!in_box(r.min_x, r.min_y) || !in_box(r.max_x, r.max_y)) return false;
    if (doc::holds_alternative<doc::Text>(entity.kind) || doc::holds_alternative<doc::MText>(entity.kind) ||
        doc::holds_alternative<doc::Insert>(entity.kind))
        return true;
    if (doc::holds_alternative<doc::Solid>(entity.kind) || doc::holds_alternative<doc::Trace>(entity.kind)) {
        const doc::Vec2 corners[] = {{r.min_x, r.min_y}, {r.max_x, r.min_y}, {r.max_x, r.max_y}, {r.min_x, r.max_y}};
        for (const doc::Curve& curve : doc::curves(entity.kind)) {
            const auto* poly = std::get_if<doc::Curve::Polygon>(&curve.value);
            if (poly == nullptr || poly->points.size() < 3) continue;
            if (std::all_of(std::begin(corners), std::end(corners),
                            [&](doc::Vec2 c) { return point_in_polygon(poly->points, c); }))
                return true;
        }
    }
    return false;
}

std::expected<std::uint64_t, CommandError> whole_number_param(std::string_view command, const json& params,
                                                              std::string_view key, std::uint64_t default_value) {
    const json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return default_value;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::unexpected(
        CommandError::invalid_params(std::string(command), fmt::format("`{}` must be a whole number, 0 or more", key)));
}

std::expected<QueryParams, CommandError> read_query_params(std::string_view command, const json& params,
                                                           std::uint64_t default_limit) {
    QueryParams q;
    q.limit = default_limit;
    if (!params.is_object() || params.empty()) return q;
    std::optional<CommandError> error;
    q.type = read_text(param_value(params, "type"), "type", command, error);
    if (error) return std::unexpected(*error);
    q.layer = read_text(param_value(params, "layer"), "layer", command, error);
    if (error) return std::unexpected(*error);
    if (const json* w = param_value(params, "window"); w != nullptr && !w->is_null()) {
        std::optional<doc::Vec2> a, b;
        if (w->is_array() && w->size() == 2) {
            a = parse_point_value((*w)[0]);
            b = parse_point_value((*w)[1]);
        }
        if (!a || !b)
            return std::unexpected(CommandError::invalid_params(
                std::string(command), "`window` must be two corner points [[x0, y0], [x1, y1]]"));
        q.window = WindowRect::from_corners(*a, *b);
    }
    const auto crossing = read_flag(param_value(params, "crossing"), "crossing", command, true, error);
    if (error) return std::unexpected(*error);
    q.crossing = *crossing;
    const auto selected = read_flag(param_value(params, "selected"), "selected", command, false, error);
    if (error) return std::unexpected(*error);
    q.selected = *selected;
    auto limit = whole_number_param(command, params, "limit", default_limit);
    if (!limit) return std::unexpected(limit.error());
    q.limit = *limit;
    auto offset = whole_number_param(command, params, "offset", 0);
    if (!offset) return std::unexpected(offset.error());
    q.offset = *offset;
    return q;
}

const doc::Store* current_query_space(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return nullptr;
    const doc::Document& doc = *entry->model;
    const std::string* name = entry->current_space.layout_name();
    if (name == nullptr) return &doc.model;
    for (const doc::DrawingLayout& layout : doc.layouts)
        if (layout.name == *name) return &layout.entities;
    return nullptr;
}

bool matches_shape_query(const QueryContext& q, const Entity& entity) {
    if (q.params.type && !matches_type(entity, *q.params.type)) return false;
    if (q.params.layer && text::ascii_lower(entity.common.layer) != *q.params.layer) return false;
    if (q.params.window && !entity_in_window(q.doc, entity, nullptr, *q.params.window, q.params.crossing, q.tolerance))
        return false;
    return true;
}

bool matches_entity_query(const QueryContext& q, const Entity& entity) {
    if (q.selection != nullptr && !q.selection->contains(entity.handle.value)) return false;
    return matches_shape_query(q, entity);
}

json entity_summary(const Entity& entity) {
    return {{"handle", entity.handle.to_hex()},
            {"type", std::string(entity.kind.display_name())},
            {"layer", entity.common.layer},
            {"color", entity.common.color.display_name()},
            {"transparency", transparency_value(entity.common.transparency)},
            {"geometry", entity.kind.serialize()}};
}

std::expected<json, CommandError> run_entities(Session& session, const json& params) {
    auto read = read_query_params("entities", params, 500);
    if (!read) return std::unexpected(read.error());
    const QueryParams& q = *read;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Store* store = current_query_space(session);
    if (store == nullptr) return json{{"count", 0}, {"entities", json::array()}, {"returned", 0}};

    std::unordered_set<std::uint64_t> selection;
    if (q.selected)
        for (doc::Handle h : entry->selection) selection.insert(h.value);
    const QueryContext ctx{*entry->model, q, q.selected ? &selection : nullptr,
                           q.window ? window_tolerance(*q.window) : 0.0};
    const bool filtered = q.selected || q.type || q.layer || q.window;

    // References to the matches; summaries only for the page.
    std::vector<const Entity*> matches;
    if (!filtered) matches.reserve(store->len());
    for (const Entity& e : store->iter())
        if (!filtered || matches_entity_query(ctx, e)) matches.push_back(&e);

    json page = json::array();
    const std::uint64_t count = matches.size();
    for (std::uint64_t i = q.offset; i < count && i - q.offset < q.limit; ++i) page.push_back(entity_summary(*matches[i]));
    const std::uint64_t returned = page.size();
    return json{{"count", count}, {"entities", std::move(page)}, {"offset", q.offset}, {"returned", returned}};
}

CommandList commands() {
    CommandList rows;
    CommandSpec entities;
    entities.name = "entities";
    entities.label = "Query Entities";
    entities.params_doc =
        "{type?, layer?, selected?: bool (default false; true = current selection in active space), "
        "window?: [[x,y],[x,y]], crossing?: bool (default true; false = entirely inside), limit?, offset?} "
        "→ {count (all matches), returned, offset, entities}";
    entities.guard = &require_document;
    entities.run = &run_entities;
    rows.push_back(std::move(entities));

    CommandSpec inspect;
    inspect.name = "drawing.inspect";
    inspect.label = "Inspect Drawing";
    inspect.params_doc = "{entities?: bool, limit?: n}";
    inspect.guard = &require_document;
    inspect.run = &run_drawing_inspect;
    rows.push_back(std::move(inspect));

    CommandSpec texts;
    texts.name = "texts";
    texts.label = "Query Texts";
    texts.params_doc =
        "{contains?: text (any case), layer?, window?: [[x,y],[x,y]] (by insertion point), limit? (default 200), "
        "offset?} → {count (all matches), returned, offset, texts: [{handle, type, layer, text, at, height, "
        "rotation (degrees), style, tag? (attributes)}]}: the readable text of TEXT, MTEXT (formatting removed), "
        "block attributes and multileaders";
    texts.guard = &require_document;
    texts.run = &run_texts;
    rows.push_back(std::move(texts));
    return rows;
}

}  // namespace plandrix::engine::inquiry
