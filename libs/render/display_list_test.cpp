#include "render/display_list.hpp"

#include "render/display_attributes.hpp"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

const ResolvedColor kRed{false, 255, 0, 0, 1};

PrimitiveBuilder builder() { return PrimitiveBuilder(std::make_shared<RenderSettings>()); }

// Scale 2 about the origin, then move by (10, 20); owner 0x2A.
DrawContext scaled_context() {
    DrawContext ctx;
    ctx.transform = {2, 0, 0, 2, 10, 20};
    ctx.owner = 0x2A;
    return ctx;
}

TEST(Emitters, MapPointsThroughTheContextAndStampOwnerColourWidth) {
    auto b = builder();
    b.transparency = 40;
    const DrawContext ctx = scaled_context();
    const std::vector<Vec2> line{{0, 0}, {1, 1}};
    b.stroke(ctx, kRed, 0.35f, line);
    b.point(ctx, kRed, 5, 5);
    const std::vector<Vec2> tris{{0, 0}, {1, 0}, {0, 1}, {9, 9}};  // trailing point dropped
    b.fill(7, kRed, tris, {1, 0, 0, 1, 0, 0});
    b.outline(ctx, kRed, line);
    const auto& l = b.list;
    ASSERT_EQ(l.primitives.size(), 4u);
    const Primitive& stroke = l.primitives[0];
    EXPECT_EQ(stroke.kind, PrimitiveKind::Stroke);
    EXPECT_FLOAT_EQ(stroke.width, 0.35f);
    EXPECT_EQ(stroke.owner, 0x2Au);
    EXPECT_EQ(stroke.transparency, 40);
    EXPECT_EQ(stroke.r, 255);
    EXPECT_EQ(l.points(stroke)[1], (Vec2{12, 22}));
    EXPECT_EQ(l.primitives[1].kind, PrimitiveKind::Point);
    EXPECT_EQ(l.points(l.primitives[1])[0], (Vec2{20, 30}));
    EXPECT_EQ(l.primitives[2].kind, PrimitiveKind::Triangles);
    EXPECT_EQ(l.primitives[2].owner, 7u);  // the fill takes its owner and map as given
    EXPECT_EQ(l.primitives[2].first, 0u);
    EXPECT_EQ(l.primitives[2].count, 3u);
    EXPECT_EQ(l.primitives[3].width, 0.0f);
    EXPECT_EQ(l.extents, (Extents{0, 0, 20, 30}));
}

TEST(Emitters, TooFewPointsAddNothingAndNonFinitePointsStayOutOfExtents) {
    auto b = builder();
    const DrawContext ctx;
    const std::vector<Vec2> one{{1, 1}};
    const std::vector<Vec2> two{{1, 1}, {2, 2}};
    b.stroke(ctx, kRed, 1.0f, one);
    b.outline(ctx, kRed, one);
    b.fill(0, kRed, two, ctx.transform);
    EXPECT_TRUE(b.list.primitives.empty());
    EXPECT_TRUE(b.list.stroke_points.empty());

    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Vec2> with_inf{{1, 1}, {inf, 0}, {3, 2}};
    b.stroke(ctx, kRed, 1.0f, with_inf);
    EXPECT_EQ(b.list.stroke_points.size(), 3u);
    EXPECT_EQ(b.list.extents, (Extents{1, 1, 3, 2}));
}

TEST(Emitters, InfiniteLineKeepsUnitDirectionAndLeavesExtents) {
    auto b = builder();
    DrawContext ctx = scaled_context();
    b.infinite_line(ctx, kRed, {1, 1}, {0, 3}, true);
    b.infinite_line(ctx, kRed, {1, 1}, {0, 1e-12}, false);
    const auto& l = b.list;
    ASSERT_EQ(l.primitives.size(), 2u);
    EXPECT_EQ(l.primitives[0].kind, PrimitiveKind::InfiniteLine);
    EXPECT_TRUE(l.primitives[0].ray);
    EXPECT_EQ(l.points(l.primitives[0])[0], (Vec2{12, 22}));
    EXPECT_EQ(l.points(l.primitives[0])[1], (Vec2{0, 1}));
    EXPECT_FALSE(l.primitives[1].ray);
    EXPECT_EQ(l.points(l.primitives[1])[1], (Vec2{0, 0}));
    EXPECT_FALSE(l.extents.valid());
}

doc::Linetype dash_dot() {
    doc::Linetype lt{"DD", "", {}};
    for (double len : {1.0, -1.0, 0.0, -1.0}) {
        doc::LinetypeElement e;
        e.length = len;
        lt.pattern.push_back(e);
    }
    return lt;
}

std::vector<PrimitiveKind> kinds(const DisplayList& l) {
    std::vector<PrimitiveKind> out;
    for (const auto& p : l.primitives) out.push_back(p.kind);
    return out;
}

TEST(Emitters, PatternStrokesCutDotsAsPointsOrStrokeWholeWhenLinetypesAreOff) {
    using K = PrimitiveKind;
    const doc::Linetype pattern = dash_dot();
    const std::vector<Vec2> path{{0, 0}, {6, 0}};
    auto b = builder();
    b.stroke_with_pattern(DrawContext{}, kRed, 0.5f, &pattern, 1.0, path);
    EXPECT_EQ(kinds(b.list), (std::vector<K>{K::Stroke, K::Point, K::Stroke, K::Point}));

    // The same through an entity's stroke style.
    const DrawContext ctx;
    StrokeStyle style{pattern, &ctx, 1.0, kRed, 0.5f};
    auto c = builder();
    style.stroke(c, path);
    EXPECT_EQ(kinds(c.list), kinds(b.list));

    auto off = std::make_shared<RenderSettings>();
    off->linetypes = false;
    PrimitiveBuilder plain(off);
    plain.stroke_with_pattern(DrawContext{}, kRed, 0.5f, &pattern, 1.0, path);
    style.stroke(plain, path);
    EXPECT_EQ(kinds(plain.list), (std::vector<K>{K::Stroke, K::Stroke}));
    EXPECT_EQ(plain.list.primitives[0].count, 2u);
}

// A colour-dependent table whose style for index 1 (red) prints round ends,
// in blue, 0.5 mm wide.
std::shared_ptr<const PlotStyleContext> red_round_ends() {
    doc::PlotStyleTable t;
    t.kind = doc::PlotStyleKind::ColorDependent;
    t.normalize();
    t.styles[0].end = doc::EndStyle::Round;
    t.styles[0].color = doc::Rgb{0, 0, 255};
    t.styles[0].lineweight = 50;
    static const doc::Document d;
    return std::make_shared<const PlotStyleContext>(
        PlotStyleContext::create(d, std::make_shared<const doc::PlotStyleTable>(std::move(t))));
}

TEST(Emitters, PlotStyleRecordsSitAtTheirPrimitiveAndRecolour) {
    auto settings = std::make_shared<RenderSettings>();
    settings->lineweights = true;
    PrimitiveBuilder b(settings, red_round_ends());
    const DrawContext ctx;
    const std::vector<Vec2> line{{0, 0}, {1, 0}};
    const ResolvedColor green{false, 0, 255, 0, 3};
    const ResolvedColor true_red{false, 250, 5, 5, 0};  // nearest index colour: 1
    b.stroke(ctx, green, 0.1f, line);
    b.stroke(ctx, kRed, 0.1f, line);
    b.stroke(ctx, green, 0.1f, line);
    b.stroke(ctx, true_red, 0.1f, line);
    b.outline(ctx, kRed, line);  // recoloured, never recorded
    const auto& l = b.list;
    const PlotStyleCodes round{static_cast<std::uint8_t>(doc::EndStyle::Round), 0, 0};
    ASSERT_EQ(l.plot_style_codes.size(), 4u);
    EXPECT_EQ(l.plot_style_codes[0], (PlotStyleCodes{0, 0, 0}));
    EXPECT_EQ(l.plot_style_codes[1], round);
    EXPECT_EQ(l.plot_style_codes[2], (PlotStyleCodes{0, 0, 0}));
    EXPECT_EQ(l.plot_style_codes[3], round);
    EXPECT_EQ(l.primitives[0].g, 255);
    EXPECT_FLOAT_EQ(l.primitives[0].width, 0.1f);
    for (std::size_t i : {1u, 3u, 4u}) EXPECT_EQ(l.primitives[i].b, 255) << i;
    EXPECT_FLOAT_EQ(l.primitives[1].width, 0.5f);
    EXPECT_EQ(l.primitives[4].width, 0.0f);
}

TEST(Emitters, NamedTableWithoutNamedStyleLeavesColourAndRecordsNothing) {
    doc::PlotStyleTable t = doc::PlotStyleTable::new_named("N", "", {});
    t.styles[0].end = doc::EndStyle::Round;
    t.styles[0].color = doc::Rgb{0, 0, 255};
    const doc::Document d;
    auto ctx_styles = std::make_shared<const PlotStyleContext>(
        PlotStyleContext::create(d, std::make_shared<const doc::PlotStyleTable>(std::move(t))));
    PrimitiveBuilder b(nullptr, ctx_styles);
    const std::vector<Vec2> line{{0, 0}, {1, 0}};
    b.stroke(DrawContext{}, kRed, 0.3f, line);
    EXPECT_TRUE(b.list.plot_style_codes.empty());
    EXPECT_EQ(b.list.primitives[0].r, 255);

    b.plot_style = {1, 0};  // the entity's named style: "Normal"
    b.stroke(DrawContext{}, kRed, 0.3f, line);
    ASSERT_EQ(b.list.plot_style_codes.size(), 2u);
    EXPECT_EQ(b.list.primitives[1].b, 255);
}

TEST(DisplayList, PushLikeRefusesTooFewPointsAndKeepsNanOutOfExtents) {
    auto b = builder();
    Primitive templ;
    std::vector<Vec2> one{{1, 1}};
    std::vector<Vec2> two{{1, 1}, {2, 2}};
    b.push_like(templ, PrimitiveKind::Stroke, false, 0, one);
    b.push_like(templ, PrimitiveKind::Triangles, false, 0, two);
    EXPECT_TRUE(b.list.primitives.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Vec2> with_nan{{1, 1}, {nan, 3}};
    b.push_like(templ, PrimitiveKind::Stroke, false, 0, with_nan);
    EXPECT_EQ(b.list.stroke_points.size(), 2u);
    EXPECT_EQ(b.list.extents, (Extents{1, 1, 1, 1}));
}

TEST(DisplayList, AppendRebasesEachKindOnItsOwnPointList) {
    DisplayList self;
    self.stroke_points.resize(10);
    self.fill_points.resize(6);
    self.primitives.resize(4);
    self.extents = {0, 0, 1, 1};
    self.nested_count = ~std::uint64_t{0} - 1;

    DisplayList other;
    other.fill_points = {{2, 2}, {3, 2}, {2, 3}};
    other.stroke_points = {{0, 0}, {1, 0}};
    other.primitives.push_back({.kind = PrimitiveKind::Triangles, .first = 0, .count = 3});
    other.primitives.push_back({.kind = PrimitiveKind::Stroke, .first = 0, .count = 2});
    for (std::uint32_t index : {1u, TextRun::kNoPrimitive}) {
        TextRun run;
        run.glyph.primitive = index;
        other.text_runs.push_back(run);
    }
    other.plot_style_codes.push_back({1, 2, 3});
    other.extents = {2, 2, 3, 3};
    other.nested_count = 5;

    self.append(std::move(other));
    EXPECT_EQ(self.primitives[4].first, 6u);   // triangles: by fill points
    EXPECT_EQ(self.primitives[5].first, 10u);  // stroke: by stroke points
    EXPECT_EQ(self.text_runs[0].glyph.primitive, 5u);
    EXPECT_EQ(self.text_runs[1].glyph.primitive, TextRun::kNoPrimitive);
    ASSERT_EQ(self.plot_style_codes.size(), 5u);  // padded to 4, then one
    EXPECT_EQ(self.plot_style_codes[0], (PlotStyleCodes{0, 0, 0}));
    EXPECT_EQ(self.plot_style_codes[4], (PlotStyleCodes{1, 2, 3}));
    EXPECT_EQ(self.extents, (Extents{0, 0, 3, 3}));
    EXPECT_EQ(self.nested_count, ~std::uint64_t{0});
}

TEST(DisplayList, AppendMergesExtentsByValidity) {
    DisplayList empty_self;
    DisplayList other;
    other.extents = {1, 2, 3, 4};
    other.nested_count = 2;
    empty_self.append(std::move(other));
    EXPECT_EQ(empty_self.extents, (Extents{1, 2, 3, 4}));
    EXPECT_EQ(empty_self.nested_count, 2u);

    DisplayList infinite;  // still (+inf, -inf)
    infinite.truncated = true;
    empty_self.append(std::move(infinite));
    EXPECT_EQ(empty_self.extents, (Extents{1, 2, 3, 4}));
    EXPECT_TRUE(empty_self.truncated);
}

TEST(DisplayList, NestedBudgetIsSharedAcrossBuilders) {
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(ITEM_BUDGET - 1);
    PrimitiveBuilder a(nullptr, nullptr, counter), b(nullptr, nullptr, counter);
    EXPECT_TRUE(a.count_nested());
    EXPECT_FALSE(b.count_nested());
    EXPECT_TRUE(b.list.truncated);
    EXPECT_FALSE(a.list.truncated);

    PrimitiveBuilder alone(nullptr);
    alone.list.nested_count = ITEM_BUDGET - 1;
    EXPECT_TRUE(alone.count_nested());
    EXPECT_FALSE(alone.count_nested());
    EXPECT_TRUE(alone.list.truncated);
}

}  // namespace
}  // namespace plandrix::render
