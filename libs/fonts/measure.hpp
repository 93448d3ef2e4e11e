#pragma once
// Widths of texts without drawing them.

#include <string_view>
#include <vector>

#include "fonts/font.hpp"
#include "fonts/text_codes.hpp"

namespace plandrix::fonts {

// Stroke-font width of a single-line text, without the gap after the last character.
double text_width(std::string_view text, double height, double width_factor);
// One character's advance, the stroke font's gap after it included.
double char_advance(char32_t c, double height, double width_factor);
double fallback_glyph_scale(double cap_height, char32_t c, double height);
double space_width(const Font& font, double height, double width_factor);
double shx_text_width(const ShxFontSet& set, const std::vector<DecodedChar>& chars, double height,
                      double width_factor, double start);

}  // namespace plandrix::fonts
