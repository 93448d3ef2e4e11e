#pragma once
// Faces for characters a text's own font lacks.

#include <optional>

#include "fonts/font_database.hpp"
#include "fonts/outline.hpp"

namespace plandrix::fonts {

bool font_has_glyph(const FaceHandle& face, char32_t c);
// The fallback face's glyph for the character, when one maps it.
GlyphOutlinePtr fallback_glyph_for_char(char32_t c);
// The face's own glyph when mapped, else a fallback glyph, else the face's
// missing-glyph outline. Never null.
GlyphOutlinePtr font_for_char(const FaceHandle& face, char32_t c);

// The family word lists the fallback search ranks keys by.
const std::vector<std::string_view>& arabic_fallback_families();
const std::vector<std::string_view>& hebrew_fallback_families();
const std::vector<std::string_view>& thai_fallback_families();
const std::vector<std::string_view>& cjk_fallback_families();

}  // namespace plandrix::fonts
