// Until image files are loaded into the document as decoded pictures, no
// document holds one: every image is drawn as its crossed-out frame.

#include "render/raster_image.hpp"

namespace plandrix::render {

std::optional<RasterImage> raster_image(const doc::Document&, std::string_view) { return std::nullopt; }

}  // namespace plandrix::render
