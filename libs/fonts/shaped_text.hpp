#pragma once
// Lines that need more than glyph-by-glyph placement: right-to-left text,
// Arabic joining and Thai, ordered by the bidirectional algorithm and shaped.

#include <optional>
#include <string_view>
#include <vector>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts {

inline constexpr std::size_t kMaxShapedChars = 10000;

// face: absent means the built-in stroke font. Nothing for an empty text or
// one of more than 10,000 characters.
std::optional<GlyphGeometry> layout_shaped_text(const std::optional<FaceHandle>& face, std::string_view text,
                                                double height, double width_factor, double oblique, int direction);

// Arabic letters replaced by their presentation forms, for faces that cannot
// join them themselves. Each output character keeps the index it came from.
struct SourcedChar {
    char32_t c;
    std::size_t source;
};
std::vector<SourcedChar> arabic_presentation_forms(const FaceHandle& face, const std::vector<SourcedChar>& chars);

}  // namespace plandrix::fonts
