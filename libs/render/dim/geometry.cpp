#include "render/dim/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/text_layout.hpp"
#include "render/dim/arrow_seam.hpp"

namespace plandrix::render {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool contains(const std::vector<std::size_t>& list, std::size_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

double positive_or(double v, double fallback) { return std::isfinite(v) && v > 0.0 ? v : fallback; }

}  // namespace

bool DimensionGeometry::is_late(std::size_t index) const { return contains(late_polylines, index); }
bool DimensionGeometry::is_second_extension(std::size_t index) const {
    return contains(second_extension_lines, index);
}

DimLayoutContext DimLayoutContext::make(const doc::Dimension& dimension, const doc::DimStyle& style,
                                        double dimscale, const DimTextFont& font) {
    DimLayoutContext c;
    c.scale = positive_or(style.scale, positive_or(dimscale, 1.0));
    c.arrow_size = c.scale * style.arrow_size;
    c.text_height = font.fixed_height > 0.0 ? font.fixed_height : c.scale * style.text_height;
    c.gap = c.scale * std::abs(style.text_gap);
    c.tick_size = c.scale * style.tick_size;
    c.width_factor = positive_or(font.width_factor, 1.0);
    c.dimension = &dimension;
    c.style = &style;
    c.font = font;
    c.arrow1 = dim::arrow_kind_from_block(style.arrow_block1.empty() ? style.arrow_block : style.arrow_block1);
    c.arrow2 = dim::arrow_kind_from_block(style.arrow_block2.empty() ? style.arrow_block : style.arrow_block2);
    c.ticks = c.tick_size > 0.0;
    return c;
}

std::pair<double, double> text_extent_width(const DimLayoutContext& context, std::string_view text) {
    if (text.empty()) return {0.0, 0.0};
    fonts::TextParams params;
    params.font = context.font.font;
    params.height = context.text_height;
    params.width_factor = context.width_factor;
    params.oblique = context.font.oblique;
    const fonts::Box box = fonts::layout_text(text, params).bounding_box;
    if (!(box.min_x <= box.max_x) || !(box.min_y <= box.max_y)) return {0.0, 0.0};
    auto extent = [](double lo, double hi) {
        const double d = hi - lo;
        return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
    };
    return {extent(box.min_x, box.max_x), extent(box.min_y, box.max_y)};
}

namespace dim {

double normalized_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    a = std::fmod(a, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

double readable_angle(double a) {
    constexpr double kHalfPi = std::numbers::pi / 2.0;
    return a > kHalfPi + 1e-9 && a <= 3.0 * kHalfPi + 1e-9 ? a - std::numbers::pi : a;
}

Vec2 unit_or(Vec2 v, Vec2 fallback) {
    const double len = v.length();
    if (!(len > 1e-9)) return fallback;
    const Vec2 u = v * (1.0 / len);
    return u.is_finite() && (u.x != 0.0 || u.y != 0.0) ? u : fallback;
}

namespace {

void add(DimensionGeometry& g, std::vector<Vec2> points, std::uint8_t kind, bool late, bool second) {
    if (points.size() < 2) return;
    const std::size_t index = g.polylines.size();
    if (late) g.late_polylines.push_back(index);
    if (second) g.second_extension_lines.push_back(index);
    g.kinds.resize(index, 0);
    g.kinds.push_back(kind);
    g.polylines.push_back(std::move(points));
}

}  // namespace

void add_line(DimensionGeometry& g, std::vector<Vec2> points) { add(g, std::move(points), 0, false, false); }
void add_extension_line(DimensionGeometry& g, std::vector<Vec2> points) {
    add(g, std::move(points), 1, false, false);
}
void add_second_extension_line(DimensionGeometry& g, std::vector<Vec2> points) {
    add(g, std::move(points), 1, false, true);
}
void add_late_line(DimensionGeometry& g, std::vector<Vec2> points) { add(g, std::move(points), 0, true, false); }

double draw_arrowhead(const DimLayoutContext& c, DimensionGeometry& g, ArrowKind kind, Vec2 tip, Vec2 d) {
    if (c.ticks) {
        if (d.x < -1e-12 || (std::abs(d.x) <= 1e-12 && d.y < 0.0)) d = -d;
        const Vec2 k{d.x - d.y, d.x + d.y};
        const double len = k.length();
        const Vec2 u = len > 1e-9 ? k * (c.tick_size / len) : Vec2{};
        add_line(g, {tip - u, tip + u});
        return 0.0;
    }
    ArrowShape shape = arrow_shape(kind, tip, d, c.arrow_size);
    for (auto& stroke : shape.strokes) add_line(g, std::move(stroke));
    for (std::size_t i = 0; i + 3 <= shape.fill.size(); i += 3)
        g.fills.push_back({shape.fill[i], shape.fill[i + 1], shape.fill[i + 2]});
    switch (kind) {
        case 1:
        case 17:
            return c.arrow_size;
        case 5:
        case 15:
            return c.arrow_size / 4.0;
        case 11:
        case 12:
            return c.arrow_size / 2.0;
        default:
            return 0.0;
    }
}

std::vector<Vec2> extension_line(Vec2 origin, Vec2 foot, const doc::DimStyle& style, double scale) {
    const Vec2 diff = foot - origin;
    const double d = diff.length();
    if (!(d >= 1e-12)) return {};
    const Vec2 u = diff * (1.0 / d);
    const Vec2 end = foot + u * (scale * style.ext_extend);
    const double fixed = scale * style.fixed_ext_length;
    const bool use_fixed =
        style.fixed_ext && std::isfinite(fixed) && fixed >= 0.0 && d - scale * style.ext_offset > fixed;
    const Vec2 start = use_fixed ? foot - u * fixed : origin + u * (scale * style.ext_offset);
    return {start, end};
}

void cut_by_circle(DimensionGeometry& g, Vec2 centre, double radius, int mode) {
    if (!std::isfinite(radius) || !(radius > 0.0) || !centre.is_finite()) return;
    DimensionGeometry out_lines;
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        const std::uint8_t kind = g.kind_of(i);
        const bool late = g.is_late(i);
        const bool second = g.is_second_extension(i);
        const auto& pts = g.polylines[i];
        const bool selected = mode == 2 || (mode == 0 && kind == 0) || (mode == 1 && kind == 1);
        if (!selected) {
            add(out_lines, pts, kind, late, second);
            continue;
        }
        std::vector<std::vector<Vec2>> pieces;
        auto keep = [&](Vec2 a, Vec2 b) {
            if (!((b - a).length() >= 1e-12)) return;
            if (!pieces.empty() && pieces.back().back() == a) pieces.back().push_back(b);
            else pieces.push_back({a, b});
        };
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const Vec2 p = pts[k];
            const Vec2 q = pts[k + 1];
            const Vec2 d = q - p;
            const double a = d.dot(d);
            if (a < 1e-24) {
                keep(p, q);
                continue;
            }
            const Vec2 f = p - centre;
            const double b = 2.0 * d.dot(f);
            const double cc = f.dot(f) - radius * radius;
            const double disc = b * b - 4.0 * a * cc;
            if (!(disc > 0.0)) {
                keep(p, q);
                continue;
            }
            const double root = std::sqrt(disc);
            const double t1 = (-b - root) / (2.0 * a);
            const double t2 = (-b + root) / (2.0 * a);
            if (!(t1 < t2) || t2 <= 0.0 || t1 >= 1.0) {
                keep(p, q);
                continue;
            }
            if (t1 > 0.0) keep(p, p + d * t1);
            if (t2 < 1.0) keep(p + d * t2, q);
        }
        for (auto& piece : pieces) add(out_lines, std::move(piece), kind, late, second);
    }
    g.polylines = std::move(out_lines.polylines);
    g.kinds = std::move(out_lines.kinds);
    g.late_polylines = std::move(out_lines.late_polylines);
    g.second_extension_lines = std::move(out_lines.second_extension_lines);
}

}  // namespace dim

}  // namespace plandrix::render
