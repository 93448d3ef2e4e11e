#pragma once

// The settings of one plot, read from its JSON options, and one sheet of a
// plot: a space with options of its own.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/space.hpp"
#include "io/plot/sheet_page.hpp"

namespace plandrix::io::plot {

struct PlotOptions {
    // Width, height in millimetres: a custom paper.
    std::optional<std::array<double, 2>> paper_size;
    // Paper units per drawing unit.
    std::optional<double> scale;
    // Millimetres.
    std::optional<std::array<double, 2>> offset;
    // Minimum x, minimum y, maximum x, maximum y in drawing units.
    std::optional<std::array<double, 4>> window;
    // Left, bottom, right, top in millimetres.
    std::optional<std::array<double, 4>> margins;
    std::string title;
    std::vector<PlotLink> links;
    std::optional<std::string> plot_style_table;
    std::optional<std::string> paper;
    bool compress = true;
    bool layers = true;
    bool off_layers = false;
    bool text_as_geometry = false;
    bool hyperlinks = true;
    std::optional<bool> landscape;
    std::optional<bool> fit;
    std::optional<bool> center;
    std::optional<bool> lineweights;
    std::optional<bool> plot_transparency;
};

struct Sheet {
    doc::Space space;
    PlotOptions options;
};

// Largest offset from the printable area's corner, in millimetres.
inline constexpr double kMaxPlotOffset = 100000.0;
// Characters of a plot style table name that are kept.
inline constexpr std::size_t kMaxPlotStyleNameChars = 260;

// Reads the options leniently: a value of another JSON kind than a key
// expects counts as absent, and anything but an object is an empty object.
PlotOptions read_options(const nlohmann::json& options);

// A window: two corners, each a list whose first two elements are finite
// numbers, put in order per axis; none unless both sides are positive.
std::optional<std::array<double, 4>> read_window(const nlohmann::json& value);

// Refuses an `offset` that is present but not two finite numbers within
// ±100000 mm; the one option whose wrong value stops a plot.
std::expected<void, std::string> parse_offset(const nlohmann::json& options);

}  // namespace plandrix::io::plot
