// Until dimensions have their drawer they draw nothing and scale by 1.

#include "render/dimension_draw.hpp"

namespace plandrix::render {

void draw_dimension(PrimitiveBuilder&, const DrawContext&, const doc::Entity&, const doc::Dimension&, float,
                    const doc::Linetype*, double) {}

double effective_dimscale(const doc::Document&, const doc::DimStyle*) { return 1.0; }

}  // namespace plandrix::render
