// Until tables have their drawer they draw nothing.

#include "render/annotation_draw.hpp"

namespace plandrix::render {

void draw_table(PrimitiveBuilder&, const DrawContext&, const doc::Table&, const ResolvedColor&, float) {}

}  // namespace plandrix::render
