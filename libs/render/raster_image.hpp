#pragma once

// The decoded raster pictures a document holds for the files its image
// entities name, as the image drawer takes them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/document.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

struct RasterImage {
    // Pixels along a row and rows.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The picture as display lists carry it.
    decltype(ImageItem::picture) picture;
};

// The decoded picture the document holds for an image file path; none when
// it holds none.
std::optional<RasterImage> raster_image(const doc::Document& document, std::string_view path);

}  // namespace plandrix::render
