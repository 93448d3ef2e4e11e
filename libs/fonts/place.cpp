#include "fonts/place.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/outline.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/text_codes.hpp"

namespace plandrix::fonts {

Box Box::empty() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, -inf, -inf};
}

GlyphGeometry layout_in_font(const Font& font, std::string_view text, double height, double width_factor,
                             double oblique) {
    if (const ShxFontSet* set = font.shx()) return layout_shx_text(*set, text, height, width_factor, oblique);
    if (const FaceHandle* face = font.face()) {
        if (auto g = layout_outline_text(*face, text, height, width_factor, oblique, 2)) return std::move(*g);
    }
    return layout_stroke_text(text, height, width_factor, oblique, 0);
}

namespace {

struct Frame {
    double h, theta, width_factor, x0, y0, w, descent, cos_t, sin_t;
    Point base;
    Point mirror;
    bool aligned_or_fit;
    GlyphGeometry geometry;
};

Frame frame_of(const Font& font, std::string_view text, const TextPlacement& p) {
    Frame f{};
    f.h = normal_height(p.height);
    f.theta = std::isfinite(p.rotation) ? p.rotation : 0.0;
    f.width_factor = p.width_factor;
    const auto hj = p.horizontal_justification;
    const auto vj = p.vertical_justification;
    f.aligned_or_fit = (hj == 3 || hj == 5) && p.alignment_point.has_value();
    if (f.aligned_or_fit) {
        const Point a = *p.alignment_point;
        const double dx = a.x - p.insertion_point.x, dy = a.y - p.insertion_point.y;
        const double d = std::hypot(dx, dy);
        double dir = std::atan2(dy, dx);
        if (!std::isfinite(dir)) dir = 0.0;
        if (dir < 0) dir += 2 * std::numbers::pi;
        f.theta = dir;
        const double w = layout_in_font(font, text, f.h, f.width_factor, p.oblique).advance;
        if (d > 1e-12 && w > 1e-12) {
            const double k = d / w;
            if (hj == 5) f.width_factor = normal_width_factor(f.width_factor) * k;
            else f.h *= k;
        }
    }
    f.geometry = layout_in_font(font, text, f.h, f.width_factor, p.oblique);
    f.w = f.geometry.advance;
    const bool left_baseline = hj == 0 && vj == 0;
    f.base = (p.alignment_point && !left_baseline && hj != 3 && hj != 5) ? *p.alignment_point : p.insertion_point;
    f.x0 = (hj == 1 || hj == 4) ? -f.w / 2 : hj == 2 ? -f.w : 0.0;
    f.descent = f.h / 3.0;
    if (const FaceHandle* face = font.face())
        if (auto r = descent_ratio(*face)) f.descent = *r * f.h;
    if (hj == 4) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const auto [lo, hi] = GlyphGeometry::y_range(f.geometry, {inf, -inf});
        f.y0 = lo <= hi ? -(lo + hi) / 2 : -f.h / 2;
    } else {
        f.y0 = vj == 1 ? f.descent : vj == 2 ? -f.h / 2 : vj == 3 ? -f.h : 0.0;
    }
    f.mirror = {p.backward ? -1.0 : 1.0, p.upside_down ? -1.0 : 1.0};
    f.cos_t = std::cos(f.theta);
    f.sin_t = std::sin(f.theta);
    return f;
}

Point map_point(const Frame& f, Point p) {
    const double x = f.mirror.x * (p.x + f.x0);
    const double y = f.mirror.y * (p.y + f.y0);
    return {f.base.x + f.cos_t * x - f.sin_t * y, f.base.y + f.sin_t * x + f.cos_t * y};
}

}  // namespace

PlacedText place_text(const Font& font, std::string_view text, const TextPlacement& placement) {
    Frame f = frame_of(font, text, placement);
    PlacedText out;
    out.geometry = std::move(f.geometry);
    GlyphGeometry& g = out.geometry;
    if (f.theta == 0.0 && f.mirror.x == 1.0 && f.mirror.y == 1.0) {
        // Most texts are neither turned nor mirrored: a plain move.
        const Point shift = map_point(f, {0, 0});
        for (auto& line : g.strokes)
            for (auto& p : line) p = {p.x + shift.x, p.y + shift.y};
        for (auto& outline : g.outlines)
            for (auto& ring : outline)
                for (auto& p : ring) p = {p.x + shift.x, p.y + shift.y};
    } else {
        for (auto& line : g.strokes)
            for (auto& p : line) p = map_point(f, p);
        for (auto& outline : g.outlines)
            for (auto& ring : outline)
                for (auto& p : ring) p = map_point(f, p);
    }
    for (auto& r : g.glyph_records) {
        const Point o = map_point(f, r.origin);
        const Point xe = map_point(f, {r.origin.x + r.x_edge.x, r.origin.y + r.x_edge.y});
        const Point ye = map_point(f, {r.origin.x + r.y_edge.x, r.origin.y + r.y_edge.y});
        r.x_edge = {xe.x - o.x, xe.y - o.y};
        r.y_edge = {ye.x - o.x, ye.y - o.y};
        r.origin = o;
    }
    const double descent = f.descent;
    // The frame is built in the un-offset layout space; map_point adds the offsets.
    const Point corners[4] = {{0, -descent}, {f.w, -descent}, {f.w, f.h}, {0, f.h}};
    out.box = Box::empty();
    for (const Point& c : corners) {
        const Point q = map_point(f, c);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        out.box.min_x = std::min(out.box.min_x, q.x);
        out.box.min_y = std::min(out.box.min_y, q.y);
        out.box.max_x = std::max(out.box.max_x, q.x);
        out.box.max_y = std::max(out.box.max_y, q.y);
    }
    return out;
}

Point place_text_origin(const Font& font, std::string_view text, const TextPlacement& placement) {
    const auto hj = placement.horizontal_justification;
    if ((hj == 3 || hj == 5) && placement.alignment_point) return placement.insertion_point;
    const Frame f = frame_of(font, text, placement);
    return map_point(f, {0, 0});
}

}  // namespace plandrix::fonts
