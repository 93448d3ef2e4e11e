#include "fonts/text_codes.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/fallback.hpp"
#include "fonts/outline.hpp"
#include "fonts/shaped_text.hpp"
#include "fonts/stroke_font.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

char32_t lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

}  // namespace

double normal_height(double h) { return std::isfinite(h) && h > 0 ? h : 1.0; }
double normal_width_factor(double w) { return std::isfinite(w) && std::abs(w) > 1e-6 ? w : 1.0; }
double shear_of(double oblique) {
    if (!std::isfinite(oblique)) return 0.0;
    return std::clamp(std::tan(oblique), -10.0, 10.0);
}

std::optional<char32_t> parse_unicode_escape(std::u32string_view chars, std::size_t pos) {
    if (pos + 7 > chars.size()) return std::nullopt;
    if (chars[pos] != '\\' || (chars[pos + 1] != 'U' && chars[pos + 1] != 'u') || chars[pos + 2] != '+')
        return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int d = hex_value(chars[pos + 3 + i]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<char32_t>(d);
    }
    if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
    return v;
}

std::vector<DecodedChar> decode_text_codes(std::string_view text) {
    const std::u32string s = utf8_to_u32(text);
    std::vector<DecodedChar> out;
    out.reserve(s.size());
    bool under = false, over = false;
    std::size_t i = 0;
    auto emit = [&](char32_t c) { out.push_back({c, under, over}); };
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
            if (i + 2 < s.size()) {
                const char32_t k = lower(s[i + 2]);
                if (k == 'c') { emit(0x2300); i += 3; continue; }
                if (k == 'd') { emit(0x00B0); i += 3; continue; }
                if (k == 'p') { emit(0x00B1); i += 3; continue; }
                if (k == 'o') { over = !over; i += 3; continue; }
                if (k == 'u') { under = !under; i += 3; continue; }
                if (k == '%') { emit('%'); i += 3; continue; }
                if (k >= '0' && k <= '9') {
                    std::size_t j = i + 2;
                    char32_t v = 0;
                    while (j < s.size() && j < i + 5 && s[j] >= '0' && s[j] <= '9') v = v * 10 + (s[j++] - '0');
                    emit(v);
                    i = j;
                    continue;
                }
            }
            emit('%');
            i += 1;
            continue;
        }
        if (c == '\\') {
            if (auto u = parse_unicode_escape(s, i)) {
                emit(*u);
                i += 7;
                continue;
            }
        }
        emit(c);
        ++i;
    }
    return out;
}

std::vector<Polyline> decoration_strokes(const std::vector<CharSpan>& spans, double h) {
    std::vector<Polyline> out;
    for (int pass = 0; pass < 2; ++pass) {
        const double y = pass == 0 ? -0.2 * h : 1.2 * h;
        std::optional<double> open;
        double end = 0;
        for (const auto& s : spans) {
            const bool on = pass == 0 ? s.underline : s.overline;
            if (on) {
                if (!open) open = s.start;
                end = s.end;
            } else if (open) {
                out.push_back({{*open, y}, {end, y}});
                open.reset();
            }
        }
        if (open) out.push_back({{*open, y}, {end, y}});
    }
    return out;
}

GlyphGeometry layout_stroke_text(std::string_view text, double height, double width_factor, double oblique,
                                 int direction) {
    const double h = normal_height(height);
    const double w = normal_width_factor(width_factor);
    if (direction == 1 || needs_shaping(text)) {
        if (auto shaped = layout_shaped_text(std::nullopt, text, h, w, oblique, direction)) return std::move(*shaped);
    }
    const double s = shear_of(oblique);
    const double u = h / 6.0;
    const double gap = kStrokeGap * u * w;
    GlyphGeometry g;
    double pen = 0.0;
    double trailing = 0.0;
    // Open underline and overline: where they started, NaN when closed.
    double under_open = std::nan(""), over_open = std::nan("");
    auto close = [&](double& open, double y, double x) {
        if (std::isnan(open)) return;
        g.strokes.push_back({{open, y}, {x, y}});
        open = std::nan("");
    };
    for (const DecodedChar& d : decode_text_codes(text)) {
        const char32_t c = d.c;
        if (is_invisible(c)) continue;
        double advance = 0.0;
        if (auto sg = stroke_glyph(c)) {
            advance = h * (sg->advance + kStrokeGap) / 6.0;
            draw_stroke_glyph(g, sg->strokes, pen, u, w, s);
            trailing = gap;
        } else if (is_white_space(c)) {
            advance = h * (2.0 / 3.0);
            trailing = gap;
        } else if (auto fb = fallback_glyph_for_char(c)) {
            const bool wide = is_wide(c);
            const double k = wide ? h / 1000.0 : h / fb->cap_height;
            const double b = wide ? 0.12 * h : 0.0;
            Contours placed = place_glyph_contours(fb->contours, pen + b * s, b, k, w, s);
            if (!placed.empty()) {
                auto rec = glyph_record(*fb, c, pen + b * s, b, k, w, s);
                g.add_outline(std::move(placed), rec ? &*rec : nullptr);
            }
            advance = fb->advance * k;
            trailing = 0.0;
        } else {
            advance = h * (4.0 + kStrokeGap) / 6.0;
            push_missing_glyph_box(g, pen, h, u * w);
            trailing = gap;
        }
        if (d.underline && std::isnan(under_open)) under_open = pen;
        if (!d.underline) close(under_open, -0.2 * h, pen);
        if (d.overline && std::isnan(over_open)) over_open = pen;
        if (!d.overline) close(over_open, 1.2 * h, pen);
        pen += w * advance;
    }
    g.advance = std::max(0.0, pen - trailing);
    close(under_open, -0.2 * h, g.advance);
    close(over_open, 1.2 * h, g.advance);
    return g;
}

}  // namespace plandrix::fonts
