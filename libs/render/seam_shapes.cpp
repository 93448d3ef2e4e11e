// Until images have their drawer they draw nothing.

#include "render/shapes.hpp"

namespace plandrix::render {

void draw_image(PrimitiveBuilder&, const DrawContext&, const PreparedEntity&, const doc::Image&) {}

}  // namespace plandrix::render
