#pragma once
// The control codes of single-line text (%%c, %%d, %%p, %%o, %%u, %%%, %%nnn,
// \U+XXXX), decoration strokes, and the stroke-font line layout.

#include <optional>
#include <string_view>
#include <vector>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts {

struct DecodedChar {
    char32_t c = 0;
    bool underline = false;
    bool overline = false;
};

std::vector<DecodedChar> decode_text_codes(std::string_view text);

// The character of a "\U+XXXX" escape starting at pos, or nothing.
std::optional<char32_t> parse_unicode_escape(std::u32string_view chars, std::size_t pos);

struct CharSpan {
    double start = 0.0;
    double end = 0.0;
    bool underline = false;
    bool overline = false;
};

// Underlines at -0.2 h (joined over consecutive spans), then overlines at 1.2 h.
std::vector<Polyline> decoration_strokes(const std::vector<CharSpan>& spans, double h);

// One line in the built-in stroke font. direction: 0 LTR, 1 RTL, 2 from the text.
GlyphGeometry layout_stroke_text(std::string_view text, double height, double width_factor, double oblique,
                                 int direction);

// Shared normalisation of the line layouts.
double normal_height(double h);
double normal_width_factor(double w);
double shear_of(double oblique);

}  // namespace plandrix::fonts
