#pragma once

// A decoded raster picture as display lists carry it for painting.

#include <cstdint>
#include <vector>

namespace plandrix::render {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Width × height pixels of R, G, B, A bytes, rows from the top down.
    std::vector<std::uint8_t> rgba;
    // The colour bytes are already multiplied by alpha.
    bool premultiplied = false;
};

}  // namespace plandrix::render
