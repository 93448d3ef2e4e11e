#include "render/tolerance.hpp"

#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

doc::Tolerance frame(doc::Vec3 dir = {1, 0, 0}) {
    doc::Tolerance t;
    t.insert = {10, 20, 0};
    t.dir = dir;
    t.style = "Standard";
    t.text = "{\\Fgdt;j}%%v0.05%%vA";
    return t;
}

TEST(Tolerance, TextHeightFromTheTextStyleOrTheDimensionStyle) {
    doc::Document d;
    auto g = tolerance_geometry(d, frame());
    ASSERT_FALSE(g.texts.empty());
    EXPECT_DOUBLE_EQ(g.texts[0].height, doc::DimStyle::standard().text_height);
    for (auto& ts : d.text_styles)
        if (ts.name == "Standard") ts.height = 2.5;
    g = tolerance_geometry(d, frame());
    ASSERT_FALSE(g.texts.empty());
    EXPECT_DOUBLE_EQ(g.texts[0].height, 2.5);
}

bool same(const doc::FcfGeometry& a, const doc::FcfGeometry& b) {
    return a.lines == b.lines && a.symbols == b.symbols && a.texts == b.texts;
}

TEST(Tolerance, DegenerateDirectionDrawsUnrotated) {
    doc::Document d;
    const auto straight = tolerance_geometry(d, frame());
    EXPECT_TRUE(same(tolerance_geometry(d, frame({0, 0, 0})), straight));
    EXPECT_TRUE(same(tolerance_geometry(d, frame({std::nan(""), 1, 0})), straight));
    const auto turned = tolerance_geometry(d, frame({0, 1, 0}));
    EXPECT_NEAR(turned.texts[0].rotation, std::numbers::pi / 2, 1e-12);
}

TEST(Tolerance, FrameLinesInTheLineColourAndTextOnlyWhenTextIsDrawn) {
    doc::Document d;
    d.dim_styles.clear();
    doc::DimStyle style = doc::DimStyle::standard();
    style.dim_line_color = doc::Color::index(1);
    style.text_color = doc::Color::by_block();
    d.dim_styles.push_back(style);
    DrawContext ctx;
    ctx.document = &d;
    doc::Common common;
    common.color = doc::Color::index(3);
    const auto g = tolerance_geometry(d, frame());

    auto settings = std::make_shared<RenderSettings>();
    settings->text = false;
    PrimitiveBuilder lines_only(settings);
    draw_tolerance(lines_only, ctx, common, frame(), 0.18, 0.001);
    ASSERT_EQ(lines_only.list.primitives.size(), g.lines.size());
    for (const auto& p : lines_only.list.primitives) {
        EXPECT_EQ(p.kind, PrimitiveKind::Stroke);
        EXPECT_EQ(p.r, 255);  // index 1
        EXPECT_FLOAT_EQ(p.width, 0.18f);
    }

    PrimitiveBuilder all(std::make_shared<RenderSettings>());
    draw_tolerance(all, ctx, common, frame(), 0.18, 0.001);
    ASSERT_GT(all.list.primitives.size(), g.lines.size());
    const auto& text = all.list.primitives.back();
    EXPECT_EQ(text.g, 255);  // ByBlock text colour takes the entity's green
    EXPECT_EQ(text.r, 0);
}

TEST(Tolerance, ItemPoints) {
    using SP = doc::ShapePrimitive;
    const auto dot = tolerance_item_points(SP{SP::Circle{0.0, {1, 2}}}, 0.01);
    EXPECT_EQ(dot, (std::vector<Vec2>{{1, 2}, {1, 2}}));
    const auto circle = tolerance_item_points(SP{SP::Circle{1.0, {0, 0}}}, 0.0001);
    EXPECT_EQ(circle.size(), 224u);  // ceil(pi / acos(0.9999)) = 223 segments
    const auto arc = tolerance_item_points(SP{SP::Arc{1.0, 0.0, std::numbers::pi / 2, {0, 0}}}, 0.01);
    ASSERT_GE(arc.size(), 3u);
    EXPECT_NEAR(arc.front().x, 1.0, 1e-12);
    EXPECT_NEAR(arc.back().y, 1.0, 1e-12);
}

}  // namespace
}  // namespace plandrix::render
