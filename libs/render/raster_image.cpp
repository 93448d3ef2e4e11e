#include "render/raster_image.hpp"

namespace plandrix::render {

std::optional<RasterPicture> raster_image(const doc::Document& document, std::string_view path) {
    if (!document.image_cache) return std::nullopt;
    const auto it = document.image_cache->find(path);
    if (it == document.image_cache->end() || !it->second) return std::nullopt;
    const doc::Shared<doc::DecodedImage>& image = it->second;
    return RasterPicture{image->width, image->height, image};
}

}  // namespace plandrix::render
