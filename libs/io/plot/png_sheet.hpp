#pragma once

// The PNG output of a plot: one sheet laid out as on a PDF page, painted at
// its resolution (50 to 2400 dots per inch, 300 by default) within 40
// million pixels and 16384 pixels a side, white outside the printable area.

#include <cstdint>
#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "io/error.hpp"

namespace plandrix::io::plot {

inline constexpr double kDefaultResolution = 300.0;
inline constexpr double kMinResolution = 50.0;
inline constexpr double kMaxResolution = 2400.0;
inline constexpr double kMaxImagePixels = 40'000'000.0;
inline constexpr double kMaxImageSide = 16384.0;
// Curve tolerance of an image sheet, in pixels.
inline constexpr double kPixelTolerance = 0.2;

// Width and height in pixels and the pixels per paper unit of a paper of
// the given size (paper units) at a resolution; none when the size cannot be
// reduced into the limits (it is not finite).
struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double pixels_per_unit = 0.0;
};
std::optional<ImageSize> sheet_image_size(double paper_width, double paper_height, double unit_mm,
                                          double resolution);

// The resolution a JSON options value asks for, within 50 … 2400.
double sheet_resolution(const nlohmann::json& options);

std::expected<std::vector<std::uint8_t>, IoError> png_sheet(const doc::Document& document, const doc::Space& space,
                                                            const nlohmann::json& options);

}  // namespace plandrix::io::plot
