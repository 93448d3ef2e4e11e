#include "render/triangle_outline.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Vec2;
using Outline = std::vector<std::vector<Vec2>>;

std::vector<Vec2> square_of_two(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
}

bool closed(const std::vector<Vec2>& line) { return line.size() > 2 && line.front() == line.back(); }

TEST(TriangleOutline, ASquareOfTwoTrianglesLosesItsDiagonal) {
    const Outline out = triangle_outline(square_of_two(0, 0, 2, 1));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 5u);
    EXPECT_TRUE(closed(out[0]));
    for (Vec2 p : out[0]) EXPECT_TRUE((p.x == 0 || p.x == 2) && (p.y == 0 || p.y == 1));
}

TEST(TriangleOutline, HorizontalStripsLoseTheLineBetweenThem) {
    // The upper strip splits y = 1 differently from the lower one.
    std::vector<Vec2> pts = square_of_two(0, 0, 2, 1);
    for (Vec2 p : std::vector<Vec2>{{0, 1}, {0.5, 1}, {0, 2}, {0.5, 1}, {2, 1}, {2, 2}, {0.5, 1}, {2, 2}, {0, 2}})
        pts.push_back(p);
    const Outline out = triangle_outline(pts);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(closed(out[0]));
    EXPECT_EQ(out[0].size(), 7u);  // four corners, the two side points at y = 1, closed
    for (std::size_t i = 0; i + 1 < out[0].size(); ++i) {
        const Vec2 a = out[0][i], b = out[0][i + 1];
        EXPECT_FALSE(a.y == 1 && b.y == 1) << "segment along the inner line";
    }
}

TEST(TriangleOutline, SeparateTrianglesAndDegenerateCorners) {
    std::vector<Vec2> pts{{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}};
    EXPECT_EQ(triangle_outline(pts).size(), 2u);

    // A triangle with a repeated corner adds its two remaining (equal) edges,
    // which cancel: the square's outline is unchanged.
    std::vector<Vec2> with_flat = square_of_two(0, 0, 2, 1);
    for (Vec2 p : std::vector<Vec2>{{0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {2, 1}}) with_flat.push_back(p);
    const Outline out = triangle_outline(with_flat);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 5u);
}

TEST(TriangleOutline, EmptyNonFiniteAndOversizedInputs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(triangle_outline({}).empty());
    EXPECT_TRUE(triangle_outline({{nan, 0}, {nan, 1}, {0, nan}}).empty());

    std::vector<Vec2> many(600'003, Vec2{1, 1});
    many[5] = {-2, 3};
    many[7] = {nan, 100};
    const Outline box = triangle_outline(many);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0], (std::vector<Vec2>{{-2, 1}, {1, 1}, {1, 3}, {-2, 3}, {-2, 1}}));
    EXPECT_EQ(triangle_outline(std::vector<Vec2>(600'003, Vec2{nan, nan})).size(), 0u);
}

}  // namespace
}  // namespace plandrix::render
