#include "render/linetype.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Linetype;
using doc::LinetypeElement;

Linetype pattern(std::vector<double> lengths) {
    Linetype lt{"T", "", {}};
    for (double l : lengths) {
        LinetypeElement e;
        e.length = l;
        lt.pattern.push_back(e);
    }
    return lt;
}

TEST(ApplyLinetype, DashesAndGapsAlongALine) {
    const auto runs = apply_linetype({{0, 0}, {10, 0}}, pattern({1, -1}), 1.0, 0.0);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], (render::Run{{0, 0}, {1, 0}}));
    EXPECT_EQ(runs[4], (render::Run{{8, 0}, {9, 0}}));
}

TEST(ApplyLinetype, ScaleStretchesThePatternAndADashTurnsCorners) {
    const auto runs = apply_linetype({{0, 0}, {2, 0}, {2, 4}}, pattern({1.5, -0.5}), 2.0, 0.0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (render::Run{{0, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(runs[1], (render::Run{{2, 2}, {2, 4}}));
}

TEST(ApplyLinetype, ZeroElementsAreDots) {
    const auto runs = apply_linetype({{0, 0}, {3, 0}}, pattern({0, -1}), 1.0, 0.0);
    EXPECT_EQ(runs, (std::vector<render::Run>{{{0, 0}}, {{1, 0}}, {{2, 0}}}));
}

TEST(ApplyLinetype, DrawnContinuousWhenThePatternCannotShow) {
    const std::vector<doc::Vec2> line{{0, 0}, {10, 0}};
    const std::vector<render::Run> whole{line};
    EXPECT_EQ(apply_linetype(line, pattern({0.5, -0.5}), 1.0, 2.0), whole);  // under a pixel
    EXPECT_EQ(apply_linetype(line, pattern({0, 0}), 1.0, 0.0), whole);       // no length
    EXPECT_EQ(apply_linetype({{0, 0}, {50'001, 0}}, pattern({0.5, -0.5}), 1.0, 0.0),
              (std::vector<render::Run>{{{0, 0}, {50'001, 0}}}));
}

TEST(LinetypeDashSpans, SpansGapsAndLimits) {
    using Spans = std::vector<std::pair<double, double>>;
    EXPECT_EQ(linetype_dash_spans(5, pattern({2, -1}), 1.0, 0.0), (Spans{{0, 2}, {3, 5}}));
    EXPECT_EQ(linetype_dash_spans(2, pattern({0, -1}), 1.0, 0.0), (Spans{{0, 0}, {1, 1}}));
    EXPECT_EQ(linetype_dash_spans(5, pattern({-1, -2}), 1.0, 0.0), Spans{});
    EXPECT_FALSE(linetype_dash_spans(50'001, pattern({0.5, -0.5}), 1.0, 0.0));
    EXPECT_FALSE(linetype_dash_spans(0, pattern({1, -1}), 1.0, 0.0));
}

struct Bounds {
    double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
};

Bounds bounds(const PlacedGlyphs& g) {
    Bounds b;
    for (const auto& s : g.geometry.strokes)
        for (const auto& p : s) {
            b.min_x = std::min(b.min_x, p.x);
            b.min_y = std::min(b.min_y, p.y);
            b.max_x = std::max(b.max_x, p.x);
            b.max_y = std::max(b.max_y, p.y);
        }
    return b;
}

Linetype text_pattern(std::optional<std::string> style) {
    Linetype lt = pattern({2, -2});
    lt.pattern[1].text = "A";
    lt.pattern[1].style = std::move(style);
    return lt;
}

TEST(LinetypeGlyphs, TextFollowsAVerticalPathAtTheEndOfItsElement) {
    doc::Document d;
    const auto items = linetype_glyphs(d, {{0, 0}, {0, 10}}, text_pattern(std::nullopt), 1.0, 0.0);
    ASSERT_EQ(items.size(), 2u);  // anchors at 4 and 8; 12 is past the end
    const Bounds b = bounds(items[0]);
    EXPECT_LE(b.max_x, 1e-9);   // turned a quarter: the glyph's height runs along -x
    EXPECT_GE(b.min_y, 4 - 1e-9);
    EXPECT_GT(b.max_y, 4.1);
}

TEST(LinetypeGlyphs, StyleHeightFromTheDrawingOrTheBuiltInFont) {
    doc::Document d;
    d.text_styles.clear();
    doc::TextStyle standard;
    standard.height = 5.0;
    d.text_styles.push_back(standard);
    const std::vector<doc::Vec2> path{{0, 0}, {20, 0}};
    const auto from_standard = linetype_glyphs(d, path, text_pattern(std::nullopt), 1.0, 0.0);
    const auto from_missing = linetype_glyphs(d, path, text_pattern("NoSuchStyle"), 1.0, 0.0);
    ASSERT_FALSE(from_standard.empty());
    ASSERT_FALSE(from_missing.empty());
    EXPECT_GT(bounds(from_standard[0]).max_y, 3.0);
    EXPECT_LT(bounds(from_missing[0]).max_y, 1.5);
}

TEST(LinetypeGlyphs, NothingOnAPathTooLongForThePattern) {
    doc::Document d;
    EXPECT_TRUE(linetype_glyphs(d, {{0, 0}, {200'001, 0}}, text_pattern(std::nullopt), 1.0, 0.0).empty());
}

TEST(LinetypeGlyphs, ShapeFontNamedWithAPathIsNotLoaded) {
    doc::Document d;
    doc::TextStyle st;
    st.name = "Shapes";
    st.font = "../../etc/ltypeshp.shx";
    d.text_styles.push_back(st);
    Linetype lt = pattern({2, -2});
    lt.pattern[1].shape = 132;
    lt.pattern[1].style = "Shapes";
    EXPECT_TRUE(linetype_glyphs(d, {{0, 0}, {10, 0}}, lt, 1.0, 0.0).empty());
}

}  // namespace
}  // namespace plandrix::render
