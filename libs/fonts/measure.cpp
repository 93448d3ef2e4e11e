#include "fonts/measure.hpp"

#include <algorithm>

#include "fonts/fallback.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/shaped_text.hpp"
#include "fonts/stroke_font.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

double fallback_glyph_scale(double cap_height, char32_t c, double height) {
    return is_wide(c) ? height / 1000.0 : height / cap_height;
}

namespace {

// The character's advance and whether it was drawn from a fallback face
// (such characters carry no gap after them).
std::pair<double, bool> advance_of(char32_t c, double h, double w) {
    if (is_invisible(c)) return {0.0, false};
    const auto sg = stroke_glyph(c);
    if (!sg && !is_white_space(c)) {
        if (auto fb = fallback_glyph_for_char(c)) return {w * fb->advance * fallback_glyph_scale(fb->cap_height, c, h), true};
    }
    const double r = sg ? (sg->advance + kStrokeGap) / 6.0 : is_white_space(c) ? 2.0 / 3.0 : (4.0 + kStrokeGap) / 6.0;
    return {h * w * r, false};
}

}  // namespace

double char_advance(char32_t c, double height, double width_factor) {
    return advance_of(c, height, width_factor).first;
}

double text_width(std::string_view text, double height, double width_factor) {
    if (needs_shaping(text)) {
        if (auto g = layout_shaped_text(std::nullopt, text, normal_height(height), normal_width_factor(width_factor),
                                        0.0, 2))
            return g->advance;
    }
    double sum = 0.0;
    bool last_fallback = false;
    for (const auto& d : decode_text_codes(text)) {
        if (is_invisible(d.c)) continue;
        const auto [a, fallback] = advance_of(d.c, height, width_factor);
        sum += a;
        last_fallback = fallback;
    }
    if (!last_fallback) sum -= kStrokeGap / 6.0 * height * width_factor;
    return std::max(0.0, sum);
}

double space_width(const Font& font, double height, double width_factor) {
    if (const ShxFontSet* set = font.shx()) return Font::advance_width(*set, " ", height, width_factor);
    if (const FaceHandle* face = font.face())
        if (auto w = outline_text_width(*face, " ", height, width_factor)) return *w;
    return (kStrokeGap + 4.0) / 6.0 * height * width_factor;
}

double shx_text_width(const ShxFontSet& set, const std::vector<DecodedChar>& chars, double height,
                      double width_factor, double start) {
    double w = start;
    for (const auto& d : chars) {
        if (is_invisible(d.c)) continue;
        ShxGlyphPtr glyph;
        double above = 1.0;
        if (auto hit = shx_lookup(set, d.c)) {
            glyph = shx_glyph(*hit->font, hit->shape, false);
            above = hit->font->above > 0 ? hit->font->above : 1.0;
        }
        if (glyph) w += glyph->advance.x * height / above * width_factor;
        else w += char_advance(d.c, height, width_factor);
    }
    return w;
}

}  // namespace plandrix::fonts
