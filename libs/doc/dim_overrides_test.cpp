#include "doc/dim_overrides.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;

TEST(DimOverrides, EmptyMapIsAnExactCopy) {
    DimStyle s = DimStyle::iso25();
    EXPECT_EQ(s.with_overrides({}), s);
    EXPECT_TRUE(s.apply_overrides({}).empty());
}

// Each override applied alone to Standard: the field it reaches afterwards,
// or refused with the field unchanged.
TEST(DimOverrides, ConversionsAndRanges) {
    struct Case {
        std::string name;
        json value;
        std::string key;  // the field to read back
        json want;        // its JSON value, or null when refused
    };
    const Case cases[] = {
        {"dimasz", 0.25, "arrowSize", 0.25},
        {"DIMASZ", " 0.25 ", "arrowSize", 0.25},
        {"fit", 4, "fit", nullptr},
        {"jogAngle", 4.9, "jogAngle", nullptr},
        {"jogAngle", 91, "jogAngle", nullptr},
        {"jogAngle", 5, "jogAngle", 5.0},
        {"textHeight", 0, "textHeight", nullptr},
        {"tolScale", 0, "tolScale", nullptr},
        {"scale", -1, "scale", nullptr},
        {"scale", 0, "scale", 0.0},
        {"dimLineweight", 212, "dimLineweight", nullptr},
        {"dimLineweight", -4, "dimLineweight", nullptr},
        {"dimLineweight", " ByBlock ", "dimLineweight", -2},
        {"dimLineweight", 25.4, "dimLineweight", 25},
        {"dimLineweight", "thick", "dimLineweight", nullptr},
        {"decimals", 2.5, "decimals", 3},
        {"decimals", 255.4, "decimals", 255},
        {"decimals", 255.6, "decimals", nullptr},
        {"decimals", -0.2, "decimals", nullptr},
        {"decimals", 300, "decimals", nullptr},
        {"decimals", "inf", "decimals", nullptr},
        {"angularDecimals", -1, "angularDecimals", 0},
        {"angularDecimals", -1.2, "angularDecimals", nullptr},
        {"tolerance", "On", "tolerance", true},
        {"tolerance", "no", "tolerance", false},
        {"tolerance", "maybe", "tolerance", false},
        {"tolerance", 0, "tolerance", false},
        {"tolerance", 2, "tolerance", true},
        {"tolerance", " yes", "tolerance", false},
        {"dimLineColor", 0, "dimLineColor", Color::by_block().serialize()},
        {"dimLineColor", 7, "dimLineColor", Color::index(7).serialize()},
        {"dimLineColor", 256, "dimLineColor", Color::by_layer().serialize()},
        {"dimLineColor", -5, "dimLineColor", Color::by_layer().serialize()},
        {"dimLineColor", 70000, "dimLineColor", nullptr},
        {"dimLineColor", 2.0, "dimLineColor", nullptr},
        {"dimLineColor", "red", "dimLineColor", Color::parse("red")->serialize()},
        {"post", 5, "post", "5"},
        {"post", 0.5, "post", "0.5"},
        {"post", json::array({1}), "post", nullptr},
        {"arrowSize", json::object(), "arrowSize", nullptr},
        {"name", "Other", "name", nullptr},
        {"NAME", "Other", "name", nullptr},
        {"noSuchKey", 1, "name", nullptr},
    };
    for (const Case& c : cases) {
        DimStyle s;
        const json before = s.to_json();
        const std::vector<std::string> refused = s.apply_overrides({{c.name, c.value}});
        const json after = s.to_json();
        if (c.want.is_null()) {
            EXPECT_EQ(refused, std::vector<std::string>{c.name}) << c.name << " " << c.value;
            EXPECT_EQ(after, before) << c.name << " " << c.value;
        } else {
            EXPECT_TRUE(refused.empty()) << c.name << " " << c.value;
            EXPECT_EQ(after[c.key], c.want) << c.name << " " << c.value;
        }
    }
}

TEST(DimOverrides, WalksInKeyOrderLaterWinsRefusalsListed) {
    DimStyle s;
    const DimStyle::Overrides o{{"DIMASZ", 0.5}, {"arrowSize", 0.75}, {"fit", 9}, {"bogus", 1}};
    EXPECT_EQ(s.apply_overrides(o), (std::vector<std::string>{"bogus", "fit"}));
    EXPECT_EQ(s.arrow_size, 0.75);
    EXPECT_EQ(s.fit, 3);
    EXPECT_EQ(DimStyle{}.with_overrides(o).arrow_size, 0.75);
}

TEST(MoveLineToText, SlidesLineToTheStyleOffset) {
    DimStyle style;
    Dimension dim;
    dim.kind.value = DimKind::Linear{0.0};
    dim.user_text_pos = true;
    dim.defpt = Vec3{0, 2, 0};
    dim.text_mid = Vec3{5, 7, 0};
    style.text_above = 0;
    style.text_vertical_pos = 0.0;
    move_line_to_text(style, dim, 1.0);
    EXPECT_DOUBLE_EQ(dim.defpt.y, 7.0);  // through the text midpoint
    EXPECT_DOUBLE_EQ(dim.defpt.x, 0.0);

    style.text_above = 1;  // above: h/2 + gap below the text
    dim.defpt = Vec3{0, 2, 0};
    move_line_to_text(style, dim, 1.0);
    EXPECT_DOUBLE_EQ(dim.defpt.y, 7.0 - (0.09 + 0.09));

    style.text_move = 1;
    dim.defpt = Vec3{0, 2, 0};
    move_line_to_text(style, dim, 1.0);
    EXPECT_EQ(dim.defpt, (Vec3{0, 2, 0}));
}

}  // namespace
}  // namespace plandrix::doc
