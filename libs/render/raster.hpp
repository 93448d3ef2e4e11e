#pragma once

// The raster painter: a display list into RGBA pixels, and those pixels into
// PNG bytes. It keeps no state between calls and runs on the caller's thread.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/display_list.hpp"

namespace plandrix::render {

// What part of the drawing the image shows.
struct RasterView {
    // The drawing point at the centre of the image.
    double centre_x = 0.0;
    double centre_y = 0.0;
    // Pixels per drawing unit.
    double scale = 1.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct RasterStyle {
    // Stroke width in pixels when a primitive has no usable line width, and
    // the width of every infinite line.
    float base_width = 1.0f;
    // Pixels per millimetre of line width; 0 leaves line widths unscaled.
    float px_per_mm = 0.0f;
    std::array<std::uint8_t, 3> background{255, 255, 255};
    bool anti_alias = true;
};

// Width × height pixels of R, G, B, A bytes, rows from the top down, colours
// premultiplied by alpha.
struct RasterImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The largest side an image may have, in pixels.
inline constexpr std::uint32_t kMaxRasterSide = 16384;

// Paints the list into a new image; none when a side is 0 or above
// kMaxRasterSide, or when the pixel buffer cannot be had.
std::optional<RasterImage> paint_raster(const DisplayList& list, const RasterView& view, const RasterStyle& style);

// Paints the list and encodes it as an 8-bit RGBA PNG; none when painting or
// encoding fails.
std::optional<std::vector<std::uint8_t>> paint_to_image(const DisplayList& list, const RasterView& view,
                                                        const RasterStyle& style);

// Paints every pixel outside [x0, x1) × [y0, y1) opaque white; the corners
// are pixel coordinates (y down), rounded and clamped to the image.
void whiten_outside(RasterImage& image, double x0, double y0, double x1, double y1);

// Encodes premultiplied RGBA pixels as an 8-bit RGBA PNG, turning them into
// straight alpha in place first (the image is left in straight alpha); none
// when the encoder fails.
std::optional<std::vector<std::uint8_t>> encode_png(RasterImage& image);

}  // namespace plandrix::render
