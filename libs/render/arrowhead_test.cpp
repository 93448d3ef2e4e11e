#include "render/arrowhead.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "render/points_testing.hpp"

namespace plandrix::render {
namespace {

using doc::Vec2;
using testing_support::expect_points_near;

using Points = std::vector<Vec2>;

TEST(ArrowKind, NamesAreMatchedLooselyAndUnknownOnesAreClosedFilled) {
    const struct {
        std::string name;
        ArrowKind kind;
    } cases[] = {
        {"_ClosedBlank", ArrowKind::ClosedBlank}, {"CLOSEDBLANK", ArrowKind::ClosedBlank},
        {"  __Closed Blank\t", ArrowKind::ClosedBlank}, {"closed-blank", ArrowKind::ClosedBlank},
        {"_Closed", ArrowKind::Closed}, {"_Dot", ArrowKind::Dot}, {"_DotSmall", ArrowKind::DotSmall},
        {"_ArchTick", ArrowKind::ArchTick}, {"Architectural tick", ArrowKind::ArchTick},
        {"_Open90", ArrowKind::Open90}, {"right_angle", ArrowKind::Open90}, {"_Open30", ArrowKind::Open30},
        {"_Origin2", ArrowKind::Origin2}, {"_BoxFilled", ArrowKind::BoxFilled}, {"_Box", ArrowKind::BoxBlank},
        {"_DatumBlank", ArrowKind::DatumBlank}, {"Datum triangle filled", ArrowKind::DatumFilled},
        {"_Integral", ArrowKind::Integral}, {"_None", ArrowKind::None}, {"", ArrowKind::ClosedFilled},
        {"   ", ArrowKind::ClosedFilled}, {"Door", ArrowKind::ClosedFilled}, {"_Open 9 0", ArrowKind::Open90},
    };
    for (const auto& c : cases) EXPECT_EQ(arrow_kind(c.name), c.kind) << '"' << c.name << '"';
}

TEST(Arrowhead, ShapesAtATipPointingAlongX) {
    const Vec2 tip{10, 0};
    const Vec2 d{1, 0};
    {
        const Arrowhead a = arrowhead(tip, d, 6, ArrowKind::ClosedFilled);
        EXPECT_TRUE(a.strokes.empty());
        expect_points_near(a.fill, {{10, 0}, {4, 1}, {4, -1}});
    }
    {
        const Arrowhead a = arrowhead(tip, d, 6, ArrowKind::Closed);
        ASSERT_EQ(a.strokes.size(), 2u);
        expect_points_near(a.strokes[0], {{10, 0}, {4, 1}, {4, -1}, {10, 0}});
        expect_points_near(a.strokes[1], {{4, 0}, {10, 0}});
        EXPECT_TRUE(a.fill.empty());
    }
    expect_points_near(arrowhead(tip, d, 4, ArrowKind::Open90).strokes.at(0), {{8, -2}, {10, 0}, {8, 2}});
    expect_points_near(arrowhead(tip, d, 6, ArrowKind::Small).fill, {{10, 0}, {7, 0.5}, {7, -0.5}});
    expect_points_near(arrowhead(tip, d, 4, ArrowKind::BoxFilled).fill,
                {{9, -1}, {11, -1}, {11, 1}, {9, -1}, {11, 1}, {9, 1}});
    expect_points_near(arrowhead(tip, d, 4, ArrowKind::BoxBlank).strokes.at(0), {{9, -1}, {11, -1}, {11, 1}, {9, 1}, {9, -1}});
    expect_points_near(arrowhead(tip, d, 4, ArrowKind::DatumBlank).strokes.at(0), {{10, 2}, {10, -2}, {6, 0}, {10, 2}});
    expect_points_near(arrowhead(tip, d, 4, ArrowKind::DatumFilled).fill, {{10, 2}, {10, -2}, {6, 0}});
    EXPECT_TRUE(arrowhead(tip, d, 4, ArrowKind::None).strokes.empty());
    EXPECT_TRUE(arrowhead(tip, d, 4, ArrowKind::None).fill.empty());
}

TEST(Arrowhead, OpenArrowSidesHaveTheArrowsLength) {
    for (ArrowKind k : {ArrowKind::Open, ArrowKind::Open30}) {
        const Points side = arrowhead({0, 0}, {0, 1}, 3, k).strokes.at(0);
        ASSERT_EQ(side.size(), 3u);
        EXPECT_NEAR(side[0].length(), 3.0, 1e-12);
        EXPECT_NEAR(side[2].length(), 3.0, 1e-12);
        // Symmetric about the shaft, behind the tip.
        EXPECT_NEAR(side[0].x, -side[2].x, 1e-12);
        EXPECT_LT(side[0].y, 0.0);
    }
    const Points open = arrowhead({0, 0}, {1, 0}, 6, ArrowKind::Open).strokes.at(0);
    EXPECT_NEAR(open[2].y / -open[2].x, 1.0 / 6.0, 1e-12);
    const Points open30 = arrowhead({0, 0}, {1, 0}, 6, ArrowKind::Open30).strokes.at(0);
    EXPECT_NEAR(std::atan2(open30[2].y, -open30[2].x), std::numbers::pi / 12, 1e-12);
}

TEST(Arrowhead, DotsAndCirclesAreRoundAboutTheTip) {
    const Vec2 tip{1, 2};
    const struct {
        ArrowKind kind;
        double radius;
        bool filled;
    } cases[] = {{ArrowKind::Dot, 2.0, true}, {ArrowKind::DotSmall, 1.0, true}, {ArrowKind::DotBlank, 2.0, false},
                 {ArrowKind::Origin, 4.0, false}};
    for (const auto& c : cases) {
        const Arrowhead a = arrowhead(tip, {0, 1}, 8, c.kind);
        const Points& pts = c.filled ? a.fill : a.strokes.at(0);
        EXPECT_EQ(pts.size(), c.filled ? 72u : 25u);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (c.filled && i % 3 == 0) {
                EXPECT_EQ(pts[i], tip);
            } else {
                EXPECT_NEAR((pts[i] - tip).length(), c.radius, 1e-12);
            }
        }
    }
    const Arrowhead two = arrowhead(tip, {0, 1}, 8, ArrowKind::Origin2);
    ASSERT_EQ(two.strokes.size(), 2u);
    EXPECT_NEAR((two.strokes[1][5] - tip).length(), 2.0, 1e-12);
}

TEST(Arrowhead, TicksLeanTheSameWayAtBothEnds) {
    for (ArrowKind k : {ArrowKind::Oblique, ArrowKind::ArchTick, ArrowKind::Integral}) {
        const Arrowhead left = arrowhead({0, 0}, {-1, 0}, 4, k);
        const Arrowhead right = arrowhead({0, 0}, {1, 0}, 4, k);
        EXPECT_EQ(left.strokes, right.strokes);
        EXPECT_EQ(left.fill, right.fill);
    }
    const Points tick = arrowhead({0, 0}, {1, 0}, 4, ArrowKind::Oblique).strokes.at(0);
    const double h = std::sqrt(2.0);
    expect_points_near(tick, {{-h, -h}, {h, h}});
    // A vertical dimension's ticks lean the same way whichever end.
    EXPECT_EQ(arrowhead({0, 0}, {0, 1}, 4, ArrowKind::Oblique).strokes,
              arrowhead({0, 0}, {0, -1}, 4, ArrowKind::Oblique).strokes);

    const Points arch = arrowhead({0, 0}, {1, 0}, 16, ArrowKind::ArchTick).fill;
    ASSERT_EQ(arch.size(), 6u);
    // A bar 16 long and 2 thick along the 45° line.
    EXPECT_NEAR((arch[1] - arch[0]).length(), 16.0, 1e-12);
    EXPECT_NEAR((arch[2] - arch[1]).length(), 2.0, 1e-12);

    const Points integral = arrowhead({0, 0}, {1, 0}, 4, ArrowKind::Integral).strokes.at(0);
    ASSERT_EQ(integral.size(), 17u);
    expect_points_near({integral.front(), integral[8], integral.back()}, {{-h, -h}, {0, 0}, {h, h}});
}

TEST(Arrowhead, DegenerateInputs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Arrowhead along_x = arrowhead({0, 0}, {1, 0}, 2, ArrowKind::ClosedFilled);
    EXPECT_EQ(arrowhead({0, 0}, {0, 0}, 2, ArrowKind::ClosedFilled).fill, along_x.fill);
    EXPECT_EQ(arrowhead({0, 0}, {nan, 1}, 2, ArrowKind::ClosedFilled).fill, along_x.fill);
    EXPECT_EQ(arrowhead({0, 0}, {1, 0}, -2, ArrowKind::ClosedFilled).fill, along_x.fill);
    // Kind numbers past the last draw closed blank.
    EXPECT_EQ(arrowhead({0, 0}, {1, 0}, 2, static_cast<ArrowKind>(42)).strokes,
              arrowhead({0, 0}, {1, 0}, 2, ArrowKind::ClosedBlank).strokes);

    const Vec2 tip{3, 4};
    for (int k = 0; k <= 19; ++k) {
        for (double size : {0.0, nan}) {
            const Arrowhead a = arrowhead(tip, {0, 1}, size, static_cast<ArrowKind>(k));
            for (const Points& s : a.strokes)
                for (Vec2 p : s) EXPECT_EQ(p, tip) << "kind " << k;
            for (Vec2 p : a.fill) EXPECT_EQ(p, tip) << "kind " << k;
        }
    }
}

}  // namespace
}  // namespace plandrix::render
