#include "engine/cmd/hatch/settings.hpp"

#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "doc/text.hpp"
#include "engine/cmd/hatch/test_support.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using doc::HeaderValue;
using nlohmann::json;
using testing::HatchDrawing;

constexpr double kPi = std::numbers::pi;

TEST(HatchSettingsDefaults, NoDrawingGivesTheFixedDefaults) {
    Session session;
    const HatchSettings s = hatch_settings(session, json(nullptr), true);
    EXPECT_EQ(s.pattern, "ANSI31");
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.angle, 0.0);
    EXPECT_EQ(s.origin, (doc::Vec2{0, 0}));
    EXPECT_TRUE(s.associative);
    EXPECT_FALSE(s.separate);
    EXPECT_EQ(s.origin_mode, 0);
    EXPECT_EQ(s.island_style, 0);
    ASSERT_TRUE(s.gradient.has_value());
    EXPECT_EQ(*s.gradient, GradientSettings{});
    EXPECT_EQ(s.gradient->name, "LINEAR");
    EXPECT_EQ(s.gradient->color1, doc::Color::index(5));
    EXPECT_EQ(s.gradient->color2, doc::Color::index(7));
    EXPECT_TRUE(s.gradient->centered);
    EXPECT_FALSE(hatch_settings(session, json(nullptr), false).gradient.has_value());
}

using HatchSettingsFromHeader = HatchDrawing;

TEST_F(HatchSettingsFromHeader, VariablesAreRead) {
    set("HPNAME", HeaderValue::Text{"ansi37"});
    set("HPSCALE", HeaderValue::Text{" 2.5 "});
    set("HPANG", HeaderValue::Int{1});
    set("HPASSOC", HeaderValue::Int{0});
    set("HPSEPARATE", HeaderValue::Text{"1"});
    set("HPORIGIN", HeaderValue::Point{{3, 4, 5}});
    set("HPORIGINMODE", HeaderValue::Int{3});
    set("HPISLANDDETECTION", HeaderValue::Int{1});
    const HatchSettings s = hatch_settings(session, json(nullptr), false);
    EXPECT_EQ(s.pattern, "ansi37");  // as stored, in its own case
    EXPECT_EQ(s.scale, 2.5);
    EXPECT_EQ(s.angle, 1.0);
    EXPECT_FALSE(s.associative);
    EXPECT_TRUE(s.separate);
    EXPECT_EQ(s.origin, (doc::Vec2{3, 4}));
    EXPECT_EQ(s.origin_mode, 3);
    EXPECT_EQ(s.island_style, 1);
}

TEST_F(HatchSettingsFromHeader, UnusableOrOutOfRangeValuesFallBack) {
    struct Case {
        const char* name;
        HeaderValue value;
        double scale;
        int origin_mode;
        int island_style;
    };
    const Case cases[] = {
        {"HPSCALE", HeaderValue::Int{0}, 1e-9, 0, 0},
        {"HPSCALE", HeaderValue::Real{-4}, 1e-9, 0, 0},
        {"HPSCALE", HeaderValue::Text{"big"}, 1.0, 0, 0},
        {"HPSCALE", HeaderValue::Real{std::numeric_limits<double>::infinity()}, 1.0, 0, 0},
        {"HPORIGINMODE", HeaderValue::Int{7}, 1.0, 0, 0},
        {"HPORIGINMODE", HeaderValue::Int{-1}, 1.0, 0, 0},
        {"HPORIGINMODE", HeaderValue::Real{4.6}, 1.0, 5, 0},
        {"HPISLANDDETECTION", HeaderValue::Int{5}, 1.0, 0, 2},
        {"HPISLANDDETECTION", HeaderValue::Int{-3}, 1.0, 0, 0},
        {"HPISLANDDETECTION", HeaderValue::Point{}, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        set(c.name, c.value);
        const HatchSettings s = hatch_settings(session, json(nullptr), false);
        EXPECT_EQ(s.scale, c.scale) << c.name;
        EXPECT_EQ(s.origin_mode, c.origin_mode) << c.name;
        EXPECT_EQ(s.island_style, c.island_style) << c.name;
    }
}

TEST_F(HatchSettingsFromHeader, MissingOrNonIntegerAssocStaysOnAndOddOriginIsIgnored) {
    set("HPASSOC", HeaderValue::Text{"yes"});
    set("HPORIGIN", HeaderValue::Point{{std::numeric_limits<double>::quiet_NaN(), 1, 0}});
    const HatchSettings s = hatch_settings(session, json(nullptr), false);
    EXPECT_TRUE(s.associative);
    EXPECT_EQ(s.origin, (doc::Vec2{0, 0}));
}

using HatchSettingsFromParams = HatchDrawing;

TEST_F(HatchSettingsFromParams, ParametersOverrideTheVariables) {
    set("HPNAME", HeaderValue::Text{"NET"});
    set("HPSCALE", HeaderValue::Real{3});
    set("HPASSOC", HeaderValue::Int{1});
    set("HPISLANDDETECTION", HeaderValue::Int{1});
    const json params = {{"pattern", "ansi37"}, {"scale", 2},        {"angle", 90},   {"associative", false},
                         {"separate", true},    {"style", " I "},    {"name", "x"}};
    const HatchSettings s = hatch_settings(session, params, true);
    EXPECT_EQ(s.pattern, "ANSI37");
    EXPECT_EQ(s.scale, 2.0);
    EXPECT_DOUBLE_EQ(s.angle, kPi / 2);
    ASSERT_TRUE(s.gradient.has_value());
    EXPECT_DOUBLE_EQ(s.gradient->angle, kPi / 2);  // one `angle` sets both
    EXPECT_EQ(s.gradient->name, "LINEAR");  // an unknown name falls back here
    EXPECT_FALSE(s.associative);
    EXPECT_TRUE(s.separate);
    EXPECT_EQ(s.island_style, 2);
}

TEST_F(HatchSettingsFromParams, ExplicitOriginWinsOverTheMode) {
    set("HPORIGIN", HeaderValue::Point{{7, 8, 0}});
    set("HPORIGINMODE", HeaderValue::Int{4});
    HatchSettings s = hatch_settings(session, json{{"origin", {1, 2}}, {"originMode", "center"}}, false);
    EXPECT_EQ(s.origin, (doc::Vec2{1, 2}));
    EXPECT_EQ(s.origin_mode, 0);

    s = hatch_settings(session, json{{"origin", "5,6"}}, false);
    EXPECT_EQ(s.origin, (doc::Vec2{5, 6}));
    EXPECT_EQ(s.origin_mode, 0);

    s = hatch_settings(session, json{{"originMode", "Bottom-Right"}}, false);
    EXPECT_EQ(s.origin, (doc::Vec2{7, 8}));
    EXPECT_EQ(s.origin_mode, 2);

    // A word that is no mode, or a malformed origin, leaves the variables.
    s = hatch_settings(session, json{{"originMode", "middle"}, {"origin", "here"}}, false);
    EXPECT_EQ(s.origin, (doc::Vec2{7, 8}));
    EXPECT_EQ(s.origin_mode, 4);
}

TEST_F(HatchSettingsFromParams, ValuesOfOtherTypesAreIgnored) {
    set("HPISLANDDETECTION", HeaderValue::Int{2});
    set("HPSCALE", HeaderValue::Real{4});
    const json params = {{"style", 1}, {"scale", "2"}, {"pattern", 5}, {"associative", "false"}};
    const HatchSettings s = hatch_settings(session, params, false);
    EXPECT_EQ(s.island_style, 2);
    EXPECT_EQ(s.scale, 4.0);
    EXPECT_EQ(s.pattern, "ANSI31");
    EXPECT_TRUE(s.associative);
}

TEST_F(HatchSettingsFromParams, GradientFields) {
    const json params = {{"name", " invcurved "}, {"color1", "red"}, {"color2", "nonsense"}, {"centered", false}};
    const HatchSettings s = hatch_settings(session, params, true);
    ASSERT_TRUE(s.gradient.has_value());
    EXPECT_EQ(s.gradient->name, "INVCURVED");
    EXPECT_EQ(s.gradient->color1, doc::Color::parse("red").value());
    EXPECT_EQ(s.gradient->color2, doc::Color::index(7));
    EXPECT_FALSE(s.gradient->centered);
    EXPECT_EQ(s.gradient->angle, 0.0);
}

TEST(HatchSettingsWords, IslandStyles) {
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"normal", 0}, {"N", 0},  {"0", 0},          {"Outer", 1}, {"o", 1}, {" 1 ", 1}, {"IGNORE", 2},
        {"i", 2},      {"2", 2},  {"outside", {}},   {"", {}},     {"3", {}}, {"nor", {}},
    };
    for (const auto& [text, style] : cases) EXPECT_EQ(parse_island_style(text), style) << text;
}

TEST(HatchSettingsWords, GradientNames) {
    for (std::string_view name : kGradientNames) {
        EXPECT_EQ(parse_gradient_name(doc::text::ascii_lower(name)), std::string(name));
    }
    EXPECT_EQ(parse_gradient_name("\u00a0spherical\t"), "SPHERICAL");
    EXPECT_EQ(parse_gradient_name("RADIAL"), std::nullopt);
    EXPECT_EQ(parse_gradient_name(""), std::nullopt);
    EXPECT_EQ(parse_gradient_name("INV LINEAR"), std::nullopt);
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
