#pragma once

// Decoding the raster files that image entities name (PNG, JPEG, BMP and
// TIFF, recognised by content) into 8-bit RGBA pixels, under limits on the
// file size, the pixel count and the memory a decode may take.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "io/error.hpp"

namespace plandrix::io::raster {

inline constexpr std::uint64_t kMaxFileBytes = 268'435'456;
inline constexpr std::uint64_t kMaxPixels = 128'000'000;
inline constexpr std::uint64_t kDecodeSlack = 67'108'864;
// All decodes running at once share this much memory; a decode that needs
// more than what is free waits for others to finish (one that needs more
// than the whole budget runs alone).
inline constexpr std::uint64_t kProcessDecodeBudget = 3ull << 30;

struct RasterImage {
    // Rows top to bottom, red, green, blue, alpha.
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool opaque = true;
};

enum class ImageFormat : std::uint8_t { Png, Jpeg, Bmp, Tiff };

// The format told by the leading bytes, or the "image: " error.
std::expected<ImageFormat, IoError> open_image(std::span<const std::uint8_t> bytes);

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Reads only the header's size.
std::expected<ImageSize, IoError> image_size(std::span<const std::uint8_t> bytes);

// Safe to call from several threads at once.
std::expected<RasterImage, IoError> load_image(std::span<const std::uint8_t> bytes);

namespace detail {
// The BMP reader: the header's size, and the pixels as RGBA.
std::expected<ImageSize, std::string> bmp_size(std::span<const std::uint8_t> bytes);
std::expected<std::vector<std::uint8_t>, std::string> bmp_decode(std::span<const std::uint8_t> bytes,
                                                                 ImageSize size);
}  // namespace detail

}  // namespace plandrix::io::raster
