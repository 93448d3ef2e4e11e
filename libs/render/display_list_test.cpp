#include "render/display_list.hpp"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

const ResolvedColor kRed{false, 255, 0, 0, 1};

PrimitiveBuilder builder() { return PrimitiveBuilder(std::make_shared<RenderSettings>()); }

TEST(DisplayList, EmittersStoreKindPointsColourAndWidth) {
    auto b = builder();
    b.owner = 0x2A;
    std::vector<Vec2> line{{0, 0}, {1, 1}};
    b.stroke(kRed, 0.35, line);
    b.point(kRed, 0.0, {5, 5});
    std::vector<Vec2> tris{{0, 0}, {1, 0}, {0, 1}, {9, 9}};  // trailing point dropped
    b.fill_triangles(kRed, tris);
    const auto& l = b.list;
    ASSERT_EQ(l.primitives.size(), 3u);
    EXPECT_EQ(l.primitives[0].kind, PrimitiveKind::Stroke);
    EXPECT_FLOAT_EQ(l.primitives[0].width, 0.35f);
    EXPECT_EQ(l.primitives[0].owner, 0x2Au);
    EXPECT_EQ(l.primitives[0].r, 255);
    EXPECT_EQ(l.primitives[1].kind, PrimitiveKind::Point);
    EXPECT_EQ(l.primitives[1].first, 2u);
    EXPECT_EQ(l.primitives[2].kind, PrimitiveKind::Triangles);
    EXPECT_EQ(l.primitives[2].first, 0u);
    EXPECT_EQ(l.primitives[2].count, 3u);
    EXPECT_EQ(l.extents, (Extents{0, 0, 5, 5}));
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
        run.primitive = index;
        other.text_runs.push_back(run);
    }
    other.plot_style_codes.push_back({1, 2, 3});
    other.extents = {2, 2, 3, 3};
    other.nested_count = 5;

    self.append(std::move(other));
    EXPECT_EQ(self.primitives[4].first, 6u);   // triangles: by fill points
    EXPECT_EQ(self.primitives[5].first, 10u);  // stroke: by stroke points
    EXPECT_EQ(self.text_runs[0].primitive, 5u);
    EXPECT_EQ(self.text_runs[1].primitive, TextRun::kNoPrimitive);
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
    empty_self.append(std::move(infinite));
    EXPECT_EQ(empty_self.extents, (Extents{1, 2, 3, 4}));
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
