#include "doc/json_text_read.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/table_json.hpp"

namespace plandrix::doc {
namespace {

using ::testing::StartsWith;
using nlohmann::json;

TEST(LayerRead, RecordsAndDefaults) {
    auto read = [](const char* text) { return layer_from_json(json::parse(text)); };
    EXPECT_EQ(read("{}"), Layer{});
    Layer walls = Layer::named("Walls");
    walls.frozen = true;
    EXPECT_EQ(read(R"({"name":"Walls","frozen":true,"extra":[1,2]})"), walls);
    Layer red = Layer::named("Walls");
    red.color = Color::index(1);
    EXPECT_EQ(read(R"(["Walls",{"kind":"index","value":1}])"), red);
    EXPECT_FALSE(read("[\"a\",{\"kind\":\"byLayer\"},\"c\",\"default\",true,false,false,true,0,\"\",\"N\",false,1]"));
    EXPECT_THAT(read("5").error().message(), StartsWith("invalid type: integer `5`, expected struct Layer"));
    EXPECT_FALSE(read(R"({"transparency":300})"));
    EXPECT_FALSE(read(R"({"frozen":"yes"})"));
}

TEST(LayerRead, ListsRoundTripAndReportPositions) {
    Layer walls = Layer::named("Walls");
    walls.lineweight = {Lineweight::Mm100{25}};
    walls.on = false;
    walls.description = "outer \"walls\"";
    const std::vector<Layer> layers{Layer{}, walls};
    EXPECT_EQ(layer_list_from_json(layer_list_json(layers)), layers);
    EXPECT_EQ(layer_list_from_json(" [] \n"), std::vector<Layer>{});

    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[{},{}]x", "trailing characters at line 1 column 8"},
        {R"([{"name":"A","name":"B"}])", "duplicate field `name` at line 1 column 19"},
        {"[{},\n {\"color\":{\"kind\":\"red\"}}]",
         "unknown variant `red`, expected one of `byLayer`, `byBlock`, `index`, `true` at line 2 column 25"},
    };
    for (const auto& c : cases) {
        auto r = layer_list_from_json(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
    // Nesting is bounded.
    EXPECT_FALSE(layer_list_from_json(std::string(200, '[') + std::string(200, ']')).has_value());
}

TEST(ColorRead, FromText) {
    EXPECT_EQ(color_from_json_text(R"({"value":[10,20,30],"kind":"true"})"), Color::true_color({10, 20, 30}));
    EXPECT_EQ(color_from_json_text(R"(["index",7])"), Color::index(7));
    EXPECT_EQ(color_from_json_text(R"({"kind":"byLayer","kind":"byBlock"})").error().message(),
              "duplicate field `kind` at line 1 column 24");
    EXPECT_EQ(color_from_json_text(R"({"kind":"red"})").error().message(),
              "unknown variant `red`, expected one of `byLayer`, `byBlock`, `index`, `true` at line 1 column 14");
}

TEST(LineweightRead, Forms) {
    EXPECT_EQ(lineweight_from_json(json::parse(R"({"mm100":25})")), Lineweight{Lineweight::Mm100{25}});
    EXPECT_EQ(lineweight_from_json(json::parse(R"({"byLayer":null})")), Lineweight{Lineweight::ByLayer{}});
    EXPECT_EQ(lineweight_from_json("default"), Lineweight{Lineweight::Default{}});
    EXPECT_EQ(lineweight_from_json("mm100").error().message(), "invalid type: unit variant, expected newtype variant");
    EXPECT_EQ(lineweight_from_json("thin").error().message(),
              "unknown variant `thin`, expected one of `byLayer`, `byBlock`, `default`, `mm100`");
    EXPECT_FALSE(lineweight_from_json(json::parse(R"({"mm100":25,"byLayer":null})")).has_value());
    EXPECT_FALSE(lineweight_from_json(json::parse(R"({"mm100":70000})")).has_value());
}

}  // namespace
}  // namespace plandrix::doc
