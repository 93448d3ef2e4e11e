#pragma once

// Drawing a dimension from its computed geometry (when it has no block):
// the colours, lineweights and linetypes of its style, and the order in
// which lines, arrowheads, the text background and the text are emitted.
// Also the small tests the block-drawn path shares.

#include <optional>
#include <string_view>
#include <vector>

#include "doc/dim_style.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/linetype.hpp"
#include "render/dim/geometry.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// `lineweight_mm` is the dimension's resolved width (0 when lineweights are
// not shown), `linetype` its resolved pattern, `linetype_scale` its
// effective linetype scale.
void draw_dimension_geometry(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                             const doc::Dimension& dimension, double lineweight_mm,
                             const std::optional<doc::Linetype>& linetype, double linetype_scale);

// The pattern of one dimension part named `name`; none is continuous.
std::optional<doc::Linetype> dimension_linetype(const std::optional<doc::Linetype>& inherited,
                                                std::string_view layer, const doc::Document& document,
                                                std::string_view name);

// One text background: two triangles of the 4-corner box in the text fill
// colour, or in the background colour for text fill 1.
void draw_dimension_text_fill(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                              const doc::DimStyle& style, const std::vector<Vec2>& box);

// For an entity of a dimension's block: true for text, and for a line
// along two consecutive points of a polyline drawn after the background.
bool is_text_or_frame_line(const doc::Entity& entity, const DimensionGeometry& geometry);

}  // namespace plandrix::render
