#include "doc/table_json.hpp"

#include "doc/entity_json.hpp"
#include "doc/json_read.hpp"

namespace plandrix::doc {

using nlohmann::json;

namespace {

json four_reals(const std::array<double, 4>& values) {
    json a = json::array();
    for (double v : values) a.push_back(json_read::real_value(v));
    return a;
}

}  // namespace

void layer_json(const Layer& layer, JsonWriter& w) {
    w.begin_object();
    w.key_literal("name");
    w.text(layer.name);
    w.key_literal("color");
    color_json(layer.color, w);
    w.key_literal("linetype");
    w.text(layer.linetype);
    w.key_literal("lineweight");
    lineweight_json(layer.lineweight, w);
    w.key_literal("on");
    w.boolean(layer.on);
    w.key_literal("frozen");
    w.boolean(layer.frozen);
    w.key_literal("locked");
    w.boolean(layer.locked);
    w.key_literal("plot");
    w.boolean(layer.plot);
    w.key_literal("transparency");
    w.unsigned_integer(layer.transparency);
    w.key_literal("description");
    w.text(layer.description);
    w.key_literal("plotStyle");
    w.text(layer.plot_style);
    w.key_literal("vpFreezeNew");
    w.boolean(layer.vp_freeze_new);
    w.end_object();
}

std::string layer_list_json(std::span<const Layer> layers) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const Layer& layer : layers) layer_json(layer, w);
    w.end_array();
    return out;
}

json mleader_style_json(const MLeaderStyle& style) {
    return {{"name", style.name},
            {"arrowSize", json_read::real_value(style.arrow_size)},
            {"textHeight", json_read::real_value(style.text_height)},
            {"landingGap", json_read::real_value(style.landing_gap)},
            {"dogleg", json_read::real_value(style.dogleg)},
            {"textStyle", style.text_style},
            {"annotative", style.annotative}};
}

json page_setup_json(const PlotSettings& page) {
    json j{{"device", page.device},
           {"paper", page.paper},
           {"widthMm", json_read::real_value(page.width_mm)},
           {"heightMm", json_read::real_value(page.height_mm)},
           {"marginsMm", four_reals(page.margins_mm)},
           {"landscape", page.landscape},
           {"plotArea", page.plot_area},
           {"plotWindow", four_reals(page.plot_window)},
           {"scaleToFit", page.scale_to_fit},
           {"scale", json_read::real_value(page.scale)},
           {"plotStyleTable", page.plot_style_table},
           {"center", page.center},
           {"lineweights", page.lineweights},
           {"showPlotStyles", page.show_plot_styles},
           {"plotTransparency", page.plot_transparency},
           {"paperMm", page.paper_mm}};
    if (page.image_origin)
        j["imageOrigin"] = {{"x", json_read::real_value(page.image_origin->x)},
                            {"y", json_read::real_value(page.image_origin->y)}};
    return j;
}

json device_paper_json(const DevicePaper& paper) {
    return {{"name", paper.name},
            {"width", json_read::real_value(paper.width)},
            {"height", json_read::real_value(paper.height)},
            {"margins", four_reals(paper.margins)}};
}

json plotter_config_json(const PlotterConfig& config) {
    static constexpr std::array<const char*, 3> kOutputs{"pdf", "png", "svg"};
    static constexpr std::array<const char*, 2> kOrientations{"portrait", "landscape"};
    json papers = json::array();
    for (const DevicePaper& paper : config.papers) papers.push_back(device_paper_json(paper));
    return {{"name", config.name},
            {"description", config.description},
            {"output", kOutputs.at(static_cast<std::size_t>(config.output))},
            {"resolution", config.resolution},
            {"orientation", kOrientations.at(static_cast<std::size_t>(config.orientation))},
            {"defaultPaper", config.default_paper},
            {"papers", std::move(papers)}};
}

}  // namespace plandrix::doc
