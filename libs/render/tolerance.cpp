#include "render/tolerance.hpp"

#include <cmath>
#include <numbers>

#include "doc/text.hpp"
#include "fonts/measure.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/place.hpp"
#include "geom/segment.hpp"
#include "render/display_attributes.hpp"
#include "render/point_symbol.hpp"
#include "render/text_draw.hpp"

namespace plandrix::render {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double normalized_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

const doc::DimStyle& style_or_standard(const doc::Document& d, std::string_view name) {
    static const doc::DimStyle kStandard = doc::DimStyle::standard();
    for (const auto& s : d.dim_styles)
        if (doc::text::iequals(s.name, name)) return s;
    return kStandard;
}

}  // namespace

double tolerance_text_width(const fonts::Font& font, std::string_view text, double height, double width_factor) {
    if (const fonts::ShxFontSet* shx = font.shx()) return fonts::Font::advance_width(*shx, text, height, width_factor);
    if (const fonts::FaceHandle* face = font.face())
        if (auto w = fonts::outline_text_width(*face, text, height, width_factor)) return *w;
    return fonts::text_width(text, height, width_factor);
}

doc::FcfGeometry tolerance_geometry(const doc::Document& d, const doc::Tolerance& t) {
    const doc::DimStyle& style = style_or_standard(d, t.style);
    const doc::TextStyle ts = text_style_or_standard(d, style.text_style);
    const fonts::Font font = fonts::resolve_font(ts.font, ts.big_font, ts.vertical);
    const double wf = ts.width_factor;
    const doc::DimTextMetrics metrics = doc::dim_text_metrics(t.style, d);
    double rotation = 0.0;
    if (std::isfinite(t.dir.x) && std::isfinite(t.dir.y) && std::hypot(t.dir.x, t.dir.y) > 1e-12)
        rotation = normalized_angle(std::atan2(t.dir.y, t.dir.x));
    return doc::fcf_geometry(t.text, t.insert.xy(), rotation, metrics.height, metrics.gap,
                             [&](std::string_view text, double h) { return tolerance_text_width(font, text, h, wf); });
}

std::vector<Vec2> tolerance_item_points(const doc::ShapePrimitive& item, double chord) {
    using SP = doc::ShapePrimitive;
    if (const auto* p = std::get_if<SP::Polyline>(&item.value)) return p->points;
    if (const auto* t = std::get_if<SP::SolidTriangle>(&item.value)) return {t->a, t->b, t->c};
    if (const auto* c = std::get_if<SP::Circle>(&item.value)) {
        const double r = std::abs(c->radius);
        const std::size_t n = std::isfinite(r) ? circle_segments(r, std::max(r * 1e-6, chord)) : 1;
        std::vector<Vec2> out;
        for (std::size_t i = 0; i <= n; ++i) {
            const double a = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
            out.push_back({c->center.x + r * std::cos(a), c->center.y + r * std::sin(a)});
        }
        return out;
    }
    const auto& a = std::get<SP::Arc>(item.value);
    geom::Segment seg{geom::Segment::Arc{true, a.center, std::abs(a.radius), normalized_angle(a.start),
                                         normalized_angle(a.end)}};
    std::vector<Vec2> out;
    geom::segment_points(seg, chord, out);
    return out;
}

void draw_tolerance(PrimitiveBuilder& b, const DrawContext& ctx, const doc::Common& common,
                    const doc::Tolerance& t, double lineweight_mm, double chord) {
    static const doc::Document kEmpty;
    const doc::Document& d = ctx.document ? *ctx.document : kEmpty;
    const doc::DimStyle& style = style_or_standard(d, t.style);
    const ResolvedColor entity = resolve_entity_color(ctx, common, common.color);
    auto style_color = [&](const doc::Color& c) {
        return c.is_by_block() ? entity : resolve_entity_color(ctx, common, c);
    };
    const ResolvedColor line_color = style_color(style.dim_line_color);
    const ResolvedColor text_color = style_color(style.text_color);

    const doc::FcfGeometry g = tolerance_geometry(d, t);
    const auto width = static_cast<float>(lineweight_mm);
    for (const auto& item : g.lines) b.stroke(ctx, line_color, width, tolerance_item_points(item, chord));
    if (!b.settings->text) return;
    for (const auto& item : g.symbols) {
        const auto pts = tolerance_item_points(item, chord);
        if (std::holds_alternative<doc::ShapePrimitive::SolidTriangle>(item.value))
            b.fill(ctx.owner, text_color, pts, ctx.transform);
        else
            b.stroke(ctx, text_color, width, pts);
    }
    const doc::TextStyle ts = text_style_or_standard(d, style.text_style);
    const fonts::Font font = fonts::resolve_font(ts.font, ts.big_font, ts.vertical);
    for (const auto& run : g.texts) {
        fonts::GlyphGeometry glyphs = fonts::layout_in_font(font, run.text, run.height, ts.width_factor, ts.oblique);
        place_glyph_geometry(glyphs, run.position, run.rotation);
        draw_glyph_geometry(b, ctx, text_color, width, glyphs);
    }
}

}  // namespace plandrix::render
