#include "doc/table_json.hpp"
#include "doc/table_style.hpp"

#include <cmath>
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
