#pragma once

// The SVG output of a plot: one sheet in drawing units, framed by the plot
// window, the drawing's extents (model space) or the sheet of paper (a
// layout). The page setup sizes the curve tolerance and the plotted line
// styles; nothing is placed on a page.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"
#include "io/svg/svg_export.hpp"
#include "render/display_list.hpp"

namespace plandrix::io::plot {

// What an SVG sheet asks of the render layer and how it frames the result.
struct SvgSheetPlan {
    render::RenderOptions render;
    bool keep_plot_style_records = false;
    // The frame handed to the SVG writer; none frames the extents.
    std::optional<svg::Frame> frame;
    // Model space only: the style scale comes from fitting (the window, or
    // the display list's extents) into the printable area, else it is
    // `given_scale`.
    bool model = false;
    bool fit = false;
    double given_scale = 1.0;
    // Millimetres per paper unit.
    double unit_mm = 1.0;
    // Minimum x, minimum y, maximum x, maximum y in paper units.
    std::array<double, 4> printable{0.0, 0.0, 0.0, 0.0};
};

// Paper units per drawing unit that fit `region` into `area`; 1 when the
// region is not usable or the quotient is not a positive finite number.
double fit_scale(const std::array<double, 4>& region, const std::array<double, 4>& area);

std::expected<SvgSheetPlan, IoError> svg_sheet_plan(const doc::Document& document, const doc::Space& space,
                                                    const PlotOptions& options);

// Millimetres per drawing unit at which the plot-style geometry is made.
double svg_style_scale(const SvgSheetPlan& plan, const render::DisplayList& list);

std::expected<std::vector<std::uint8_t>, IoError> svg_sheet(const doc::Document& document, const doc::Space& space,
                                                            const nlohmann::json& options);

}  // namespace plandrix::io::plot
