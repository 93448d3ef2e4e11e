#pragma once
// Single-line text in a TrueType/OpenType face, glyph by glyph.

#include <optional>
#include <string_view>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts {

std::optional<double> outline_text_width(const FaceHandle& face, std::string_view text, double height,
                                         double width_factor);
std::optional<GlyphGeometry> layout_outline_text(const FaceHandle& face, std::string_view text, double height,
                                                 double width_factor, double oblique, int direction);

}  // namespace plandrix::fonts
