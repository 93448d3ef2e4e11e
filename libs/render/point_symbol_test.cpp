#include "render/point_symbol.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using Seg = std::vector<doc::Vec2>;

TEST(PointSymbol, FiguresAndFramesByMode) {
    struct Case {
        int mode;
        std::size_t polylines;
        bool dot;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{32, 1, true}, Case{33, 1, false},
                          Case{67, 3, false}, Case{98, 4, false}, Case{7, 0, true}}) {
        const auto s = point_symbol(c.mode, 2.0, 0, 0, 0, 0.01);
        EXPECT_EQ(s.polylines.size(), c.polylines) << c.mode;
        EXPECT_EQ(s.dot, c.dot) << c.mode;
    }
    const auto s98 = point_symbol(98, 2.0, 0, 0, 0, 0.01);
    EXPECT_NEAR((s98.polylines[2].front() - s98.polylines[2].back()).length(), 0.0, 1e-12);  // circle closes
    EXPECT_EQ(s98.polylines[3].size(), 5u);                         // then the square
}

TEST(PointSymbol, BaseFigureCoordinates) {
    EXPECT_EQ(point_symbol(2, 2, 0, 0, 0, 0).polylines, (std::vector<Seg>{{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}}));
    EXPECT_EQ(point_symbol(3, 2, 0, 0, 0, 0).polylines,
              (std::vector<Seg>{{{-1, -1}, {1, 1}}, {{-1, 1}, {1, -1}}}));
    EXPECT_EQ(point_symbol(4, 2, 0, 0, 0, 0).polylines, (std::vector<Seg>{{{0, 0}, {0, 1}}}));
    const auto turned = point_symbol(4, 2, 0, 0, std::numbers::pi / 2, 0).polylines;
    EXPECT_NEAR(turned[0][1].x, -1.0, 1e-12);
    EXPECT_NEAR(turned[0][1].y, 0.0, 1e-12);
}

TEST(PointSymbol, BadSizeGivesOnlyTheDot) {
    for (double size : {0.0, -1.0, std::nan("")}) {
        const auto s = point_symbol(34, size, 0, 0, 0, 0);
        EXPECT_TRUE(s.polylines.empty());
        EXPECT_TRUE(s.dot);
        EXPECT_FALSE(point_symbol(97, size, 0, 0, 0, 0).dot);
    }
}

TEST(PointSymbol, CircleSegmentsFollowTheTolerance) {
    const auto s = point_symbol(33, 2.0, 0, 0, 0, 0.0);
    EXPECT_EQ(s.polylines[0].size(), 224u);
}

}  // namespace
}  // namespace plandrix::render
