#pragma once

// The JSON views of table records that have no view of their own type:
// layers (compact text, the form layer snapshots are stored in), multileader
// styles, page setups and plotter configurations (value trees).

#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/json_text.hpp"
#include "doc/plotter_config.hpp"
#include "doc/tables.hpp"

namespace plandrix::doc {

// {name, color, linetype, lineweight, on, frozen, locked, plot,
// transparency, description, plotStyle, vpFreezeNew}
void layer_json(const Layer& layer, JsonWriter& w);
// "[" the layers "," separated "]"
std::string layer_list_json(std::span<const Layer> layers);

// {name, arrowSize, textHeight, landingGap, dogleg, textStyle, annotative}
nlohmann::json mleader_style_json(const MLeaderStyle& style);

// {device, paper, widthMm, heightMm, marginsMm, landscape, plotArea,
// plotWindow, scaleToFit, scale, plotStyleTable, center, lineweights,
// showPlotStyles, plotTransparency, paperMm, imageOrigin (only when set)}
nlohmann::json page_setup_json(const PlotSettings& page);

// {name, width, height, margins: [left, bottom, right, top]}
nlohmann::json device_paper_json(const DevicePaper& paper);
// {name, description, output: "pdf" | "png" | "svg", resolution,
// orientation: "portrait" | "landscape", defaultPaper, papers}, the papers
// in the configuration's order.
nlohmann::json plotter_config_json(const PlotterConfig& config);

}  // namespace plandrix::doc
