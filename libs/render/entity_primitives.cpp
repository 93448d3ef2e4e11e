#include "render/entity_primitives.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

#include "doc/annotation.hpp"
#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "doc/extents.hpp"
#include "doc/text.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"
#include "render/annotation_draw.hpp"
#include "render/dimension_draw.hpp"
#include "render/display_attributes.hpp"
#include "render/fill.hpp"
#include "render/hatch.hpp"
#include "render/insert_draw.hpp"
#include "render/point_symbol.hpp"
#include "render/shapes.hpp"
#include "render/text_draw.hpp"
#include "render/tolerance.hpp"

namespace plandrix::render {

namespace {

constexpr std::uint32_t kUnknownLayer = 0xFFFFFFFFu;
constexpr std::uint8_t kMaxTransparency = 90;

const doc::Document& empty_document() {
    static const doc::Document kEmpty;
    return kEmpty;
}

// Only these kinds carry annotation scales that matter.
bool annotative_kind(const doc::EntityKind& k) {
    return doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k) ||
           doc::holds_alternative<doc::Insert>(k) || doc::holds_alternative<doc::Dimension>(k) ||
           doc::holds_alternative<doc::MLeader>(k) || doc::holds_alternative<doc::Hatch>(k);
}

// ANNOALLVISIBLE counts as on unless it is the integer 0.
bool all_scales_visible(const doc::Document& d) {
    const auto* v = d.header.get("ANNOALLVISIBLE");
    if (!v) return true;
    const auto i = v->as_i64();
    return !i || *i != 0;
}

struct AnnoVerdict {
    bool shown = true;
    // Set when the entity is drawn as a copy scaled by this factor.
    std::optional<double> factor;
};

// Whether an annotative entity is shown in this context, and at what scale.
AnnoVerdict annotation_verdict(const DrawContext& ctx, const doc::Document& d, const doc::Entity& e,
                               double view_scale) {
    if (ctx.owner != 0) {
        const doc::AnnotationVisibility v = d.annotation_visibility(e);
        switch (v.decision) {
            case doc::AnnoDecision::AsStored: return {};
            case doc::AnnoDecision::Shown: return {true, v.ratio};
            case doc::AnnoDecision::Hidden: return {false, std::nullopt};
        }
        return {};
    }
    // Seen through a viewport: the view's own scale is the annotation scale.
    const double target = 1.0 / view_scale;
    for (const doc::AnnoScale& scale : e.common.anno_scales) {
        const double r = scale.factor();
        if (std::abs(r - target) <= std::max({r, target, 1e-12}) * 1e-9) return {true, r};
    }
    if (all_scales_visible(d)) return {true, e.common.anno_scales.begin()->factor()};
    return {false, std::nullopt};
}

std::uint8_t entity_transparency(const DrawContext& ctx, const doc::Common& c, std::uint8_t layer_percent) {
    std::uint8_t t = layer_percent;
    if (std::holds_alternative<doc::Transparency::ByBlock>(c.transparency.value))
        t = ctx.transparency;
    else if (const auto* p = std::get_if<doc::Transparency::Percent>(&c.transparency.value))
        t = p->value;
    return std::min(t, kMaxTransparency);
}

std::uint32_t layer_id(const DrawContext& ctx, const doc::Document& d, const doc::Common& c) {
    std::string_view name = c.layer;
    if (name == "0" && ctx.layer) name = *ctx.layer;
    for (std::size_t i = 0; i < d.layers.size(); ++i)
        if (doc::text::iequals(d.layers[i].name, name))
            return i < kUnknownLayer ? static_cast<std::uint32_t>(i) : kUnknownLayer;
    return kUnknownLayer;
}

std::vector<Vec2> circle_points(Vec2 c, double r, double h) {
    const std::size_t n = circle_segments(r, std::max(h, r * 1e-6));
    std::vector<Vec2> pts;
    pts.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const double th = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        pts.push_back({c.x + r * std::cos(th), c.y + r * std::sin(th)});
    }
    return pts;
}

void draw_curve(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Curve& curve) {
    const double h = pe.tolerance;
    std::vector<Vec2> pts;
    if (const auto* seg = std::get_if<doc::Curve::Segment>(&curve.value)) {
        geom::segment_points(seg->segment, h, pts);
        pe.stroke.stroke(b, pts);
    } else if (const auto* circle = std::get_if<doc::Curve::Circle>(&curve.value)) {
        pe.stroke.stroke(b, circle_points(circle->center, circle->radius, h));
    } else if (const auto* el = std::get_if<doc::Curve::Ellipse>(&curve.value)) {
        geom::ellipse_points(geom::Ellipse{el->center, el->major, el->ratio, el->start, el->end}, h, pts);
        pe.stroke.stroke(b, pts);
    } else if (const auto* spline = std::get_if<doc::Curve::Spline>(&curve.value)) {
        pe.stroke.stroke(b, geom::nurbs::tessellate(spline->spline, h));
    } else if (const auto* point = std::get_if<doc::Curve::Point>(&curve.value)) {
        b.point(ctx, pe.color(), point->p.x, point->p.y);
    } else if (const auto* line = std::get_if<doc::Curve::Infinite>(&curve.value)) {
        b.infinite_line(ctx, pe.color(), line->base, line->dir, line->ray);
    } else if (const auto* polygon = std::get_if<doc::Curve::Polygon>(&curve.value)) {
        b.fill(ctx.owner, pe.color(), fill_rings({polygon->points}), ctx.transform);
    }
}

// An OLE frame: the rectangle through its two stored corners.
void draw_ole_frame(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe,
                    const doc::Unknown& unknown) {
    const auto corners = doc::extents::ole_frame_corners(unknown.tags);
    if (!corners) return;
    const double x1 = corners->x1.value, y1 = corners->y1.value;
    const double x2 = corners->x2.value, y2 = corners->y2.value;
    const std::vector<Vec2> frame{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    b.stroke(ctx, pe.color(), pe.width(), frame);
}

void dispatch(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe) {
    const doc::Entity& e = *pe.entity;
    const bool text_on = b.settings->text;
    doc::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, doc::Point>) {
                draw_point(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::LwPolyline>) {
                draw_lwpolyline(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::Text> || std::is_same_v<T, doc::MText>) {
                if (text_on) draw_text_entity(b, ctx, pe);
            } else if constexpr (std::is_same_v<T, doc::AttDef>) {
                draw_text_entity(b, ctx, pe);
            } else if constexpr (std::is_same_v<T, doc::Insert>) {
                draw_insert(b, ctx, e, g, pe.color());
            } else if constexpr (std::is_same_v<T, doc::Dimension>) {
                const doc::Linetype* pattern = pe.stroke.pattern ? &*pe.stroke.pattern : nullptr;
                draw_dimension(b, ctx, e, g, pe.width(), pattern, pe.stroke.linetype_scale);
            } else if constexpr (std::is_same_v<T, doc::MLine>) {
                draw_mline(b, ctx, e, g, pe.color(), pe.width(), pe.tolerance);
            } else if constexpr (std::is_same_v<T, doc::Leader>) {
                draw_leader(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::MLeader>) {
                draw_mleader(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::Hatch>) {
                draw_hatch(b, ctx, e.common, g, pe.color(), pe.width(), pe.tolerance);
            } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace>) {
                draw_solid(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::Image>) {
                draw_image(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::Wipeout>) {
                draw_wipeout(b, ctx, pe, g);
            } else if constexpr (std::is_same_v<T, doc::Table>) {
                draw_table(b, ctx, g, pe.color(), pe.width());
            } else if constexpr (std::is_same_v<T, doc::Tolerance>) {
                draw_tolerance(b, ctx, e.common, g, pe.width(), pe.tolerance);
            } else if constexpr (std::is_same_v<T, doc::Unknown>) {
                if (g.is_ole2frame()) draw_ole_frame(b, ctx, pe, g);
            } else {
                for (const doc::Curve& curve : doc::curves(e.kind)) draw_curve(b, ctx, pe, curve);
            }
        },
        e.kind);
}

void draw_entity(PrimitiveBuilder& b, const DrawContext& ctx, const doc::Document& d, const doc::Entity& e) {
    const double s = ctx.view_scale();

    if (ctx.depth == 0 && !e.common.anno_scales.empty() && annotative_kind(e.kind)) {
        const AnnoVerdict verdict = annotation_verdict(ctx, d, e, s);
        if (!verdict.shown) return;
        if (verdict.factor) {
            doc::Entity scaled = doc::annotation_scaled(e, *verdict.factor);
            scaled.common.anno_scales.clear();
            draw_entity(b, ctx, d, scaled);
            return;
        }
    }

    DisplayAttributes style = display_attributes(ctx, e.common, b.record_layers);
    if (!style.visible) return;

    const RenderSettings& settings = *b.settings;
    if (settings.transparency) b.transparency = entity_transparency(ctx, e.common, style.layer_transparency);

    if (b.plot_styles) {
        const LinetypeOverride* o =
            plot_style_pattern(*b.plot_styles, style.color, b.plot_style[0] != 0, b.plot_style[1]);
        if (o && o->kind == LinetypeOverride::Kind::Continuous) style.linetype.reset();
        if (o && o->kind == LinetypeOverride::Kind::Linetype) style.linetype = o->linetype;
    }
    if (!settings.lineweights) style.width_mm = 0.0f;

    PreparedEntity pe;
    pe.entity = &e;
    pe.stroke = StrokeStyle{std::move(style.linetype), &ctx, style.linetype_scale, style.color, style.width_mm};
    pe.view_scale = s;
    pe.tolerance = settings.curve_tolerance / s;
    dispatch(b, ctx, pe);
}

}  // namespace

void entity_primitives(PrimitiveBuilder& b, const DrawContext& ctx, const doc::Entity& e) {
    const doc::Document& d = ctx.document ? *ctx.document : empty_document();
    if (d.is_hidden(e.handle)) return;
    if (b.settings->cancelled()) return;

    const CurrentPlotStyle saved_style = b.plot_style;
    const std::uint8_t saved_transparency = b.transparency;
    if (b.plot_styles) {
        const NamedPlotStyle named = named_plot_style_index(*b.plot_styles, ctx, e.common);
        b.plot_style = {named.found ? 1u : 0u, static_cast<std::uint32_t>(named.index)};
    } else {
        b.plot_style = {0, 0};
    }
    const std::size_t before = b.list.primitives.size();

    draw_entity(b, ctx, d, e);

    b.plot_style = saved_style;
    b.transparency = saved_transparency;

    const std::size_t after = b.list.primitives.size();
    if (!b.record_layers || after == before) return;
    const std::uint32_t id = layer_id(ctx, d, e.common);
    auto& ids = b.list.layer_indices;
    // Primitives of nested entities (block contents) already carry their own
    // ids; only the rest take this entity's.
    if (ids.size() < before) ids.resize(before, kUnknownLayer);
    const std::size_t first = ids.size();
    if (first >= after) return;
    ids.resize(after, id);
    if (ctx.owner == 0)
        for (std::size_t i = first; i < after; ++i) b.list.primitives[i].owner = id;
}

}  // namespace plandrix::render
