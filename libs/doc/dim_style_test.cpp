#include "doc/dim_style.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;

// The keys whose values differ between two styles' JSON forms.
std::set<std::string> differing_keys(const DimStyle& a, const DimStyle& b) {
    json ja = a.to_json();
    json jb = b.to_json();
    std::set<std::string> out;
    for (auto it = ja.begin(); it != ja.end(); ++it)
        if (jb.at(it.key()) != it.value()) out.insert(it.key());
    return out;
}

TEST(DimStyleBuiltins, StandardHoldsTheImperialValues) {
    DimStyle s = DimStyle::standard();
    EXPECT_EQ(s.name, "Standard");
    EXPECT_EQ(s.arrow_size, 0.18);
    EXPECT_EQ(s.ext_offset, 0.0625);
    EXPECT_EQ(s.baseline_spacing, 0.38);
    EXPECT_EQ(s.decimals, 4);
    EXPECT_EQ(s.fit, 3);
    EXPECT_EQ(s.tol_just, 1);
    EXPECT_EQ(s.alt_factor, 25.4);
    EXPECT_EQ(s.decimal_separator, ".");
    EXPECT_EQ(s.text_style, "Standard");
    EXPECT_TRUE(s.text_inside_horizontal);
    EXPECT_FALSE(s.force_line_inside);
    EXPECT_EQ(s.dim_line_color, Color::by_block());
    EXPECT_EQ(s.text_fill_color, Color::by_block());
    EXPECT_EQ(s.dim_lineweight, -2);
    EXPECT_EQ(s.ext_lineweight, -2);
    EXPECT_EQ(s.jog_angle, 45.0);
    EXPECT_EQ(s.fixed_ext_length, 1.0);
}

TEST(DimStyleBuiltins, Iso25DiffersFromStandardInExactlyFifteenFields) {
    DimStyle iso = DimStyle::iso25();
    EXPECT_EQ(differing_keys(DimStyle::standard(), iso),
              (std::set<std::string>{"name", "arrowSize", "extOffset", "extExtend", "textHeight", "textGap",
                                     "decimals", "textAbove", "textInsideHorizontal", "textOutsideHorizontal",
                                     "centerMark", "zeroSuppression", "baselineSpacing", "forceLineInside",
                                     "tolJust"}));
    EXPECT_EQ(iso.name, "ISO-25");
    EXPECT_EQ(iso.arrow_size, 2.5);
    EXPECT_EQ(iso.ext_offset, 0.625);
    EXPECT_EQ(iso.ext_extend, 1.25);
    EXPECT_EQ(iso.text_height, 2.5);
    EXPECT_EQ(iso.text_gap, 0.625);
    EXPECT_EQ(iso.decimals, 2);
    EXPECT_EQ(iso.text_above, 1);
    EXPECT_FALSE(iso.text_inside_horizontal);
    EXPECT_FALSE(iso.text_outside_horizontal);
    EXPECT_EQ(iso.center_mark, 2.5);
    EXPECT_EQ(iso.zero_suppression, 8);
    EXPECT_EQ(iso.baseline_spacing, 3.75);
    EXPECT_TRUE(iso.force_line_inside);
    EXPECT_EQ(iso.tol_just, 0);
    EXPECT_EQ(iso.decimal_separator, ".");
}

TEST(DimStyleBuiltins, EachCallBuildsAFreshRecord) {
    DimStyle a = DimStyle::standard();
    a.arrow_size = 9.0;
    EXPECT_EQ(DimStyle::standard().arrow_size, 0.18);
}

TEST(DimStyleVariables, PairEveryFieldButNameAndAnnotativeOnce) {
    auto table = DimStyle::variable_fields();
    ASSERT_EQ(table.size(), 69u);
    EXPECT_EQ(table.front().first, "DIMSCALE");
    EXPECT_EQ(table.back().first, "DIMJOGANG");
    // DIMBLK1 and DIMBLK2 follow DIMBLK in the table.
    EXPECT_EQ(table[12].first, "DIMBLK");
    EXPECT_EQ(table[13], (std::pair<std::string_view, std::string_view>{"DIMBLK1", "arrowBlock1"}));
    EXPECT_EQ(table[14], (std::pair<std::string_view, std::string_view>{"DIMBLK2", "arrowBlock2"}));

    json keys = DimStyle::standard().to_json();
    ASSERT_EQ(keys.size(), 71u);
    std::set<std::string> variables;
    std::set<std::string> paired;
    for (const auto& [variable, key] : table) {
        EXPECT_TRUE(variable.starts_with("DIM")) << variable;
        EXPECT_TRUE(keys.contains(key)) << key;
        variables.insert(std::string(variable));
        paired.insert(std::string(key));
    }
    EXPECT_EQ(variables.size(), 69u);
    EXPECT_EQ(paired.size(), 69u);
    EXPECT_FALSE(paired.contains("name"));
    EXPECT_FALSE(paired.contains("annotative"));
}

TEST(DimStyleVariables, FieldKeyIgnoresAsciiCaseOnly) {
    struct Case {
        std::string_view name;
        std::optional<std::string_view> key;
    };
    const Case cases[] = {
        {"DIMASZ", "arrowSize"},
        {"dimasz", "arrowSize"},
        {"ARROWSIZE", "arrowSize"},
        {"arrowSize", "arrowSize"},
        {"DimBlk1", "arrowBlock1"},
        {"dimjogang", "jogAngle"},
        {"Annotative", "annotative"},
        {"NAME", "name"},
        {"DIMSTYLE", std::nullopt},
        {"DIMASSOC", std::nullopt},
        {" DIMASZ", std::nullopt},
        {"DIMASZ ", std::nullopt},
        {"", std::nullopt},
        {"arrow_size", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DimStyle::field_key(c.name), c.key) << c.name;
}

TEST(DimStyleJson, WritesAllKeysWithTheirKinds) {
    DimStyle s = DimStyle::iso25();
    s.tol_plus = std::numeric_limits<double>::quiet_NaN();
    s.ext_lineweight = -3;
    s.text_color = Color::index(3);
    json j = s.to_json();
    EXPECT_EQ(j.size(), 71u);
    EXPECT_EQ(j.at("name"), "ISO-25");
    EXPECT_EQ(j.at("arrowSize"), 2.5);
    EXPECT_TRUE(j.at("decimals").is_number_unsigned());
    EXPECT_EQ(j.at("decimals"), 2);
    EXPECT_TRUE(j.at("tolPlus").is_null());
    EXPECT_EQ(j.at("extLineweight"), -3);
    EXPECT_EQ(j.at("forceLineInside"), true);
    EXPECT_EQ(j.at("textColor"), json::parse(R"({"kind":"index","value":3})"));
    EXPECT_EQ(j.at("dimLineColor"), json::parse(R"({"kind":"byBlock"})"));
}

TEST(DimStyleJson, RoundTripsEveryFiniteRecord) {
    DimStyle s = DimStyle::iso25();
    s.name = "Ünïcode \"quoted\"";
    s.scale = 1e-300;
    s.jog_angle = 89.999999999;
    s.angular_decimals = 255;
    s.dim_lineweight = -32768;
    s.ext_lineweight = 32767;
    s.text_fill_color = Color::true_color({1, 2, 3});
    s.ext_line_color = Color::index(0);
    s.arrow_block2 = "_ArchTick";
    s.annotative = true;
    s.suppress_dim2 = true;
    for (const DimStyle& style : {DimStyle::standard(), DimStyle::iso25(), s}) {
        auto back = DimStyle::from_json(style.to_json());
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(*back, style);
        // Through text as well, as the records travel between processes.
        auto reparsed = DimStyle::from_json(json::parse(style.to_json().dump()));
        ASSERT_TRUE(reparsed.has_value());
        EXPECT_EQ(*reparsed, style);
    }
}

TEST(DimStyleJson, AbsentKeysTakeStandardAndUnknownKeysAreSkipped) {
    EXPECT_EQ(DimStyle::from_json(json::object()), DimStyle::standard());

    auto named = DimStyle::from_json(json{{"name", "Arch"}});
    ASSERT_TRUE(named.has_value());
    DimStyle expected = DimStyle::standard();
    expected.name = "Arch";
    EXPECT_EQ(*named, expected);

    auto mixed = DimStyle::from_json(json{{"scale", 2}, {"note", {1, 2}}, {"ArrowSize", "ignored"}});
    ASSERT_TRUE(mixed.has_value()) << mixed.error().message();
    EXPECT_EQ(mixed->scale, 2.0);
    EXPECT_EQ(mixed->arrow_size, 0.18);
}

TEST(DimStyleJson, ReadsTheArrayFormInFieldOrder) {
    auto s = DimStyle::from_json(json::array({"Short", 2.5, 0.3}));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->name, "Short");
    EXPECT_EQ(s->scale, 2.5);
    EXPECT_EQ(s->arrow_size, 0.3);
    EXPECT_EQ(s->ext_offset, 0.0625);

    // The full array of a written style reads back to it.
    json full = json::array();
    DimStyle iso = DimStyle::iso25();
    json obj = iso.to_json();
    for (std::string_view key :
         {"name", "scale", "arrowSize", "extOffset", "extExtend", "textHeight", "textGap", "decimals",
          "angularDecimals", "linearFactor", "textAbove", "textInsideHorizontal", "textOutsideHorizontal",
          "arrowBlock", "tickSize", "dimLineColor", "extLineColor", "textColor", "textFill", "textFillColor",
          "textStyle", "post", "centerMark", "zeroSuppression", "linearUnit", "tolerance", "tolPlus", "tolMinus",
          "baselineSpacing", "annotative", "arrowBlock1", "arrowBlock2", "dimLineExtend", "textJust", "round",
          "decimalSeparator", "fractionFormat", "limits", "tolDecimals", "tolScale", "tolZeroSuppression", "alt",
          "altFactor", "altDecimals", "altPost", "altRound", "altUnit", "altZeroSuppression", "angularUnit",
          "suppressExt1", "suppressExt2", "suppressDim1", "suppressDim2", "fit", "textInside",
          "suppressOutsideArrows", "forceLineInside", "textMove", "textVerticalPos", "tolJust",
          "angularZeroSuppression", "arcSymbol", "leaderArrowBlock", "dimLinetype", "extLinetype1", "extLinetype2",
          "dimLineweight", "extLineweight", "fixedExt", "fixedExtLength", "jogAngle"})
        full.push_back(obj.at(std::string(key)));
    ASSERT_EQ(full.size(), 71u);
    EXPECT_EQ(DimStyle::from_json(full), iso);

    full.push_back(1);
    auto too_long = DimStyle::from_json(full);
    ASSERT_FALSE(too_long.has_value());
    EXPECT_EQ(too_long.error().message(), "invalid length 72, expected fewer elements in array");
}

TEST(DimStyleJson, RefusesValuesOfTheWrongKind) {
    struct Case {
        json input;
        std::string message;
    };
    const Case cases[] = {
        {json{{"decimals", 2.0}}, "invalid type: floating point `2.0`, expected an unsigned 8-bit integer"},
        {json{{"decimals", 300}}, "invalid value: integer `300`, expected an unsigned 8-bit integer"},
        {json{{"decimals", -1}}, "invalid value: integer `-1`, expected an unsigned 8-bit integer"},
        {json{{"dimLineweight", 40000}}, "invalid value: integer `40000`, expected a signed 16-bit integer"},
        {json{{"dimLineweight", -32769}}, "invalid value: integer `-32769`, expected a signed 16-bit integer"},
        {json{{"dimLineweight", "ByBlock"}}, "invalid type: string \"ByBlock\", expected a signed 16-bit integer"},
        {json{{"scale", nullptr}}, "invalid type: null, expected a number"},
        {json{{"scale", "2"}}, "invalid type: string \"2\", expected a number"},
        {json{{"tolerance", 1}}, "invalid type: integer `1`, expected a boolean"},
        {json{{"name", 5}}, "invalid type: integer `5`, expected a string"},
        {json{{"post", nullptr}}, "invalid type: null, expected a string"},
        {json("Standard"), "invalid type: string \"Standard\", expected a dimension style"},
        {json(nullptr), "invalid type: null, expected a dimension style"},
    };
    for (const Case& c : cases) {
        auto r = DimStyle::from_json(c.input);
        ASSERT_FALSE(r.has_value()) << c.input.dump();
        EXPECT_EQ(r.error().message(), c.message) << c.input.dump();
    }
}

TEST(DimStyleJson, ColourFieldsPassTheColourReadersErrorOn) {
    for (const json& bad : {json(7), json("red"), json{{"kind", "index"}}, json(nullptr)}) {
        auto colour = Color::from_json(bad);
        ASSERT_FALSE(colour.has_value()) << bad.dump();
        auto r = DimStyle::from_json(json{{"extLineColor", bad}});
        ASSERT_FALSE(r.has_value()) << bad.dump();
        EXPECT_EQ(r.error(), colour.error());
    }
}

TEST(DimStyleJson, ANotFiniteRealIsWrittenAsNullAndRefusedOnReading) {
    DimStyle s;
    s.text_gap = std::numeric_limits<double>::infinity();
    json j = s.to_json();
    EXPECT_TRUE(j.at("textGap").is_null());
    EXPECT_FALSE(DimStyle::from_json(j).has_value());
}

}  // namespace
}  // namespace plandrix::doc
