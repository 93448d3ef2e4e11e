#pragma once

// Text boxes estimated from the record alone: no font is loaded and no glyph
// is laid out, so the answer is cheap and the same on every machine. A
// single-line text is n characters of 0.9 × height each; a multiline text is
// its longest paragraph at 0.8 × height a character by 1.66 × height a line.

#include <cstdint>
#include <string_view>

#include "doc/entity.hpp"
#include "geom/extents.hpp"

namespace plandrix::doc::extents {

using geom::Extents;

// True when the text shows nothing: every character is Unicode white space
// once each non-breaking space code "\~" counts as a space. An empty text is
// blank.
bool is_blank_text(std::string_view text);

// The box of a single-line text record taken as `chars` characters (0 counts
// as 1), placed by its alignment and turned by its rotation. Corners that are
// not finite are left out; the empty box when all are.
Extents text_estimate(const Text& text, std::uint64_t chars);

// The box of a multiline text: its paragraphs ("\P" breaks) by its width,
// columns and attachment, turned by its rotation.
Extents mtext_estimate(const MText& mtext);

}  // namespace plandrix::doc::extents
