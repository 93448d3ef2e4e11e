#include "doc/clip_boundary.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ClipBoundary clip(std::vector<Vec2> points, bool enabled = true) {
    ClipBoundary c;
    c.points = std::move(points);
    c.enabled = enabled;
    return c;
}

std::vector<Vec2> ring(std::size_t n) {
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < n; ++i) points.push_back({double(i), double(i % 7)});
    return points;
}

TEST(ClipBoundary, TwoPointsSpanARectangleFromTheLowerLeft) {
    EXPECT_THAT(clip({{4, 1}, {0, 3}}).polygon(), ElementsAre(Vec2{0, 1}, Vec2{4, 1}, Vec2{4, 3}, Vec2{0, 3}));
    // A degenerate rectangle is still four corners, and active.
    const ClipBoundary flat = clip({{2, 2}, {2, 2}});
    EXPECT_THAT(flat.polygon(), ElementsAre(Vec2{2, 2}, Vec2{2, 2}, Vec2{2, 2}, Vec2{2, 2}));
    EXPECT_TRUE(flat.is_active());
}

TEST(ClipBoundary, PolygonAndActivityByPointCount) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case { std::string what; std::vector<Vec2> points; std::size_t corners; };
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"one", {{1, 1}}, 0},
        {"two", {{0, 0}, {1, 1}}, 4},
        {"three", ring(3), 3},
        {"4096", ring(4096), 4096},
        {"4097", ring(4097), 0},
        {"infinite third", {{0, 0}, {1, 0}, {kInf, 1}}, 0},
        {"nan in a rectangle", {{0, kNaN}, {1, 1}}, 0},
    };
    for (const Case& c : cases) {
        const ClipBoundary enabled = clip(c.points);
        EXPECT_EQ(enabled.polygon().size(), c.corners) << c.what;
        EXPECT_EQ(enabled.is_active(), c.corners >= 3) << c.what;
        EXPECT_FALSE(clip(c.points, false).is_active()) << c.what;
    }
}

TEST(ClipBoundary, ManyPointsAreCopiedInOrderAndInversionPlaysNoPart) {
    ClipBoundary c = clip(ring(5), false);
    c.inverted = true;
    EXPECT_EQ(c.polygon(), ring(5));
    EXPECT_FALSE(c.is_active());
    c.enabled = true;
    EXPECT_TRUE(c.is_active());
}

}  // namespace
}  // namespace plandrix::doc
