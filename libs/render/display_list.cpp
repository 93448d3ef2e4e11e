#include "render/display_list.hpp"

#include <algorithm>
#include <cmath>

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

    primitives.reserve(primitives.size() + other.primitives.size());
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
        if (run.primitive != TextRun::kUnmatched && run.primitive != TextRun::kNoPrimitive)
            run.primitive += prim_base;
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
    other = DisplayList{};
}

PrimitiveBuilder::PrimitiveBuilder(std::shared_ptr<const RenderSettings> s,
                                   std::shared_ptr<const doc::PlotStyleTable> ps,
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

Primitive PrimitiveBuilder::make(const ResolvedColor& c, double width_mm) const {
    Primitive p;
    p.owner = owner;
    p.width = static_cast<float>(std::isfinite(width_mm) ? width_mm : 0.0);
    p.r = c.r;
    p.g = c.g;
    p.b = c.b;
    p.transparency = transparency;
    p.follow_background = c.follow_background;
    return p;
}

void PrimitiveBuilder::stroke(const ResolvedColor& c, double width_mm, std::span<const Vec2> pts) {
    push_like(make(c, width_mm), PrimitiveKind::Stroke, false, 0, pts);
}

void PrimitiveBuilder::point(const ResolvedColor& c, double width_mm, Vec2 position) {
    push_like(make(c, width_mm), PrimitiveKind::Point, false, 0, std::span<const Vec2>(&position, 1));
}

void PrimitiveBuilder::fill_triangles(const ResolvedColor& c, std::span<const Vec2> pts) {
    push_like(make(c, 0.0), PrimitiveKind::Triangles, false, 0, pts.first(pts.size() - pts.size() % 3));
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
