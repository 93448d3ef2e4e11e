#include "render/viewport_draw.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "geom/extents.hpp"
#include "render/build.hpp"
#include "render/element_routines.hpp"
#include "render/entity_primitives.hpp"
#include "render/plot_style_expand.hpp"

namespace plandrix::render {

namespace {

double twist_of(const doc::Viewport& vp) { return std::isfinite(vp.twist) ? vp.twist : 0.0; }

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

std::array<double, 6> viewport_model_to_paper(const doc::Viewport& vp) {
    const double s = vp.height / vp.view_height;
    const double t = twist_of(vp);
    const double c = std::cos(t) * s, n = std::sin(t) * s;
    const Vec2 vc = vp.view_center;
    // Images of the x and y axes, then the translation that sends the view
    // centre to the viewport's centre.
    return {c, n, -n, c, vp.center.x - (c * vc.x - n * vc.y), vp.center.y - (n * vc.x + c * vc.y)};
}

std::array<Vec2, 4> paper_corners_to_model(const std::array<Vec2, 4>& corners, const doc::Viewport& vp) {
    const double s = vp.height / vp.view_height;
    std::array<Vec2, 4> out;
    const double t = -twist_of(vp);
    const double c = std::cos(t), n = std::sin(t);
    for (std::size_t i = 0; i < 4; ++i) {
        if (s == 0.0) {
            out[i] = vp.view_center;
            continue;
        }
        const Vec2 d = (corners[i] - vp.center.xy()) * (1.0 / s);
        out[i] = vp.view_center + Vec2{c * d.x - n * d.y, n * d.x + c * d.y};
    }
    return out;
}

std::optional<ClipRegion> viewport_clip(const doc::Document& document, doc::Handle viewport_handle,
                                        const doc::Viewport& viewport) {
    if (!viewport.clip || *viewport.clip == viewport_handle) return std::nullopt;
    const doc::Entity* clipper = document.entity(*viewport.clip);
    if (clipper == nullptr) return std::nullopt;
    const auto boundary = clip_boundary_polygon(clipper->kind);
    if (!boundary) return std::nullopt;
    return ClipRegion::create(*boundary);
}

DrawContext viewport_context(const doc::Document& document, const doc::Viewport& viewport,
                             const std::array<double, 6>& transform, double linetype_scale) {
    DrawContext ctx;
    ctx.linetype = "Continuous";
    ctx.layer = std::nullopt;
    ctx.document = &document;
    ctx.frozen_layers = viewport.frozen_layers;
    ctx.layer_color_overrides = viewport.layer_colors;
    ctx.transform = transform;
    ctx.depth = 0;
    ctx.owner = 0;
    ctx.ltscale = linetype_scale;
    ctx.lineweight = doc::Lineweight{doc::Lineweight::Default{}};
    ctx.color = doc::Color::index(7);
    ctx.transparency = 0;
    return ctx;
}

void viewport_contents(PrimitiveBuilder& builder, const doc::Document& document, const doc::Viewport& vp,
                       const Rect& box, const Clip& clip, double unit) {
    if (builder.list.nested_count > ITEM_BUDGET - 1) return;
    if (!vp.on || !positive_finite(vp.width) || !positive_finite(vp.height) || !positive_finite(vp.view_height) ||
        !vp.center.xy().is_finite() || !vp.view_center.is_finite())
        return;
    const double s = vp.height / vp.view_height;
    if (!positive_finite(s)) return;

    // The model window: the box's corners mapped back, widened by 5%.
    geom::Extents window;
    const std::array<Vec2, 4> corners{Vec2{box.min_x, box.min_y}, Vec2{box.max_x, box.min_y},
                                      Vec2{box.max_x, box.max_y}, Vec2{box.min_x, box.max_y}};
    for (Vec2 m : paper_corners_to_model(corners, vp)) window.add(m);
    if (!window.is_empty()) {
        const double grow = 0.05 * std::max(window.max.x - window.min.x, window.max.y - window.min.y);
        window.min = window.min - Vec2{grow, grow};
        window.max = window.max + Vec2{grow, grow};
    }

    // With PSLTSCALE on, dashes keep their paper lengths at any scale.
    const double ltscale = document.header.get_i64("PSLTSCALE", 1) != 0 ? 1.0 / s : 1.0;

    auto counter = std::make_shared<std::atomic<std::uint64_t>>(builder.list.nested_count);
    PrimitiveBuilder sub(builder.settings, builder.plot_styles, counter, builder.record_layers);
    const DrawContext ctx = viewport_context(document, vp, viewport_model_to_paper(vp), ltscale);

    const double inf = std::numeric_limits<double>::infinity();
    const std::array<double, 4> cull = window.is_empty() ? std::array<double, 4>{inf, inf, -inf, -inf}
                                                         : std::array<double, 4>{window.min.x, window.min.y,
                                                                                 window.max.x, window.max.y};
    const std::vector<const doc::Entity*> entities = viewport_candidates(document.model, document, cull);

    if (!sub.plot_styles && !sub.record_layers && document.model.len() >= kParallelMinEntities)
        draw_in_chunks(sub.list, entities, sub.settings, counter, ctx, false);
    else
        for (const doc::Entity* e : entities) entity_primitives(sub, ctx, *e);

    DisplayList& out = builder.list;
    DisplayList& inner = sub.list;
    // Runs of texts are matched again once the layout's primitives are
    // final: the drawing primitive carries the run's number in its owner
    // word until then.
    for (const TextRun& run : inner.text_runs) {
        if (run.glyph.primitive >= inner.primitives.size()) continue;
        if (out.text_runs.size() >= TextRun::kNoPrimitive) break;
        Primitive& p = inner.primitives[run.glyph.primitive];
        p.owner = (p.owner & 0xFFFFFFFFull) | (static_cast<std::uint64_t>(out.text_runs.size() + 1) << 32);
        TextRun copy = run;
        copy.glyph.primitive = TextRun::kUnmatched;
        out.text_runs.push_back(std::move(copy));
    }

    expand_plot_styles(inner, unit);

    out.nested_count = out.nested_count + inner.nested_count < out.nested_count ? ~std::uint64_t{0}
                                                                                : out.nested_count + inner.nested_count;
    out.truncated = out.truncated || inner.truncated;
    for (const Primitive& p : inner.primitives) clip_primitive(builder, inner, p, clip);
}

}  // namespace plandrix::render
