#include "io/dxf_write/entity_text_fonts.hpp"

#include <cmath>
#include <limits>

#include "fonts/font.hpp"
#include "fonts/measure.hpp"
#include "fonts/outline.hpp"
#include "fonts/place.hpp"

namespace plandrix::io::dxf_write {

doc::Vec2 text_start_point(const doc::TextStyle& style, std::string_view text, const TextStartParams& p) {
    if (p.halign == 3 || p.halign == 5) return p.insert;
    const fonts::Font font = fonts::resolve_font(style.font, "", false);

    double h = p.height;
    const int cls = std::fpclassify(h);
    if (cls == FP_ZERO || cls == FP_SUBNORMAL || !std::isfinite(h)) h = 1.0;

    const bool left_baseline = p.halign == 0 && p.valign == 0;
    const doc::Vec2 base = (p.align_pt && !left_baseline) ? *p.align_pt : p.insert;

    const fonts::GlyphGeometry g = fonts::layout_in_font(font, text, h, p.width_factor, p.oblique);
    const double w = g.advance;
    double dx = p.halign == 1 || p.halign == 4 ? -w / 2 : p.halign == 2 ? -w : 0.0;

    double dy = 0.0;
    if (p.halign == 4) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const auto [lo, hi] = fonts::GlyphGeometry::y_range(g, {inf, -inf});
        dy = lo <= hi ? -(lo + hi) / 2 : -h / 2;
    } else if (p.valign == 1) {
        double ratio = 1.0 / 3.0;
        if (const fonts::FaceHandle* face = font.face())
            if (auto r = fonts::descent_ratio(*face)) ratio = *r;
        dy = h * ratio;
    } else if (p.valign == 2) {
        dy = -h / 2;
    } else if (p.valign == 3) {
        dy = -h;
    }
    if (p.backwards) dx = -dx;
    if (p.upside_down) dy = -dy;

    const double c = std::cos(p.rotation), s = std::sin(p.rotation);
    return doc::Vec2{base.x + c * dx - s * dy, base.y + s * dx + c * dy};
}

double text_width(std::string_view text, double height, double width_factor) {
    return fonts::text_width(text, height, width_factor);
}

}  // namespace plandrix::io::dxf_write
