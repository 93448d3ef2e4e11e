#pragma once

// Texts of the drawing laid out for drawing: the text style an entity names,
// single-line text (TEXT, attributes, attribute definitions), multiline text
// (MTEXT, multileader contents, multiline attributes), the oriented box of a
// laid-out text, and the coloured runs of a multiline text drawn.

#include <array>
#include <optional>
#include <string_view>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "fonts/text_layout.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// A copy of the text style of that name (ASCII case ignored), or Standard:
// the built-in stroke font, width factor 1, no flags.
doc::TextStyle text_style_or_standard(const doc::Document& document, std::string_view name);

// A single-line text drawn with the given characters (an attribute passes
// its own value), placed in its style's font.
fonts::TextLayout text_layout(const doc::Document& document, const doc::Text& text, std::string_view characters);

// The parameters a multiline text is laid out with.
fonts::TextParams mtext_params(const doc::Document& document, const doc::MText& mtext);

// A multiline text laid out with its style's font, columns and spacing.
fonts::TextLayout mtext_layout(const doc::Document& document, const doc::MText& mtext);

// The four corners of a Text's or MText's laid-out box in drawing
// coordinates, turned with the text and grown by `margin` on every side;
// none for other kinds and for a text that lays out to nothing.
std::optional<std::array<Vec2, 4>> text_box_corners(const doc::Document& document, const doc::Entity& entity,
                                                    double margin);

// The colour a run of a multiline text is drawn in: the given colour unless
// the run overrides it with a true colour or an index colour 1 to 255 (index
// 7 then follows the background).
ResolvedColor run_color(const fonts::ColourOverride& colour, const ResolvedColor& given);

}  // namespace plandrix::render
