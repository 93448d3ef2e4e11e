#include "doc/mline_style.hpp"

#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;

TEST(MLineStyleStandard, HasTwoByLayerElementsAndSquareCapsThatDrawNothing) {
    MLineStyle s = MLineStyle::standard();
    EXPECT_EQ(s.name, "STANDARD");
    EXPECT_EQ(s.description, "");
    ASSERT_EQ(s.elements.size(), 2u);
    EXPECT_EQ(s.elements[0], (MLineElement{0.5, Color::by_layer(), "ByLayer"}));
    EXPECT_EQ(s.elements[1], (MLineElement{-0.5, Color::by_layer(), "ByLayer"}));
    for (const MLineCaps& caps : {s.start_caps, s.end_caps}) {
        EXPECT_EQ(caps.angle, std::numbers::pi / 2.0);
        EXPECT_FALSE(caps.line);
        EXPECT_FALSE(caps.outer_arc);
        EXPECT_FALSE(caps.inner_arcs);
    }
    EXPECT_FALSE(s.joints);
    EXPECT_FALSE(s.fill.has_value());
}

TEST(MLineStyleStandard, EachCallBuildsAFreshRecord) {
    MLineStyle a = MLineStyle::standard();
    a.elements.pop_back();
    a.elements[0].offset = 3.0;
    a.fill = Color::index(1);
    EXPECT_EQ(MLineStyle::standard().elements.size(), 2u);
    EXPECT_EQ(MLineStyle::standard().elements[0].offset, 0.5);
    EXPECT_FALSE(MLineStyle::standard().fill.has_value());
}

TEST(MLineStyleJson, WritesTheStandardStyle) {
    EXPECT_EQ(MLineStyle::standard().to_json(), json::parse(R"({
        "name": "STANDARD", "description": "",
        "elements": [
            {"offset": 0.5, "color": {"kind": "byLayer"}, "linetype": "ByLayer"},
            {"offset": -0.5, "color": {"kind": "byLayer"}, "linetype": "ByLayer"}],
        "startCaps": {"line": false, "outerArc": false, "innerArcs": false, "angle": 1.5707963267948966},
        "endCaps": {"line": false, "outerArc": false, "innerArcs": false, "angle": 1.5707963267948966},
        "joints": false, "fill": null})"));
}

TEST(MLineStyleJson, RoundTrips) {
    MLineStyle s;
    s.name = "WALL";
    s.description = "double wall";
    s.elements = {{0.25, Color::index(1), "DASHED"}, {0.0, Color::by_block(), "ByBlock"},
                  {-0.25, Color::true_color({10, 20, 30}), "Continuous"}};
    s.start_caps = {true, true, false, 0.75};
    s.end_caps = {false, false, true, 2.0};
    s.joints = true;
    s.fill = Color::index(254);
    for (const MLineStyle& style : {MLineStyle::standard(), s}) {
        auto back = MLineStyle::from_json(json::parse(style.to_json().dump()));
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(*back, style);
    }
}

TEST(MLineStyleJson, AbsentKeysTakeTheStandardValues) {
    EXPECT_EQ(MLineStyle::from_json(json::object()), MLineStyle::standard());

    auto s = MLineStyle::from_json(json::parse(R"({
        "name": "ONE", "elements": [{}, {"offset": 2}], "endCaps": {"line": true}, "extra": [1]})"));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->name, "ONE");
    ASSERT_EQ(s->elements.size(), 2u);
    EXPECT_EQ(s->elements[0], (MLineElement{0.0, Color::by_layer(), "ByLayer"}));
    EXPECT_EQ(s->elements[1].offset, 2.0);
    EXPECT_TRUE(s->end_caps.line);
    EXPECT_EQ(s->end_caps.angle, std::numbers::pi / 2.0);
    EXPECT_EQ(s->start_caps, MLineCaps{});
}

TEST(MLineStyleJson, ReadsTheArrayForms) {
    auto s = MLineStyle::from_json(json::parse(R"(["ARR", "d", [[1.5, ["index", 3], "HIDDEN"]], [true], [], true,
                                                   {"kind": "index", "value": 5}])"));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(s->name, "ARR");
    EXPECT_EQ(s->description, "d");
    ASSERT_EQ(s->elements.size(), 1u);
    EXPECT_EQ(s->elements[0], (MLineElement{1.5, Color::index(3), "HIDDEN"}));
    EXPECT_TRUE(s->start_caps.line);
    EXPECT_EQ(s->end_caps, MLineCaps{});
    EXPECT_TRUE(s->joints);
    EXPECT_EQ(s->fill, Color::index(5));
}

TEST(MLineStyleJson, RefusesValuesOfTheWrongKind) {
    struct Case {
        const char* input;
        std::string message;
    };
    const Case cases[] = {
        {R"({"elements": {}})", "invalid type: map, expected a sequence"},
        {R"({"elements": [5]})", "invalid type: integer `5`, expected a multiline element"},
        {R"({"elements": [{"offset": "1"}]})", "invalid type: string \"1\", expected a number"},
        {R"({"startCaps": {"angle": null}})", "invalid type: null, expected a number"},
        {R"({"endCaps": [true, false, false, 1.0, 0]})", "invalid length 5, expected fewer elements in array"},
        {R"({"joints": "no"})", "invalid type: string \"no\", expected a boolean"},
        {R"({"fill": {"kind": "index"}})", "missing field `value`"},
        {R"("STANDARD")", "invalid type: string \"STANDARD\", expected a multiline style"},
    };
    for (const Case& c : cases) {
        auto r = MLineStyle::from_json(json::parse(c.input));
        ASSERT_FALSE(r.has_value()) << c.input;
        EXPECT_EQ(r.error().message(), c.message) << c.input;
    }
}

}  // namespace
}  // namespace plandrix::doc
