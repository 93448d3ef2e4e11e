#include "render/display_list.hpp"

#include <algorithm>
#include <cmath>

#include "render/display_attributes.hpp"
#include "render/linetype.hpp"
#include "render/text_draw.hpp"

namespace plandrix::render {

namespace {

bool uses_fill_points(PrimitiveKind k) {
    return k == PrimitiveKind::Triangles || k == PrimitiveKind::BackgroundFill;
}

std::size_t least_points(PrimitiveKind k) {
    switch (k) {
        case PrimitiveKind::Stroke: return 2;
        case PrimitiveKind::Triangles:
        case PrimitiveKind::BackgroundFill: return 3;
        default: return 1;
    }
}

// Room for `more` elements that keeps the growth geometric: reserving the
// exact size on every push would copy the whole array each time.
template <class T>
void reserve_more(std::vector<T>& v, std::size_t more) {
    const std::size_t need = v.size() + more;
    if (need > v.capacity()) v.reserve(std::max(need, v.capacity() * 2));
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = a + b;
    return r < a ? ~std::uint64_t{0} : r;
}

}  // namespace

void Extents::add(Vec2 p) {
    if (!p.is_finite()) return;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
}

std::span<const Vec2> DisplayList::points(const Primitive& p) const {
    const auto& pts = uses_fill_points(p.kind) ? fill_points : stroke_points;
    if (p.first > pts.size() || p.count > pts.size() - p.first) return {};
    return std::span<const Vec2>(pts).subspan(p.first, p.count);
}

void DisplayList::append(DisplayList&& other) {
    if (!other.plot_style_codes.empty() && plot_style_codes.size() < primitives.size())
        plot_style_codes.resize(primitives.size(), PlotStyleCodes{0, 0, 0});
    const auto stroke_base = static_cast<std::uint32_t>(stroke_points.size());
    const auto fill_base = static_cast<std::uint32_t>(fill_points.size());
    const auto image_base = static_cast<std::uint32_t>(images.size());
    const auto prim_base = static_cast<std::uint32_t>(primitives.size());

    reserve_more(primitives, other.primitives.size());
    for (Primitive p : other.primitives) {
        p.first += uses_fill_points(p.kind) ? fill_base : stroke_base;
        if (p.kind == PrimitiveKind::Image) {
            std::uint64_t idx = std::uint64_t{p.image_index} + image_base;
            p.image_index = idx > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(idx);
        }
        primitives.push_back(p);
    }
    std::move(other.images.begin(), other.images.end(), std::back_inserter(images));
    stroke_points.insert(stroke_points.end(), other.stroke_points.begin(), other.stroke_points.end());
    fill_points.insert(fill_points.end(), other.fill_points.begin(), other.fill_points.end());
    layer_indices.insert(layer_indices.end(), other.layer_indices.begin(), other.layer_indices.end());
    for (TextRun run : other.text_runs) {
        std::uint32_t& index = run.glyph.primitive;
        if (index != TextRun::kUnmatched && index != TextRun::kNoPrimitive) index += prim_base;
        text_runs.push_back(std::move(run));
    }
    plot_style_codes.insert(plot_style_codes.end(), other.plot_style_codes.begin(),
                            other.plot_style_codes.end());
    if (other.extents.valid()) {
        if (extents.valid()) {
            extents.min_x = std::min(extents.min_x, other.extents.min_x);
            extents.min_y = std::min(extents.min_y, other.extents.min_y);
            extents.max_x = std::max(extents.max_x, other.extents.max_x);
            extents.max_y = std::max(extents.max_y, other.extents.max_y);
        } else {
            extents = other.extents;
        }
    }
    nested_count = saturating_add(nested_count, other.nested_count);
    // A chunk that stopped at the budget leaves the whole list incomplete.
    truncated = truncated || other.truncated;
    other = DisplayList{};
}

Vec2 DrawContext::apply(Vec2 p) const {
    const auto& m = transform;
    return {p.x * m[0] + p.y * m[2] + m[4], p.x * m[1] + p.y * m[3] + m[5]};
}

Vec2 DrawContext::apply_linear(Vec2 v) const {
    const auto& m = transform;
    return {v.x * m[0] + v.y * m[2], v.x * m[1] + v.y * m[3]};
}

double DrawContext::view_scale() const {
    const auto& m = transform;
    return std::max(std::sqrt(std::abs(m[0] * m[3] - m[2] * m[1])), 1e-12);
}

PrimitiveBuilder::PrimitiveBuilder(std::shared_ptr<const RenderSettings> s,
                                   std::shared_ptr<const PlotStyleContext> ps,
                                   std::shared_ptr<std::atomic<std::uint64_t>> counter, bool rec)
    : settings(s ? std::move(s) : std::make_shared<const RenderSettings>()),
      plot_styles(std::move(ps)),
      shared_counter(std::move(counter)),
      record_layers(rec) {}

void PrimitiveBuilder::push_like(const Primitive& templ, PrimitiveKind kind, bool ray,
                                 std::uint32_t image_index, std::span<const Vec2> pts) {
    if (pts.size() < least_points(kind)) return;
    auto& dest = uses_fill_points(kind) ? list.fill_points : list.stroke_points;
    Primitive p = templ;
    p.kind = kind;
    p.ray = ray;
    p.image_index = image_index;
    p.first = static_cast<std::uint32_t>(dest.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    for (Vec2 q : pts) list.extents.add(q);
    dest.insert(dest.end(), pts.begin(), pts.end());
    list.primitives.push_back(p);
}

Primitive PrimitiveBuilder::make(std::uint64_t owner, const ResolvedColor& c, float width) const {
    Primitive p;
    p.owner = owner;
    p.width = std::isfinite(width) ? width : 0.0f;
    p.r = c.r;
    p.g = c.g;
    p.b = c.b;
    p.transparency = transparency;
    p.follow_background = c.follow_background;
    return p;
}

std::pair<ResolvedColor, float> PrimitiveBuilder::plot_style_step(const ResolvedColor& color, float width,
                                                                  bool record) {
    if (!plot_styles) return {color, width};
    const bool named_found = plot_style[0] != 0;
    const std::size_t named_index = plot_style[1];
    if (record) {
        if (const doc::PlotStyle* style = applying_plot_style(*plot_styles, color, named_found, named_index)) {
            const PlotStyleCodes codes{static_cast<std::uint8_t>(style->end), static_cast<std::uint8_t>(style->join),
                                       static_cast<std::uint8_t>(style->fill)};
            if (codes != PlotStyleCodes{0, 0, 0}) {
                list.plot_style_codes.resize(list.primitives.size(), PlotStyleCodes{0, 0, 0});
                list.plot_style_codes.push_back(codes);
            }
        }
    }
    return apply_plot_style(*plot_styles, color, named_found, named_index, width, settings->lineweights);
}

void PrimitiveBuilder::push_stroke(const DrawContext& ctx, const ResolvedColor& c, float width,
                                   std::span<const Vec2> pts) {
    if (pts.empty()) return;
    const auto first = list.stroke_points.size();
    reserve_more(list.stroke_points, pts.size());
    for (Vec2 q : pts) {
        const Vec2 t = ctx.apply(q);
        list.extents.add(t);
        list.stroke_points.push_back(t);
    }
    Primitive p = make(ctx.owner, c, width);
    p.kind = PrimitiveKind::Stroke;
    p.first = static_cast<std::uint32_t>(first);
    p.count = static_cast<std::uint32_t>(pts.size());
    list.primitives.push_back(p);
}

void PrimitiveBuilder::stroke(const DrawContext& ctx, const ResolvedColor& c, float width,
                              std::span<const Vec2> pts) {
    if (pts.size() < 2) return;
    const auto [color, w] = plot_style_step(c, width, true);
    push_stroke(ctx, color, w, pts);
}

void PrimitiveBuilder::outline(const DrawContext& ctx, const ResolvedColor& c, std::span<const Vec2> pts) {
    if (pts.size() < 2) return;
    push_stroke(ctx, plot_style_step(c, 0.0f, false).first, 0.0f, pts);
}

void PrimitiveBuilder::point(const DrawContext& ctx, const ResolvedColor& c, double x, double y) {
    const Vec2 t = ctx.apply({x, y});
    list.extents.add(t);
    Primitive p = make(ctx.owner, plot_style_step(c, 0.0f, false).first, 0.0f);
    p.kind = PrimitiveKind::Point;
    p.first = static_cast<std::uint32_t>(list.stroke_points.size());
    p.count = 1;
    list.stroke_points.push_back(t);
    list.primitives.push_back(p);
}

void PrimitiveBuilder::fill(std::uint64_t owner, const ResolvedColor& c, std::span<const Vec2> tris,
                            const std::array<double, 6>& transform) {
    tris = tris.first(tris.size() - tris.size() % 3);
    if (tris.size() < 3) return;
    const ResolvedColor color = plot_style_step(c, 0.0f, true).first;
    const auto& m = transform;
    const auto first = list.fill_points.size();
    reserve_more(list.fill_points, tris.size());
    for (Vec2 q : tris) {
        const Vec2 t{q.x * m[0] + q.y * m[2] + m[4], q.x * m[1] + q.y * m[3] + m[5]};
        list.extents.add(t);
        list.fill_points.push_back(t);
    }
    Primitive p = make(owner, color, 0.0f);
    p.kind = PrimitiveKind::Triangles;
    p.first = static_cast<std::uint32_t>(first);
    p.count = static_cast<std::uint32_t>(tris.size());
    list.primitives.push_back(p);
}

void PrimitiveBuilder::infinite_line(const DrawContext& ctx, const ResolvedColor& c, Vec2 base, Vec2 direction,
                                     bool ray) {
    Vec2 d = ctx.apply_linear(direction);
    const double len = std::hypot(d.x, d.y);
    d = len > 1e-9 ? Vec2{d.x / len, d.y / len} : Vec2{0.0, 0.0};
    Primitive p = make(ctx.owner, plot_style_step(c, 0.0f, false).first, 0.0f);
    p.kind = PrimitiveKind::InfiniteLine;
    p.ray = ray;
    p.first = static_cast<std::uint32_t>(list.stroke_points.size());
    p.count = 2;
    list.stroke_points.push_back(ctx.apply(base));
    list.stroke_points.push_back(d);
    list.primitives.push_back(p);
}

namespace {

// Dashes of a pattern along a path: single points as points, longer pieces
// as strokes. False when the pattern does not apply (so the caller strokes
// the path whole).
bool stroke_dashes(PrimitiveBuilder& b, const DrawContext& ctx, const ResolvedColor& c, float width,
                   const doc::Linetype* pattern, double scale, std::span<const Vec2> pts) {
    if (!pattern || !b.settings->linetypes) return false;
    const double dash_tolerance = b.settings->detail_size / ctx.view_scale();
    const std::vector<Vec2> path(pts.begin(), pts.end());
    for (const Run& run : apply_linetype(path, *pattern, scale, dash_tolerance)) {
        if (run.size() == 1)
            b.point(ctx, c, run[0].x, run[0].y);
        else
            b.stroke(ctx, c, width, run);
    }
    return true;
}

}  // namespace

void PrimitiveBuilder::stroke_with_pattern(const DrawContext& ctx, const ResolvedColor& c, float width,
                                           const doc::Linetype* pattern, double scale,
                                           std::span<const Vec2> pts) {
    if (!stroke_dashes(*this, ctx, c, width, pattern, scale, pts)) stroke(ctx, c, width, pts);
}

void StrokeStyle::stroke(PrimitiveBuilder& b, std::span<const Vec2> pts) const {
    static const DrawContext kTop;
    const DrawContext& ctx = context ? *context : kTop;
    const doc::Linetype* lt = pattern ? &*pattern : nullptr;
    if (!stroke_dashes(b, ctx, color, width, lt, linetype_scale, pts)) {
        b.stroke(ctx, color, width, pts);
        return;
    }
    if (!b.settings->text || !ctx.document) return;
    const double dash_tolerance = b.settings->detail_size / ctx.view_scale();
    const std::vector<Vec2> path(pts.begin(), pts.end());
    for (const PlacedGlyphs& g : linetype_glyphs(*ctx.document, path, *lt, linetype_scale, dash_tolerance))
        draw_glyph_geometry(b, ctx, color, width, g.geometry);
}

bool PrimitiveBuilder::count_nested() {
    list.nested_count = saturating_add(list.nested_count, 1);
    bool stop = false;
    if (shared_counter) {
        stop = shared_counter->fetch_add(1, std::memory_order_relaxed) >= ITEM_BUDGET;
    } else {
        stop = list.nested_count > ITEM_BUDGET;
    }
    if (stop) list.truncated = true;
    return !stop;
}

}  // namespace plandrix::render
