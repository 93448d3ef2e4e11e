#pragma once

// What one sheet of a plot shows and where it lands on the paper, and the
// list of links a plot's sheets make clickable. The PDF and PNG sheets share
// the layout steps: paper units, printable area, plot region, scale and
// placement.

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"
#include "io/plot/sheet_page.hpp"
#include "render/display_list.hpp"

namespace plandrix::io::plot {

// Curve tolerance of a PDF sheet: this many millimetres on paper.
inline constexpr double kPaperToleranceMm = 0.05;
// Drawing layers a sheet lists as used.
inline constexpr std::size_t kMaxUsedLayers = 4096;
// Growth of a link area around its entity, in points.
inline constexpr double kLinkAreaGrowth = 2.0;

// A sheet laid out on its paper before its display list is built.
struct SheetPlan {
    PlotOptions options;  // the effective options
    doc::PlotSettings page;
    // Millimetres per paper unit.
    double unit_mm = 1.0;
    // Paper width and height in paper units, oriented.
    double paper_width = 0.0;
    double paper_height = 0.0;
    // Minimum x, minimum y, maximum x, maximum y in paper units.
    std::array<double, 4> printable{};
    bool lineweights = true;
    bool transparency = false;
    std::shared_ptr<const doc::PlotStyleTable> plot_style_table;
    bool fit = true;
    // The first plot region (drawing units): the window, or the space's
    // extents; `region_is_window` tells which.
    std::array<double, 4> region{};
    bool region_is_window = false;
    // Paper units per drawing unit of the first region.
    double first_scale = 1.0;
    bool model = true;
};

// Where the final region lands on the paper.
struct SheetPlacement {
    double scale = 1.0;
    std::array<double, 2> region_anchor{0.0, 0.0};
    std::array<double, 2> paper_anchor{0.0, 0.0};
    // False for a layout plotted without window and without fitting: its
    // paper-space coordinates land on the paper unchanged apart from the
    // scale, and the whole paper is drawn on.
    bool placed = true;
};

// Effective options, page setup, paper units, printable area, plot style
// table, fit and first region of a sheet; fails only with the page setup's
// messages.
std::expected<SheetPlan, IoError> plan_sheet(const doc::Document& document, const doc::Space& space,
                                             const PlotOptions& options);

// The render options of a sheet with the given curve tolerance and point
// reference size.
render::RenderOptions sheet_render_options(const SheetPlan& plan, double curve_tolerance, double reference_height);

// Scale and anchors of the final region: the window when the first region
// was one, else the extents of the built display list.
SheetPlacement place_region(const SheetPlan& plan, const render::DisplayList& list);

// The midpoint of [lo, hi] without overflow.
double midpoint(double lo, double hi);

std::expected<SheetPage, IoError> sheet_display_list(const doc::Document& document, const doc::Space& space,
                                                     const PlotOptions& options, const std::vector<PlotLink>& links);

// The options' links, then (with `hyperlinks`) the hyperlinks the drawing's
// entities carry, by handle, at most 10,000 in all.
std::vector<PlotLink> plot_links(const doc::Document& document, const PlotOptions& options);

}  // namespace plandrix::io::plot
