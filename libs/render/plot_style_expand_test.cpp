#include "render/plot_style_expand.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::EndStyle;
using doc::JoinStyle;

// Appends a primitive of `kind` on `pts` straight into the list.
void add(DisplayList& l, PrimitiveKind kind, float width, const std::vector<Vec2>& pts, PlotStyleCodes codes) {
    const bool fills = kind == PrimitiveKind::Triangles || kind == PrimitiveKind::BackgroundFill;
    auto& dest = fills ? l.fill_points : l.stroke_points;
    Primitive p;
    p.kind = kind;
    p.width = width;
    p.r = 10;
    p.first = static_cast<std::uint32_t>(dest.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    dest.insert(dest.end(), pts.begin(), pts.end());
    l.primitives.push_back(p);
    l.plot_style_codes.push_back(codes);
}

double area(std::span<const Vec2> tris) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) a += 0.5 * (tris[i + 1] - tris[i]).cross(tris[i + 2] - tris[i]);
    return a;
}

bool all_counter_clockwise(std::span<const Vec2> tris) {
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        if ((tris[i + 1] - tris[i]).cross(tris[i + 2] - tris[i]) <= 0.0) return false;
    return tris.size() % 3 == 0;
}

bool covered(std::span<const Vec2> tris, Vec2 p) {
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if ((b - a).cross(p - a) >= -1e-12 && (c - b).cross(p - b) >= -1e-12 && (a - c).cross(p - c) >= -1e-12)
            return true;
    }
    return false;
}

// How far the triangles reach from `c`, counting only corners nearer than
// `within` (the rest belong to other parts of the stroke).
double reach(std::span<const Vec2> tris, Vec2 c, double within = 1e300) {
    double d = 0.0;
    for (Vec2 p : tris)
        if ((p - c).length() < within) d = std::max(d, (p - c).length());
    return d;
}

TEST(ExpandPlotStyles, StrokesAreReplacedOnlyWhenStyledAndWiderThanAQuarterMillimetre) {
    DisplayList l;
    const std::vector<Vec2> line{{0, 0}, {10, 0}};
    add(l, PrimitiveKind::Stroke, 0.25f, line, {2, 0, 0});                                    // too thin
    add(l, PrimitiveKind::Stroke, 0.3f, line, {2, 0, 0});                                     // square ends
    add(l, PrimitiveKind::Stroke, 5.0f, line, {0, 0, 0});                                     // object ends and joins
    add(l, PrimitiveKind::Stroke, std::numeric_limits<float>::quiet_NaN(), line, {3, 0, 0});  // not greater
    add(l, PrimitiveKind::Stroke, 1.0f, line, {0, 1, 0});                                     // only a join style
    l.primitives.push_back(l.primitives[0]);                                                  // no code: left alone
    l.finish_plot_styles(1.0);

    EXPECT_TRUE(l.plot_style_codes.empty());
    const std::vector<PrimitiveKind> expected{PrimitiveKind::Stroke, PrimitiveKind::Triangles,
                                              PrimitiveKind::Stroke, PrimitiveKind::Stroke,
                                              PrimitiveKind::Triangles, PrimitiveKind::Stroke};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(l.primitives[i].kind, expected[i]) << i;

    const Primitive& sq = l.primitives[1];
    EXPECT_EQ(sq.width, 0.0f);
    EXPECT_EQ(sq.r, 10);
    const auto tris = l.points(sq);
    // 0.3 mm at 1 mm a unit: half width 0.15, square ends reach 0.15 past
    // each end.
    EXPECT_NEAR(area(tris), 10.3 * 0.3, 1e-6);
    EXPECT_TRUE(all_counter_clockwise(tris));
    EXPECT_TRUE(covered(tris, {-0.14, 0.14}));
    EXPECT_FALSE(covered(tris, {-0.16, 0.0}));
}

TEST(ExpandPlotStyles, UnusableScaleDropsTheCodesAndKeepsThePrimitives) {
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        DisplayList l;
        add(l, PrimitiveKind::Stroke, 1.0f, {{0, 0}, {1, 0}}, {2, 2, 0});
        expand_plot_styles(l, scale);
        EXPECT_TRUE(l.plot_style_codes.empty());
        EXPECT_EQ(l.primitives[0].kind, PrimitiveKind::Stroke);
    }
}

TEST(WideStroke, SinglePointCapsByEndStyle) {
    const double h = 0.5;
    const std::vector<Vec2> one{{2, 3}};
    const auto round = wide_stroke_triangles(one, h, EndStyle::Round, JoinStyle::Object);
    EXPECT_EQ(round.size(), 24u * 3);
    EXPECT_NEAR(area(round), 24 * 0.5 * h * h * std::sin(std::numbers::pi / 12), 1e-12);
    EXPECT_NEAR(reach(round, {2, 3}), h, 1e-12);

    const auto square = wide_stroke_triangles(one, h, EndStyle::Square, JoinStyle::Object);
    EXPECT_NEAR(area(square), 4 * h * h, 1e-12);
    EXPECT_TRUE(covered(square, {2 - 0.49, 3 + 0.49}) && covered(square, {2 + 0.49, 3 - 0.49}));

    const auto diamond = wide_stroke_triangles(one, h, EndStyle::Diamond, JoinStyle::Object);
    EXPECT_EQ(diamond.size(), 6u);
    EXPECT_NEAR(area(diamond), 2 * h * h, 1e-12);

    EXPECT_TRUE(wide_stroke_triangles(one, h, EndStyle::Butt, JoinStyle::Object).empty());
    EXPECT_TRUE(wide_stroke_triangles(one, 0.0, EndStyle::Round, JoinStyle::Object).empty());

    // Through the display list a butt-ended dot becomes an empty fill.
    DisplayList l;
    add(l, PrimitiveKind::Stroke, 1.0f, {{2, 3}, {2, 3}}, {1, 0, 0});
    expand_plot_styles(l, 1.0);
    EXPECT_EQ(l.primitives[0].kind, PrimitiveKind::Triangles);
    EXPECT_EQ(l.primitives[0].count, 0u);
}

TEST(WideStroke, ClosedSquareWithMiterJoinsHasSharpCorners) {
    const double h = 0.1;
    const std::vector<Vec2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const auto tris = wide_stroke_triangles(sq, h, EndStyle::Butt, JoinStyle::Miter);
    EXPECT_TRUE(all_counter_clockwise(tris));
    for (Vec2 corner : {Vec2{-h, -h}, Vec2{1 + h, -h}, Vec2{1 + h, 1 + h}, Vec2{-h, 1 + h}}) {
        EXPECT_TRUE(covered(tris, corner * 0.999 + Vec2{0.5, 0.5} * 0.001)) << corner.x << "," << corner.y;
    }
    // A closed ring has no caps: nothing reaches past the mitred corners.
    for (Vec2 p : tris) EXPECT_TRUE(p.x >= -h - 1e-12 && p.x <= 1 + h + 1e-12 && p.y >= -h - 1e-12);
    // The inside of the ring stays open.
    EXPECT_FALSE(covered(tris, {0.5, 0.5}));

    // With bevels the outer corner is cut off, with round joins it is rounded.
    const auto bevel = wide_stroke_triangles(sq, h, EndStyle::Butt, JoinStyle::Bevel);
    EXPECT_FALSE(covered(bevel, {-0.099, -0.099}));
    const auto rounded = wide_stroke_triangles(sq, h, EndStyle::Butt, JoinStyle::Round);
    EXPECT_TRUE(covered(rounded, {-0.06, -0.06}));
    EXPECT_FALSE(covered(rounded, {-0.08, -0.08}));
}

TEST(WideStroke, SharpZigZagFallsBackToBevelsUnderMiterJoins) {
    // Segments meeting at 10 degrees: a miter would reach h / sin(5°), about
    // 11.5 h, beyond the limit of 10.
    const double h = 0.1;
    const double a = 5.0 * std::numbers::pi / 180.0;
    const Vec2 tip{10 * std::cos(a), 10 * std::sin(a)};
    const std::vector<Vec2> zz{{0, 0}, tip, {0, 2 * tip.y}};
    const auto tris = wide_stroke_triangles(zz, h, EndStyle::Butt, JoinStyle::Miter);
    EXPECT_LT(reach(tris, tip, 1.0), h * 1.0001);
    // At a gentler turn the miter is kept.
    const std::vector<Vec2> right{{0, 0}, {1, 0}, {1, 1}};
    const auto mitred = wide_stroke_triangles(right, h, EndStyle::Butt, JoinStyle::Miter);
    EXPECT_NEAR(reach(mitred, {1, 0}, 0.5), h * std::numbers::sqrt2, 1e-12);
}

TEST(WideStroke, ReversalGetsAHalfDiscThroughTheTurn) {
    const double h = 0.5;
    const std::vector<Vec2> back{{0, 0}, {2, 0}, {1, 0}};
    const auto tris = wide_stroke_triangles(back, h, EndStyle::Butt, JoinStyle::Round);
    EXPECT_TRUE(covered(tris, {2.45, 0.0}));
    EXPECT_FALSE(covered(tris, {-0.05, 0.0}));
    EXPECT_TRUE(all_counter_clockwise(tris));
}

TEST(FillStyle, CheckerboardAlternatesHalfUnitSquaresAcrossTriangleSeams) {
    // A 2 × 2 square as two triangles, 1 mm a unit.
    const std::vector<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
    DisplayList l;
    add(l, PrimitiveKind::Triangles, 0.0f, square, {0, 0, 2});
    expand_plot_styles(l, 1.0);
    ASSERT_EQ(l.primitives[0].kind, PrimitiveKind::Triangles);
    const auto tris = l.points(l.primitives[0]);
    EXPECT_NEAR(area(tris), 2.0, 1e-9);
    EXPECT_TRUE(all_counter_clockwise(tris));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Vec2 c{0.25 + 0.5 * i, 0.25 + 0.5 * j};
            EXPECT_EQ(covered(tris, c), (i + j) % 2 == 0) << i << "," << j;
        }
}

TEST(FillStyle, FamiliesOfEachStyle) {
    // One unit square (two triangles) at 1 mm a unit: the share of it that
    // each pattern covers.
    const std::vector<Vec2> sq{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    struct Case {
        doc::FillStyle fill;
        double share;
        Vec2 inside;
        Vec2 outside;
    };
    const Case cases[] = {
        {doc::FillStyle::Crosshatch, 0.2 + 0.2, {0.5, 0.1}, {0.5, 0.5}},  // the overlap is drawn twice
        {doc::FillStyle::HorizontalBars, 1.0 / 3, {0.5, 0.2}, {0.5, 0.5}},
        {doc::FillStyle::VerticalBars, 1.0 / 3, {0.2, 0.5}, {0.5, 0.5}},
        {doc::FillStyle::SquareDots, 4 * 0.04, {0.1, 0.1}, {0.3, 0.1}},
        // Slanted bars cross the square's edges: no simple share.
        {doc::FillStyle::SlantLeft, -1.0, {0.1, 0.1}, {0.5, 0.5}},
        {doc::FillStyle::SlantRight, -1.0, {0.1, 0.0}, {0.1, 0.5}},
    };
    for (const Case& c : cases) {
        std::uint64_t budget = kPlotStylePatternBudget;
        const auto tris = fill_style_triangles(sq, static_cast<std::uint8_t>(c.fill), 1.0, budget);
        ASSERT_TRUE(tris) << int(c.fill);
        if (c.share > 0) {
            EXPECT_NEAR(area(*tris), c.share, 1e-9) << int(c.fill);
        }
        EXPECT_TRUE(covered(*tris, c.inside)) << int(c.fill);
        EXPECT_FALSE(covered(*tris, c.outside)) << int(c.fill);
        EXPECT_LT(budget, kPlotStylePatternBudget);
    }
    std::uint64_t budget = kPlotStylePatternBudget;
    for (std::uint8_t none : {0, 1, 10})
        EXPECT_FALSE(fill_style_triangles(sq, none, 1.0, budget)) << int(none);
    EXPECT_FALSE(fill_style_triangles(sq, 2, 0.0, budget));
}

TEST(FillStyle, PatternBeyondTheCellBudgetStaysSolid) {
    // 2000 × 2000 units of checkerboard at 1 mm a unit take 16 million cells.
    DisplayList l;
    const std::vector<Vec2> big{{0, 0}, {2000, 0}, {2000, 2000}};
    const std::vector<Vec2> small{{0, 0}, {1, 0}, {1, 1}};
    add(l, PrimitiveKind::Triangles, 0.0f, big, {0, 0, 2});
    add(l, PrimitiveKind::Triangles, 0.0f, small, {0, 0, 9});
    add(l, PrimitiveKind::BackgroundFill, 0.0f, small, {0, 0, 9});
    expand_plot_styles(l, 1.0);
    EXPECT_EQ(l.primitives[0].first, 0u);
    EXPECT_EQ(l.primitives[0].count, 3u);  // solid as it was
    EXPECT_GT(l.primitives[1].first, 3u);  // the small fill is still patterned
    EXPECT_EQ(l.primitives[2].kind, PrimitiveKind::BackgroundFill);
    EXPECT_EQ(l.primitives[2].count, 3u);

    std::uint64_t budget = 10;
    EXPECT_FALSE(fill_style_triangles(big, 9, 1.0, budget));
    EXPECT_EQ(budget, 10u);
}

}  // namespace
}  // namespace plandrix::render
