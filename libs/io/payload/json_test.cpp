#include "io/payload/json.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

using nlohmann::json;

template <class F>
std::string written(F&& f) {
    JsonWriter w;
    f(w);
    return w.take();
}

TEST(PayloadJson, ValueFormsAreWrittenExactly) {
    EXPECT_EQ(written([](JsonWriter& w) { write_color(w, doc::Color::true_color({255, 128, 0})); }),
              R"({"kind":"true","value":[255,128,0]})");
    EXPECT_EQ(written([](JsonWriter& w) { write_color(w, doc::Color::by_layer()); }), R"({"kind":"byLayer"})");
    EXPECT_EQ(written([](JsonWriter& w) { write_color(w, doc::Color::index(7)); }), R"({"kind":"index","value":7})");
    EXPECT_EQ(written([](JsonWriter& w) { write_lineweight(w, doc::Lineweight{doc::Lineweight::Mm100{35}}); }),
              R"({"mm100":35})");
    EXPECT_EQ(written([](JsonWriter& w) { write_lineweight(w, doc::Lineweight{doc::Lineweight::Default{}}); }),
              R"("default")");
    EXPECT_EQ(written([](JsonWriter& w) { write_hex_color(w, doc::Rgb{255, 128, 0}); }), R"("#ff8000")");
    EXPECT_EQ(written([](JsonWriter& w) { write_hex_color(w, std::nullopt); }), "null");
    EXPECT_EQ(written([](JsonWriter& w) {
                  w.begin_array().f64(0.05).f64(1.0).f64(12.5).f64(100.0).f64(1e21).f64(1.5e-7).end_array();
              }),
              "[0.05,1.0,12.5,100.0,1e+21,1.5e-7]");
    EXPECT_EQ(written([](JsonWriter& w) { w.string("a\"b\\c\n\x01\xC3\xA9"); }), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
}

TEST(PayloadJson, NonFiniteNumbersAreWrittenAsTheirDefault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string text = written([&](JsonWriter& w) { write_vec2(w, {nan, 2.0}); });
    EXPECT_EQ(text, R"({"x":0.0,"y":2.0})");
    EXPECT_EQ(written([&](JsonWriter& w) { w.f64(INFINITY, 1.0); }), "1.0");
    EXPECT_TRUE(read_vec2(*parse_json(text)));
}

TEST(PayloadJson, ReaderRefusesRepeatedKeysDeepNestingAndTrailingText) {
    EXPECT_FALSE(parse_json(R"({"a":1,"a":2})"));
    EXPECT_FALSE(parse_json(R"({"a":{"b":1,"b":1}})"));
    EXPECT_TRUE(parse_json(R"({"a":{"b":1},"b":1})"));
    EXPECT_FALSE(parse_json(R"({"a":1} x)"));
    EXPECT_TRUE(parse_json(" {\"a\":1}\n "));
    EXPECT_FALSE(parse_json(std::string(10'000, '[') + std::string(10'000, ']')));
    EXPECT_TRUE(parse_json(std::string(100, '[') + std::string(100, ']')));
}

TEST(PayloadJson, ColoursReadByTheirRules) {
    struct Case {
        const char* text;
        std::optional<doc::Color> color;
    };
    const Case cases[] = {
        {R"({"value":[1,2,3],"kind":"true"})", doc::Color::true_color({1, 2, 3})},
        {R"({"kind":"true","value":[1,2,3],"extra":5})", doc::Color::true_color({1, 2, 3})},
        {R"({"kind":"index","value":0})", doc::Color::index(0)},
        {R"({"kind":"index","value":256})", std::nullopt},
        {R"({"kind":"index","value":-1})", std::nullopt},
        {R"({"kind":"index","value":1.5})", std::nullopt},
        {R"({"kind":"byLayer","value":null})", doc::Color::by_layer()},
        {R"({"kind":"byLayer","value":5})", std::nullopt},
        {R"({"kind":"ByLayer"})", std::nullopt},
        {R"({"kind":"index"})", std::nullopt},
        {R"(["byLayer",null])", doc::Color::by_layer()},
        {R"(["index",7])", doc::Color::index(7)},
        {R"(["byLayer"])", std::nullopt},
        {R"("byLayer")", std::nullopt},
        {R"({"kind":"true","value":[1,2]})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = read_color(*parse_json(c.text));
        EXPECT_EQ(got.has_value(), c.color.has_value()) << c.text;
        if (got && c.color) {
            EXPECT_EQ(*got, *c.color) << c.text;
        }
    }
}

TEST(PayloadJson, LineweightsPointsAndHexColours) {
    using LW = doc::Lineweight;
    EXPECT_EQ(*read_lineweight(*parse_json(R"({"mm100":35})")), (LW{LW::Mm100{35}}));
    EXPECT_EQ(*read_lineweight(*parse_json(R"({"byBlock":null})")), (LW{LW::ByBlock{}}));
    for (const char* bad : {R"({"mm100":65536})", R"("mm100")", R"("Default")", R"({"mm100":1,"x":2})"})
        EXPECT_FALSE(read_lineweight(*parse_json(bad))) << bad;

    EXPECT_EQ(*read_vec2(*parse_json("[1.5,2]")), (doc::Vec2{1.5, 2.0}));
    EXPECT_EQ(*read_vec2(*parse_json(R"({"x":1,"y":2,"z":3})")), (doc::Vec2{1.0, 2.0}));
    EXPECT_FALSE(read_vec2(*parse_json(R"({"x":1})")));
    EXPECT_FALSE(read_vec2(*parse_json(R"({"x":null,"y":2.0})")));

    const doc::Rgb orange{255, 128, 0};
    for (const char* ok : {R"(" #FF8000 ")", R"("##ff8000")", R"("ff8000")", "[255,128,0]"})
        EXPECT_EQ(*read_hex_color(*parse_json(ok)), orange) << ok;
    EXPECT_EQ(*read_hex_color(json(nullptr)), std::nullopt);
    EXPECT_EQ(read_hex_color(*parse_json("[255,128]")).error().message,
              "data did not match any variant of untagged enum Any");
    EXPECT_EQ(read_hex_color(*parse_json("16744448")).error().message,
              "data did not match any variant of untagged enum Any");
    EXPECT_EQ(read_hex_color(*parse_json(R"("#f80")")).error().message, "colour must be \"#rrggbb\"");
}

}  // namespace
}  // namespace plandrix::io::payload
