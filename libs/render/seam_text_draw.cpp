// Until texts have their drawers they draw nothing and have no box.

#include "render/text_draw.hpp"

namespace plandrix::render {

void draw_text_entity(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&) {}

void draw_mtext(PrimitiveBuilder&, const DrawContext&, const doc::MText&, const ResolvedColor&, float) {}

void draw_glyph_geometry(PrimitiveBuilder&, const DrawContext&, const ResolvedColor&, float,
                         const fonts::GlyphGeometry&) {}

std::optional<std::array<Vec2, 4>> text_box_corners(const doc::Document&, const doc::Entity&, double) {
    return std::nullopt;
}

}  // namespace plandrix::render
