#pragma once

// Texts as primitives: the Text, MText and AttDef rules of the entity
// dispatch, multiline text, and laid-out glyph geometry: strokes as strokes,
// outlines filled from the glyph fill cache (or hollow with TEXTFILL 0), and
// in plot builds one text run per filled outline glyph.

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "fonts/glyph_geometry.hpp"
#include "render/display_list.hpp"
#include "render/entity_primitives.hpp"
#include "render/text_layout.hpp"

namespace plandrix::render {

// A Text, MText or AttDef entity as the dispatch hands it on (the text
// switch already checked for Text and MText), drawn in the colour and width
// the entity was prepared with. A Text or MText oriented to the layout is
// drawn unturned; an AttDef shows its tag.
void draw_text_entity(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity);

// A multiline text: each coloured run in its override's colour, else `color`.
void draw_mtext(PrimitiveBuilder& builder, const DrawContext& context, const doc::MText& mtext,
                const ResolvedColor& color, float width);

// Strokes as strokes, outlines filled (or hollow with TEXTFILL 0 or fills
// off), mapped by the context.
void draw_glyph_geometry(PrimitiveBuilder& builder, const DrawContext& context, const ResolvedColor& color,
                         float width, const fonts::GlyphGeometry& geometry);

// Turns every point, glyph origin and edge vector about the geometry's
// origin by `angle` (radians, counter-clockwise), then moves all but the
// edge vectors by `point`.
void place_glyph_geometry(fonts::GlyphGeometry& geometry, Vec2 point, double angle);

}  // namespace plandrix::render
