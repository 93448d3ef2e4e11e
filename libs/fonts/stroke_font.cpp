#include "fonts/stroke_font.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace plandrix::fonts {

namespace {

struct StrokeGlyphRow {
    char32_t code;
    double advance;
    std::uint8_t text;
};

#include "fonts/stroke_font_table.inc"

constexpr std::size_t kRowCount = std::size(kStrokeRows);

// Row index + 1 for the characters below U+0100 (0 = no glyph).
constexpr std::array<std::uint8_t, 256> make_latin_index() {
    std::array<std::uint8_t, 256> idx{};
    for (std::size_t i = 0; i < kRowCount; ++i)
        if (kStrokeRows[i].code < 256) idx[kStrokeRows[i].code] = static_cast<std::uint8_t>(i + 1);
    return idx;
}

constexpr auto kLatinIndex = make_latin_index();

}  // namespace

std::optional<StrokeGlyph> stroke_glyph(char32_t c) {
    const StrokeGlyphRow* row = nullptr;
    if (c < 256) {
        if (kLatinIndex[c]) row = &kStrokeRows[kLatinIndex[c] - 1];
    } else {
        for (std::size_t i = kRowCount; i-- > 0 && kStrokeRows[i].code >= 256;)
            if (kStrokeRows[i].code == c) { row = &kStrokeRows[i]; break; }
    }
    if (!row) return std::nullopt;
    return StrokeGlyph{row->advance, kStrokeTexts[row->text]};
}

void draw_stroke_glyph(GlyphGeometry& g, std::string_view strokes, double pen_x, double unit, double w, double s) {
    std::size_t pos = 0;
    while (pos <= strokes.size()) {
        std::size_t end = strokes.find(' ', pos);
        if (end == std::string_view::npos) end = strokes.size();
        const std::string_view stroke = strokes.substr(pos, end - pos);
        Polyline line;
        line.reserve(std::max<std::size_t>(stroke.size() / 2, 2));
        for (std::size_t i = 0; i + 1 < stroke.size(); i += 2) {
            const char cx = stroke[i];
            const char cy = stroke[i + 1];
            if (cx < '0' || cy < 'a') continue;
            const double gx = cx - '0';
            const double gy = (cy - 'a') - 2;
            const double y = gy * unit;
            line.push_back({pen_x + gx * unit * w + s * y, y});
        }
        if (line.size() == 1) line.push_back({line[0].x + 0.2 * unit, line[0].y});
        if (line.size() >= 2) g.strokes.push_back(std::move(line));
        pos = end + 1;
    }
}

void push_missing_glyph_box(GlyphGeometry& g, double x, double h, double u) {
    g.strokes.push_back({{x, 0.0}, {x + 4 * u, 0.0}, {x + 4 * u, h}, {x, h}, {x, 0.0}});
}

}  // namespace plandrix::fonts
