#pragma once

// The plot options of a JSON object and the page setup of one sheet.

#include <expected>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"
#include "render/display_list.hpp"

namespace plandrix::io::plot {

PlotOptions read_options(const nlohmann::json& options);

// The page setup a sheet of `space` plots with: the layout's, or for model
// space the default one (on A4 in metric drawings), with the options' paper,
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
