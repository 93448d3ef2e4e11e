#include "render/element_routines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/text.hpp"
#include "geom/segment.hpp"
#include "render/text_draw.hpp"

namespace plandrix::render {

namespace {

template <class F>
Rings map_rings(const Rings& rings, F&& f) {
    Rings out;
    out.reserve(rings.size());
    for (const auto& ring : rings) {
        auto& mapped = out.emplace_back();
        mapped.reserve(ring.size());
        for (Vec2 p : ring) mapped.push_back(f(p));
    }
    return out;
}

}  // namespace

void frame_arc_points(std::vector<Vec2>& out, Vec2 o, Vec2 u, Vec2 v, double r, double a, double k, int first,
                      int last) {
    for (int i = first; i <= last; ++i) {
        const double th = i * std::numbers::pi / 12.0;
        out.push_back(o + u * ((std::sin(th) * r + a) * k) + v * (std::cos(th) * r));
    }
}

void sine_bump_points(std::vector<Vec2>& out, Vec2 p, Vec2 d, double len, int first, int last) {
    const Vec2 left{-d.y, d.x};
    for (int i = first; i <= last; ++i) {
        const double t = i * 0.125;
        out.push_back(p + d * (t * len / 2.0) + left * (std::sin(t * std::numbers::pi) * len * 0.12));
    }
}

void arc_symbol_points(std::vector<Vec2>& out, Vec2 c, Vec2 s, Vec2 n, double w, double h, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const double u = i / 6.0 - 1.0;
        out.push_back(c + s * (u * w) + n * (std::sqrt(std::max(1.0 - u * u, 0.0)) * h * 0.35));
    }
}

Rings rings_to_local(const Rings& rings, Vec2 centre, double angle) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    return map_rings(rings, [&](Vec2 p) {
        const double x = p.x - centre.x, y = p.y - centre.y;
        return Vec2{x * ca + y * sa, y * ca - x * sa};
    });
}

Rings scale_rings(const Rings& rings, double factor) {
    return map_rings(rings, [&](Vec2 p) { return p * factor; });
}

Rings offset_rings(const Rings& rings, Vec2 offset) {
    return map_rings(rings, [&](Vec2 p) { return p - offset; });
}

Rings closed_polyline_rings(const std::vector<std::vector<geom::PolyVertex>>& loops, double tolerance) {
    Rings out;
    out.reserve(loops.size());
    for (const auto& loop : loops) out.push_back(geom::polyline_points(geom::Polyline{loop, true}, tolerance));
    return out;
}

std::vector<RegionTriangle> triangles_with_bounds(const std::vector<Vec2>& tris) {
    std::vector<RegionTriangle> out;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        geom::Extents box;
        for (std::size_t k = 0; k < 3; ++k) box.add(tris[i + k]);
        // A difference that overflows between finite ends is still > 0.
        if (!(box.max.x - box.min.x > 0.0) || !(box.max.y - box.min.y > 0.0)) continue;
        out.push_back({{tris[i], tris[i + 1], tris[i + 2]}, box.min, box.max});
    }
    return out;
}

std::vector<const doc::Entity*> solid_entities(const doc::Store& entities) {
    std::vector<const doc::Entity*> out;
    for (const doc::Entity& e : entities.iter())
        if (doc::holds_alternative<doc::Solid>(e.kind)) out.push_back(&e);
    return out;
}

std::vector<const doc::Entity*> viewport_candidates(const doc::Store& entities, const doc::Document& document,
                                                    const std::array<double, 4>& w) {
    std::vector<const doc::Entity*> out;
    for (const doc::Entity& e : entities.iter()) {
        if (doc::holds_alternative<doc::Viewport>(e.kind)) continue;
        if (doc::holds_alternative<doc::Ray>(e.kind) || doc::holds_alternative<doc::XLine>(e.kind)) {
            out.push_back(&e);
            continue;
        }
        const auto box = document.entity_extents(e);
        const bool valid = box.min.x <= box.max.x && box.min.y <= box.max.y;
        if (!valid || (box.min.x <= w[2] && box.max.x >= w[0] && box.min.y <= w[3] && box.max.y >= w[1]))
            out.push_back(&e);
    }
    return out;
}

bool solid_contains(const doc::Entity& entity, Vec2 p) {
    const auto* solid = doc::get_if<doc::Solid>(&entity.kind);
    if (!solid) return false;
    // The outline runs through corners 0, 1, 3, 2.
    const auto& c = solid->corners;
    const std::array<Vec2, 4> q{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy()};
    bool all_left = true, all_right = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const double side = (b - a).cross(p - a);
        all_left = all_left && side > 0.0;
        all_right = all_right && side < 0.0;
    }
    return all_left || all_right;
}

std::vector<std::array<Vec2, 4>> text_mask_outlines(const doc::Store& entities, const doc::Document& document,
                                                    const std::vector<const doc::Entity*>& solids, double margin) {
    std::vector<std::array<Vec2, 4>> out;
    std::size_t texts = 0;
    for (const doc::Entity& e : entities.iter()) {
        if (!doc::holds_alternative<doc::Text>(e.kind) && !doc::holds_alternative<doc::MText>(e.kind)) continue;
        if (++texts > kMaxMaskedTexts) break;
        if (const auto box = text_box_corners(document, e, 0.0)) {
            const bool covered = std::any_of(solids.begin(), solids.end(), [&](const doc::Entity* s) {
                return std::all_of(box->begin(), box->end(), [&](Vec2 p) { return solid_contains(*s, p); });
            });
            if (covered) continue;
        }
        if (auto grown = text_box_corners(document, e, margin)) out.push_back(*grown);
    }
    return out;
}

std::vector<MLineElementStyle> mline_element_contexts(const std::vector<doc::MLineElement>& elements,
                                                      const DrawContext& context, const doc::Common& common,
                                                      bool plotting) {
    std::vector<MLineElementStyle> out;
    out.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const doc::MLineElement& el = elements[i];
        MLineElementStyle item{i, context, {}};
        // The element's own colour and linetype reach the multiline's
        // properties the way a block's do: through ByBlock.
        doc::Common own = common;
        if (!el.color.is_by_layer() && !el.color.is_by_block()) {
            item.context.color = el.color;
            own.color = doc::Color::by_block();
        }
        const std::string_view lt = doc::text::trim(el.linetype);
        if (!lt.empty() && !doc::text::iequals(lt, "BYLAYER") && !doc::text::iequals(lt, "BYBLOCK")) {
            item.context.linetype = std::string(lt);
            own.linetype = "ByBlock";
        }
        item.style = display_attributes(item.context, own, plotting);
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<std::string> table_row_style_names(const doc::Table& table, std::size_t rows) {
    std::vector<std::string> out;
    out.reserve(rows);
    const std::size_t header_row = table.title ? 1 : 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view own = row < table.row_styles.size() ? doc::text::trim(table.row_styles[row]) : "";
        if (!own.empty())
            out.emplace_back(own);
        else if (table.title && row == 0)
            out.emplace_back("Title");
        else if (table.header && row == header_row)
            out.emplace_back("Header");
        else
            out.emplace_back("Data");
    }
    return out;
}

}  // namespace plandrix::render
