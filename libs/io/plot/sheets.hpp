#pragma once

// The sheets of a plot and the page setup of one sheet: the sheet list formed
// from `pages`, `layouts` or the caller's space, the options a layout's page
// setup fills in, and the paper, orientation, margins and plot style table a
// sheet is plotted with.

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"
#include "render/display_list.hpp"

namespace plandrix::io::plot {

// Sheets one PDF may hold.
inline constexpr std::size_t kMaxSheets = 256;
// Longest side of a page setup's paper, in millimetres.
inline constexpr double kMaxPaperMm = 5080.0;

// The sheets of a PDF plot: one per `pages` element, else one per `layouts`
// entry ("all" or a list of names), else the caller's space with the
// document-level options.
std::expected<std::vector<Sheet>, IoError> plot_sheets(const doc::Document& document, const doc::Space& space,
                                                       const nlohmann::json& json, const PlotOptions& options);

// One `pages` element: a model-space sheet of the element's window, fitted.
std::expected<Sheet, IoError> page_sheet(const nlohmann::json& element, const nlohmann::json& json, bool compress);

// One `layouts` entry: "model" (any case) or a layout's name.
std::expected<doc::Space, IoError> layout_space(const nlohmann::json& element, const doc::Document& document);

// One sheet per space, each with its own copy of the options.
std::vector<Sheet> sheets_for_spaces(const std::vector<doc::Space>& spaces, const PlotOptions& options);

// The sheet's options with what a layout's page setup says about the plot
// window, fitting, scale and centring filled in.
PlotOptions effective_options(const doc::Document& document, const doc::Space& space, const PlotOptions& options);

// The page setup a sheet of `space` plots with: the layout's (or, for model
// space, the default one, A4 in a metric drawing) with the options' paper,
// orientation, plot style table and model-space margins put in.
std::expected<doc::PlotSettings, IoError> sheet_setup(const doc::Document& document, const doc::Space& space,
                                                      const PlotOptions& options);

// The display list of a space as the render layer builds it.
render::DisplayList space_display_list(const doc::Document& document, const doc::Space& space,
                                       const render::RenderOptions& options, bool keep_plot_style_records);

// The plot style table of that name: the drawing's own first, then the
// built-in ones; none for "none" or a name that finds nothing.
std::shared_ptr<const doc::PlotStyleTable> plot_style_table_by_name(const doc::Document& document,
                                                                    const std::string& name);

}  // namespace plandrix::io::plot
