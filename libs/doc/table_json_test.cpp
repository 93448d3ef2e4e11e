#include "doc/table_json.hpp"
#include "doc/table_style.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(LayerJson, DefaultLayerAndLists) {
    EXPECT_EQ(layer_list_json(std::vector<Layer>{Layer{}}),
              R"([{"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default",)"
              R"("on":true,"frozen":false,"locked":false,"plot":true,"transparency":0,"description":"",)"
              R"("plotStyle":"Normal","vpFreezeNew":false}])");
    EXPECT_EQ(layer_list_json({}), "[]");
    Layer walls = Layer::named("Wa\"lls");
    walls.lineweight = {Lineweight::Mm100{50}};
    walls.transparency = 40;
    const std::string two = layer_list_json(std::vector<Layer>{Layer{}, walls});
    EXPECT_NE(two.find(R"(},{"name":"Wa\"lls")"), std::string::npos);
    EXPECT_NE(two.find(R"("lineweight":{"mm100":50})"), std::string::npos);
    EXPECT_NE(two.find(R"("transparency":40)"), std::string::npos);
}

TEST(StyleJson, MultileaderStyleAndPageSetup) {
    EXPECT_EQ(mleader_style_json(MLeaderStyle::standard()).dump(),
              R"({"annotative":false,"arrowSize":0.18,"dogleg":0.36,"landingGap":0.09,"name":"Standard",)"
              R"("textHeight":0.18,"textStyle":"Standard"})");
    PlotSettings page;
    page.margins_mm = {5, 10, 5, std::nan("")};
    nlohmann::json j = page_setup_json(page);
    EXPECT_EQ(j["marginsMm"].dump(), "[5.0,10.0,5.0,null]");
    EXPECT_FALSE(j.contains("imageOrigin"));
    EXPECT_EQ(j.size(), 16u);
    page.image_origin = Vec2{1, 2};
    EXPECT_EQ(page_setup_json(page)["imageOrigin"].dump(), R"({"x":1.0,"y":2.0})");
}

TEST(PlotterJson, ConfigurationWithItsPapersInOrder) {
    PlotterConfig config;
    config.name = "Raster";
    config.description = "PNG sheets";
    config.output = PlotOutput::Png;
    config.resolution = 150;
    config.orientation = Orientation::Landscape;
    config.default_paper = "A3";
    config.papers = {DevicePaper{"A3", 297, 420, {5, 10, 5, 10}},
                     DevicePaper{"Odd", 100, std::numeric_limits<double>::infinity(), {0, std::nan(""), 0, 0}}};
    EXPECT_EQ(plotter_config_json(config).dump(),
              R"({"defaultPaper":"A3","description":"PNG sheets","name":"Raster","orientation":"landscape",)"
              R"("output":"png","papers":[{"height":420.0,"margins":[5.0,10.0,5.0,10.0],"name":"A3","width":297.0},)"
              R"({"height":null,"margins":[0.0,null,0.0,0.0],"name":"Odd","width":100.0}],"resolution":150})");

    const PlotterConfig defaults;
    const nlohmann::json j = plotter_config_json(defaults);
    EXPECT_EQ(j["output"], "pdf");
    EXPECT_EQ(j["orientation"], "landscape");
    EXPECT_EQ(j["papers"], nlohmann::json::array());
    config.output = PlotOutput::Svg;
    config.orientation = Orientation::Portrait;
    EXPECT_EQ(plotter_config_json(config)["output"], "svg");
    EXPECT_EQ(plotter_config_json(config)["orientation"], "portrait");
    EXPECT_EQ(device_paper_json(DevicePaper{}).dump(),
              R"({"height":297.0,"margins":[0.0,0.0,0.0,0.0],"name":"","width":210.0})");
}

TEST(StyleJson, TableStyleLeavesOutAnEmptyCellStyleList) {
    TableStyle style;
    EXPECT_FALSE(style.to_json().contains("cellStyles"));
    EXPECT_EQ(TableStyle::from_json(style.to_json()), style);
    style.cell_styles = {CellStyle{}, CellStyle{}};
    style.cell_styles[1].name = "Second";
    const nlohmann::json j = style.to_json();
    ASSERT_EQ(j["cellStyles"].size(), 2u);
    EXPECT_EQ(j["cellStyles"][1]["name"], "Second");
}

}  // namespace
}  // namespace plandrix::doc
