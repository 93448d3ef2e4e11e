#pragma once

// Exporting a drawing without a plot: the export window check, the PNG image
// of a space, and the SVG, PNG or PDF file a target's extension names.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "render/display_list.hpp"

namespace plandrix::io {

// Minimum x, minimum y, maximum x, maximum y in drawing units.
using ExportWindow = std::array<double, 4>;

inline constexpr std::uint32_t kExportPngWidth = 2400;
inline constexpr std::uint32_t kExportPngHeight = 1600;
// The canvas's dark background.
inline constexpr std::array<std::uint8_t, 3> kExportPngBackground{33, 40, 48};

// The render options of an export: curve tolerance 0.001 drawing units, no
// plot style table, lineweights off, transparency on.
render::RenderOptions export_render_options();

// A PNG of the space: the window (whole, centred) or the drawing's extents
// with a 5% margin; "render failed" when painting or encoding fails.
std::expected<std::vector<std::uint8_t>, IoError> export_png(const doc::Document& document, const doc::Space& space,
                                                             std::uint32_t width, std::uint32_t height,
                                                             const std::optional<ExportWindow>& window);

// The image formats of the export path: svg, png and pdf (lower-case).
bool is_export_image(std::string_view extension);

// Model space as an SVG, PNG (2400 × 1600) or PDF file, limited to the window
// when one is given (it is checked first). `extension` is lower-case.
std::expected<std::vector<std::uint8_t>, IoError> export_image(const doc::Document& document,
                                                               std::string_view extension,
                                                               const std::optional<ExportWindow>& window);

}  // namespace plandrix::io

namespace plandrix::io::svg {

// Finite coordinates within ±1e12 and a width and height of at least 1e-9
// of the largest coordinate (or of 1); otherwise the message to show.
std::expected<void, std::string> check_export_window(const io::ExportWindow& window);

}  // namespace plandrix::io::svg
