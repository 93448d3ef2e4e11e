#pragma once

// The kinds the entity dispatch does not reduce to plain curves: points,
// light polylines, solids and traces, raster images, wipeouts, leaders and
// multileaders. Each draws with what the dispatch prepared.

#include "doc/entity.hpp"
#include "render/display_list.hpp"
#include "render/entity_primitives.hpp"

namespace plandrix::render {

void draw_point(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Point& point);
void draw_lwpolyline(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                     const doc::LwPolyline& polyline);
// Solids and traces alike.
void draw_solid(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Solid& solid);
void draw_image(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Image& image);
void draw_wipeout(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                  const doc::Wipeout& wipeout);
void draw_leader(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                 const doc::Leader& leader);
void draw_mleader(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                  const doc::MLeader& mleader);

}  // namespace plandrix::render
