#pragma once

// The paper a layout is drawn on: the built-in paper table and its lookup by
// name, the sheet of a layout's page setup, the unit its paper is measured
// in, what a page setup asks to be plotted, and the fitting of a drawing
// window into an image of a given pixel size.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/tables.hpp"
#include "render/clip.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// One row of the paper table; sizes are portrait (width not above height).
struct PaperSize {
    std::string_view display_name;
    std::vector<std::string_view> aliases;
    double width_mm = 0.0;
    double height_mm = 0.0;
    // The row is an inch size (its millimetres are inches times 25.4).
    bool inch = false;
};

// The 25 built-in paper sizes, in table order.
std::span<const PaperSize> paper_table();

// The first row whose display name or alias matches the name when white
// space, hyphens, underscores and ASCII letter case are ignored; none for a
// name that is empty once those are dropped.
std::optional<PaperSize> paper_size_by_name(std::string_view name);

// The layout of that name: the first of exactly that name, else the first
// that matches ignoring ASCII case; null when none does. The sheet, the plot
// style table and the entities of a layout are all found this way, so a name
// in the wrong case never gives a sheet without its drawing.
const doc::DrawingLayout* layout_by_name(const doc::Document& document, std::string_view name);

// The sheet of the layout of that name (exact name first, then ignoring
// ASCII case); none when no layout has it.
std::optional<Sheet> sheet_setup(const doc::Document& document, std::string_view layout_name);

// Millimetres per paper unit of the layout whose store holds the entity; the
// drawing's measurement alone when no layout holds it.
double paper_unit_of(const doc::Document& document, doc::Handle entity_handle);

// What a page setup asks to be plotted.
struct PlotArea {
    // Drawing units; present only for a usable plot window.
    std::optional<Rect> window;
    bool use_scale = false;
    // The page setup's value as stored.
    double scale = 1.0;
    bool fit = false;
    bool centre = false;
};

PlotArea plot_area(const doc::PlotSettings& page_setup);

// A drawing window fitted into an image: the drawing point at the image's
// centre and the pixels per drawing unit.
struct FitView {
    double centre_x = 0.0;
    double centre_y = 0.0;
    double scale = 1.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Fits the window into width_px × height_px, leaving the given fraction of
// the smaller fit as margin; an inverted window keeps centre (0, 0), scale 1.
FitView fit_view(const Rect& window, std::uint32_t width_px, std::uint32_t height_px, double margin);

// The image size for a window when the caller gives its width, its height,
// both or neither (1600 wide), keeping the window's aspect; each side at
// least 16 pixels.
FitView image_size_for_window(const Rect& window, std::optional<std::uint32_t> width,
                              std::optional<std::uint32_t> height);

}  // namespace plandrix::render
