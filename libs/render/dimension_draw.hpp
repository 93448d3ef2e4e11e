#pragma once

// Dimensions: drawn from the block they name, or from geometry computed
// afresh when the block is missing; and the DIMSCALE that dimensions and
// leaders share.

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/linetype.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// `pattern` is the linetype the dimension's own lines take, null for
// continuous.
void draw_dimension(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                    const doc::Dimension& dimension, float width, const doc::Linetype* pattern,
                    double linetype_scale);

// The scale factor of a dimension or leader drawn with `style` (null: none).
double effective_dimscale(const doc::Document& document, const doc::DimStyle* style);

}  // namespace plandrix::render
