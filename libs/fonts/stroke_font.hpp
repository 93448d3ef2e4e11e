#pragma once
// The built-in stroke font "Plandrix Stroke": single-line glyphs on a small
// grid (x 0..4, y -2..9, cap height 6), drawn as polylines only.

#include <optional>
#include <string_view>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts {

inline constexpr std::string_view kStrokeFontName = "Plandrix Stroke";
// Grid units of spacing after every glyph.
inline constexpr double kStrokeGap = 1.6;

struct StrokeGlyph {
    double advance = 0.0;        // grid units
    std::string_view strokes;    // "0c2i4c 1f3f": digit = x, letter = y + 2
};

std::optional<StrokeGlyph> stroke_glyph(char32_t c);

// Appends one polyline per stroke; unit = h / 6, w the width factor, s the slant.
void draw_stroke_glyph(GlyphGeometry& g, std::string_view strokes, double pen_x, double unit, double w, double s);

// The box for a character without any glyph: 4 units wide, h tall, unslanted.
void push_missing_glyph_box(GlyphGeometry& g, double x, double h, double u);

}  // namespace plandrix::fonts
