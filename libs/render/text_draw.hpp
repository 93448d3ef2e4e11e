#pragma once

// Texts as primitives: the Text, MText and AttDef rules of the entity
// dispatch, multiline text, laid-out glyph geometry, and the box of a text.

#include <array>
#include <optional>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "fonts/glyph_geometry.hpp"
#include "render/display_list.hpp"
#include "render/entity_primitives.hpp"

namespace plandrix::render {

// A Text, MText or AttDef entity as the dispatch hands it on (the text
// switch already checked for Text and MText).
void draw_text_entity(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity);

void draw_mtext(PrimitiveBuilder& builder, const DrawContext& context, const doc::MText& mtext,
                const ResolvedColor& color, float width);

// Strokes as strokes, outlines filled (or hollow with TEXTFILL 0).
void draw_glyph_geometry(PrimitiveBuilder& builder, const DrawContext& context, const ResolvedColor& color,
                         float width, const fonts::GlyphGeometry& geometry);

// The four corners of a Text's or MText's laid-out box in drawing
// coordinates, turned with the text and grown by `margin` on every side;
// none when the entity is no text or has no box.
std::optional<std::array<Vec2, 4>> text_box_corners(const doc::Document& document, const doc::Entity& entity,
                                                    double margin);

}  // namespace plandrix::render
