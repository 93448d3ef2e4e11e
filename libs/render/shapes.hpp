#pragma once

// The kinds the entity dispatch does not reduce to plain curves: points,
// light polylines, solids and traces, raster images, wipeouts, leaders and
// multileaders. Each draws with what the dispatch prepared.

#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"
#include "render/entity_primitives.hpp"
#include "render/raster_image.hpp"

namespace plandrix::render {

// The lines of a multileader, each its leader's vertices followed by the
// landing point; with the spline flag, a line of more than two points is
// replaced by points along a curve fitted through them.
std::vector<std::vector<Vec2>> mleader_lines(const doc::MLeader& mleader);

// The size of a point figure in drawing units: PDSIZE when positive, else a
// percentage of the view (−PDSIZE, or 5 when PDSIZE is 0) of
// `reference_size` output units at `view_scale` output units per drawing unit.
double point_figure_size(const doc::Document& document, double reference_size, double view_scale);

void draw_point(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Point& point);
void draw_lwpolyline(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                     const doc::LwPolyline& polyline);
// Solids and traces alike.
void draw_solid(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Solid& solid);
void draw_image(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                const doc::Image& image);
// An image drawn with the given decoded picture (none: the picture is
// missing), as `draw_image` draws it with the document's.
void draw_image_with(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                     const doc::Image& image, const std::optional<RasterImage>& picture);
void draw_wipeout(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                  const doc::Wipeout& wipeout);
void draw_leader(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                 const doc::Leader& leader);
void draw_mleader(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity,
                  const doc::MLeader& mleader);

}  // namespace plandrix::render
