// Until multilines and tables have their drawers they draw nothing.

#include "render/annotation_draw.hpp"

namespace plandrix::render {

void draw_mline(PrimitiveBuilder&, const DrawContext&, const doc::Entity&, const doc::MLine&, const ResolvedColor&,
                float, double) {}

void draw_table(PrimitiveBuilder&, const DrawContext&, const doc::Table&, const ResolvedColor&, float) {}

}  // namespace plandrix::render
