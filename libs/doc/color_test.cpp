#include "doc/color.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;
using ::testing::StartsWith;

std::string show(const std::optional<Color>& c) { return c ? c->display_name() : "<none>"; }

TEST(ColorPalette, FixedComputedAndGreyEntries) {
    const struct {
        int index;
        Rgb rgb;
    } cases[] = {
        {0, {0, 0, 0}},         {1, {255, 0, 0}},       {2, {255, 255, 0}},     {3, {0, 255, 0}},
        {4, {0, 255, 255}},     {5, {0, 0, 255}},       {6, {255, 0, 255}},     {7, {255, 255, 255}},
        {8, {128, 128, 128}},   {9, {192, 192, 192}},   {10, {255, 0, 0}},      {11, {255, 127, 127}},
        {12, {204, 0, 0}},      {13, {204, 102, 102}},  {15, {153, 76, 76}},    {17, {127, 63, 63}},
        {18, {76, 0, 0}},       {19, {76, 38, 38}},     {20, {255, 63, 0}},     {41, {255, 223, 127}},
        {50, {255, 255, 0}},    {60, {191, 255, 0}},    {140, {0, 191, 255}},   {230, {255, 0, 127}},
        {249, {76, 38, 47}},    {250, {51, 51, 51}},    {251, {91, 91, 91}},    {252, {132, 132, 132}},
        {253, {173, 173, 173}}, {254, {214, 214, 214}}, {255, {255, 255, 255}},
    };
    const auto& p = palette();
    for (const auto& c : cases) {
        EXPECT_EQ(p[c.index], c.rgb) << "entry " << c.index << " is " << int(p[c.index].r) << ","
                                     << int(p[c.index].g) << "," << int(p[c.index].b);
    }
    EXPECT_EQ(&palette(), &p) << "the palette is built once";
}

TEST(ColorText, DisplayNames) {
    const struct {
        Color color;
        const char* name;
    } cases[] = {
        {Color::by_layer(), "ByLayer"},   {Color::by_block(), "ByBlock"},  {Color::index(1), "Red"},
        {Color::index(2), "Yellow"},      {Color::index(3), "Green"},      {Color::index(4), "Cyan"},
        {Color::index(5), "Blue"},        {Color::index(6), "Magenta"},    {Color::index(7), "White"},
        {Color::index(0), "Color 0"},     {Color::index(8), "Color 8"},    {Color::index(42), "Color 42"},
        {Color::index(255), "Color 255"}, {Color::true_color({255, 128, 0}), "255,128,0"},
        {Color::true_color({0, 0, 0}), "0,0,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.color.display_name(), c.name);
}

TEST(ColorText, ParseTypedColours) {
    const std::optional<Color> none;
    const struct {
        const char* text;
        std::optional<Color> expected;
    } cases[] = {
        // words, any ASCII case, blanks around
        {"red", Color::index(1)},
        {"Red", Color::index(1)},
        {"MAGENTA", Color::index(6)},
        {"black", Color::index(7)},
        {"White", Color::index(7)},
        {" ByLayer ", Color::by_layer()},
        {"BYBLOCK", Color::by_block()},
        {"\u00a0blue\u3000", Color::index(5)},
        {"by layer", none},
        // "color n"
        {"color 12", Color::index(12)},
        {"Color  12", Color::index(12)},
        {"COLOR 255 ", Color::index(255)},
        {"color 1", Color::index(1)},
        {"color 0", none},
        {"color 256", none},
        {"color12", none},
        {"color 1,2,3", none},
        {"color ", none},
        {"color +5", none},
        {"color 99999999999999999999999", none},
        // plain numbers
        {"0", Color::by_block()},
        {"256", Color::by_layer()},
        {"257", none},
        {"007", Color::index(7)},
        {"255", Color::index(255)},
        {"+5", none},
        {"-1", none},
        {"99999999999999999999999", none},
        // hexadecimal
        {"#FF8000", Color::true_color({255, 128, 0})},
        {" #ff8000 ", Color::true_color({255, 128, 0})},
        {"#ff800", none},
        {"##ff8000", none},
        {"#ff80zz", none},
        // three channels
        {"255, 128 ,0", Color::true_color({255, 128, 0})},
        {"0,0,0", Color::true_color({0, 0, 0})},
        {"1,2", none},
        {"1,2,3,4", none},
        {"1,,3", none},
        {"256,0,0", none},
        {"-1,0,0", none},
        {"1,2,3,", none},
        {"", none},
        {"   ", none},
        {"purple", none},
    };
    for (const auto& c : cases) EXPECT_EQ(show(Color::parse(c.text)), show(c.expected)) << '"' << c.text << '"';
}

TEST(ColorText, EveryDisplayNameReadsBackExceptColor0) {
    std::vector<Color> colors = {Color::by_layer(), Color::by_block(), Color::true_color({0, 0, 0}),
                                 Color::true_color({255, 128, 7})};
    for (int i = 1; i <= 255; ++i) colors.push_back(Color::index(static_cast<std::uint8_t>(i)));
    for (const auto& c : colors) EXPECT_EQ(Color::parse(c.display_name()), c) << c.display_name();
    EXPECT_EQ(Color::parse(Color::index(0).display_name()), std::nullopt);
}

TEST(ColorText, ParseHex) {
    const struct {
        const char* text;
        std::optional<Rgb> expected;
    } cases[] = {
        {"#ff8000", Rgb{255, 128, 0}}, {"FF8000", Rgb{255, 128, 0}}, {"  #0a0B0c\t", Rgb{10, 11, 12}},
        {"#000000", Rgb{0, 0, 0}},     {"##ff8000", std::nullopt},   {"#ff800", std::nullopt},
        {"#ff80000", std::nullopt},    {"#ff80zz", std::nullopt},    {"# ff8000", std::nullopt},
        {"", std::nullopt},            {"#", std::nullopt},          {"0xff80", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Rgb::parse_hex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ColorResolve, FollowsOneLevel) {
    const Color by_layer = Color::by_layer(), by_block = Color::by_block();
    const Rgb white{255, 255, 255};
    const struct {
        Color color, layer, block;
        Rgb expected;
    } cases[] = {
        {Color::true_color({1, 2, 3}), by_layer, by_layer, {1, 2, 3}},
        {Color::index(250), by_layer, by_layer, {51, 51, 51}},
        {Color::index(0), by_layer, by_layer, {0, 0, 0}},
        {by_layer, Color::index(1), Color::index(5), {255, 0, 0}},
        {by_layer, Color::true_color({9, 8, 7}), Color::index(5), {9, 8, 7}},
        {by_layer, by_block, Color::index(5), white},
        {by_layer, by_layer, Color::index(5), white},
        {by_block, Color::index(1), Color::true_color({1, 2, 3}), {1, 2, 3}},
        {by_block, Color::index(1), Color::index(3), {0, 255, 0}},
        {by_block, Color::index(1), by_layer, white},
        {by_block, Color::index(1), by_block, white},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.resolve_rgb(c.layer, c.block), c.expected)
            << c.color.display_name() << " on " << c.layer.display_name() << " in " << c.block.display_name();
}

TEST(ColorResolve, NearestIndex) {
    const struct {
        Rgb rgb;
        int expected;
    } cases[] = {
        {{0, 0, 0}, 18},       {{255, 255, 255}, 7}, {{255, 0, 0}, 1},   {{128, 128, 128}, 8},
        {{51, 51, 51}, 250},   {{255, 127, 127}, 11}, {{76, 38, 47}, 249}, {{250, 250, 250}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rgb.nearest_index(), c.expected) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);

    // Every palette colour finds itself or an earlier index with the same
    // colour, never index 0.
    for (int k = 1; k < 256; ++k) {
        int found = palette()[k].nearest_index();
        EXPECT_GE(found, 1);
        EXPECT_LE(found, k);
        EXPECT_EQ(palette()[found], palette()[k]) << k;
    }
}

TEST(ColorJson, WritesAndReadsBackEveryVariant) {
    const struct {
        Color color;
        const char* json_text;
    } cases[] = {
        {Color::by_layer(), R"({"kind":"byLayer"})"},
        {Color::by_block(), R"({"kind":"byBlock"})"},
        {Color::index(0), R"({"kind":"index","value":0})"},
        {Color::index(255), R"({"kind":"index","value":255})"},
        {Color::true_color({255, 128, 0}), R"({"kind":"true","value":[255,128,0]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.serialize().dump(), c.json_text);
        EXPECT_EQ(Color::from_json(c.color.serialize()), c.color) << c.json_text;
    }
}

TEST(ColorJson, ReadsOtherAcceptedForms) {
    const struct {
        const char* json_text;
        Color expected;
    } cases[] = {
        {R"({"value": 5, "kind": "index"})", Color::index(5)},
        {R"({"kind": "byLayer", "value": null})", Color::by_layer()},
        {R"({"kind": "byBlock", "note": [1, 2, {"x": 1}]})", Color::by_block()},
        {R"({"kind": "true", "value": [1, 2, 3], "note": "kept aside"})", Color::true_color({1, 2, 3})},
        {R"(["byLayer", null])", Color::by_layer()},
        {R"(["index", 5])", Color::index(5)},
        {R"(["true", [255, 128, 0]])", Color::true_color({255, 128, 0})},
    };
    for (const auto& c : cases) EXPECT_EQ(Color::from_json(json::parse(c.json_text)), c.expected) << c.json_text;
}

TEST(ColorJson, RefusesWithTheReadersMessages) {
    const struct {
        const char* json_text;
        const char* message;  // exact, or the start of it when `prefix`
        bool prefix;
    } cases[] = {
        {R"({"value": 5})", "missing field `kind`", false},
        {R"({})", "missing field `kind`", false},
        {R"({"kind": "index"})", "missing field `value`", false},
        {R"({"kind": "true"})", "missing field `value`", false},
        {R"({"kind": "Index", "value": 1})",
         "unknown variant `Index`, expected one of `byLayer`, `byBlock`, `index`, `true`", false},
        {R"(["bylayer", null])", "unknown variant `bylayer`, expected one of `byLayer`, `byBlock`, `index`, `true`",
         false},
        {R"({"kind": 3, "value": 1})", "invalid type: integer `3`", true},
        {R"({"kind": "byLayer", "value": 0})", "invalid type: integer `0`", true},
        {R"({"kind": "byBlock", "value": false})", "invalid type: boolean `false`", true},
        {R"({"kind": "index", "value": "5"})", "invalid type: string \"5\"", true},
        {R"({"kind": "index", "value": 5.0})", "invalid type: floating point", true},
        {R"({"kind": "index", "value": 256})", "invalid value: integer `256`", true},
        {R"({"kind": "index", "value": -1})", "invalid value: integer `-1`", true},
        {R"({"kind": "true", "value": "#ff8000"})", "invalid type: string", true},
        {R"({"kind": "true", "value": [1, 2]})", "invalid length 2, expected three elements", false},
        {R"({"kind": "true", "value": [1, 2, 3, 4]})", "invalid length 4, expected fewer elements in array", false},
        {R"({"kind": "true", "value": [1, 300, 3]})", "invalid value: integer `300`", true},
        {R"({"kind": "true", "value": [1, null, 3]})", "invalid type: null", true},
        {R"(["byLayer"])", "invalid length 1", true},
        {R"([])", "invalid length 0", true},
        {R"(["index", 5, 6])", "invalid length 3, expected fewer elements in array", false},
        {R"("red")", "invalid type: string \"red\"", true},
        {R"(7)", "invalid type: integer `7`", true},
        {R"(null)", "invalid type: null", true},
    };
    for (const auto& c : cases) {
        auto r = Color::from_json(json::parse(c.json_text));
        ASSERT_FALSE(r.has_value()) << c.json_text;
        if (c.prefix) EXPECT_THAT(r.error().message(), StartsWith(c.message)) << c.json_text;
        else EXPECT_EQ(r.error().message(), c.message) << c.json_text;
    }
}

TEST(ColorJson, OptionalTrueColour) {
    EXPECT_EQ(optional_rgb_to_json(Rgb{255, 128, 0}), "#ff8000");
    EXPECT_EQ(optional_rgb_to_json(Rgb{0, 0, 0}), "#000000");
    EXPECT_EQ(optional_rgb_to_json(Rgb{10, 171, 255}), "#0aabff");
    EXPECT_TRUE(optional_rgb_to_json(std::nullopt).is_null());

    const struct {
        const char* json_text;
        std::optional<Rgb> expected;
    } good[] = {
        {R"(null)", std::nullopt},
        {R"("#ff8000")", Rgb{255, 128, 0}},
        {R"("  ##FF8000 ")", Rgb{255, 128, 0}},
        {R"("ff8000")", Rgb{255, 128, 0}},
        {R"([255, 128, 0])", Rgb{255, 128, 0}},
    };
    for (const auto& c : good) {
        auto r = optional_rgb_from_json(json::parse(c.json_text));
        ASSERT_TRUE(r.has_value()) << c.json_text;
        EXPECT_EQ(*r, c.expected) << c.json_text;
    }

    for (const char* text : {R"("red")", R"("#ff800")", R"("")", R"("#ff8000x")"}) {
        auto r = optional_rgb_from_json(json::parse(text));
        ASSERT_FALSE(r.has_value()) << text;
        EXPECT_EQ(r.error().message(), "colour must be \"#rrggbb\"") << text;
    }
    for (const char* text : {"5", "true", "{}", "[1, 2]", "[1, 2, 3, 4]", "[1, 2, 256]", R"([1, 2, "3"])"}) {
        auto r = optional_rgb_from_json(json::parse(text));
        ASSERT_FALSE(r.has_value()) << text;
        EXPECT_THAT(r.error().message(), ::testing::HasSubstr("matches neither")) << text;
    }
}

}  // namespace
}  // namespace plandrix::doc
