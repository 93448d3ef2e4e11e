#include "fonts/outline_text.hpp"

#include "fonts/fallback.hpp"
#include "fonts/outline.hpp"
#include "fonts/shaped_text.hpp"
#include "fonts/text_codes.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {
constexpr std::size_t kPointBudget = 8000000;
}

std::optional<double> outline_text_width(const FaceHandle& face, std::string_view text, double height,
                                         double width_factor) {
    if (!face_opens(face)) return std::nullopt;
    if (needs_shaping(text))
        if (auto g = layout_shaped_text(face, text, height, width_factor, 0.0, 2)) return g->advance;
    const double w = normal_width_factor(width_factor);
    double sum = 0.0;
    for (const auto& d : decode_text_codes(text)) {
        if (is_invisible(d.c)) continue;
        const auto glyph = font_for_char(face, d.c);
        sum += glyph->advance * height / glyph->cap_height * w;
    }
    return sum;
}

std::optional<GlyphGeometry> layout_outline_text(const FaceHandle& face, std::string_view text, double height,
                                                 double width_factor, double oblique, int direction) {
    if (!face_opens(face)) return std::nullopt;
    if (direction == 1 || needs_shaping(text))
        if (auto g = layout_shaped_text(face, text, height, width_factor, oblique, direction)) return g;
    const double h = normal_height(height);
    const double w = normal_width_factor(width_factor);
    const double shear = shear_of(oblique);
    GlyphGeometry g;
    std::vector<CharSpan> spans;
    std::size_t budget = kPointBudget;
    double pen = 0.0;
    for (const auto& d : decode_text_codes(text)) {
        if (is_invisible(d.c)) continue;
        const auto glyph = font_for_char(face, d.c);
        const double scale = h / glyph->cap_height;
        if (!is_white_space(d.c) && !glyph->contours.empty() && glyph->point_count <= budget) {
            budget -= glyph->point_count;
            Contours placed = place_glyph_contours(glyph->contours, pen, 0.0, scale, w, shear);
            auto rec = glyph_record(*glyph, d.c, pen, 0.0, scale, w, shear);
            g.add_outline(std::move(placed), rec ? &*rec : nullptr);
        }
        const double end = pen + w * h * glyph->advance / glyph->cap_height;
        spans.push_back({pen, end, d.underline, d.overline});
        pen = end;
    }
    for (auto& line : decoration_strokes(spans, h)) g.strokes.push_back(std::move(line));
    g.advance = pen;
    return g;
}

}  // namespace plandrix::fonts
