// Until these kinds have their drawers they draw nothing.

#include "render/shapes.hpp"

namespace plandrix::render {

void draw_point(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Point&) {}
void draw_lwpolyline(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::LwPolyline&) {}
void draw_solid(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Solid&) {}
void draw_image(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Image&) {}
void draw_wipeout(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Wipeout&) {}
void draw_leader(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Leader&) {}
void draw_mleader(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::MLeader&) {}

}  // namespace plandrix::render
