#pragma once

// Multilines and tables as primitives.

#include "doc/entity.hpp"
#include "render/display_list.hpp"
#include "render/table.hpp"  // draw_table

namespace plandrix::render {

// `tolerance` is the chord tolerance in drawing units.
void draw_mline(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                const doc::MLine& mline, const ResolvedColor& color, float width, double tolerance);

}  // namespace plandrix::render
