#include "render/ring_simplify.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Vec2;
using Ring = std::vector<Vec2>;

Ring circle(std::size_t n, double r) {
    Ring out;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

TEST(SimplifyRing, SmallOrFlatRingsComeBackAsGiven) {
    const Ring four{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(simplify_ring(four, 0.001), four);  // not closed either
    EXPECT_TRUE(simplify_ring({}, 1.0).empty());
    // Everything within the tolerance of the first point: only the first and
    // the closing point would stay.
    const Ring tiny{{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}, {0.05, 0.05}};
    EXPECT_EQ(simplify_ring(tiny, 1.0), tiny);
}

TEST(SimplifyRing, CircleLosesPointsAtACoarseToleranceAndKeepsThemAtAFineOne) {
    const Ring ring = circle(100, 10.0);
    const Ring coarse = simplify_ring(ring, 1.0);
    ASSERT_GE(coarse.size(), 4u);
    EXPECT_LT(coarse.size(), 20u);
    EXPECT_EQ(coarse.front(), coarse.back());
    for (const Vec2 p : coarse) EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);  // only input points

    const Ring fine = simplify_ring(ring, 0.0001);
    EXPECT_EQ(fine.size(), 101u);  // every point, and the closing one
    EXPECT_EQ(fine.back(), ring.front());
}

TEST(SimplifyRing, OfTwoEquallyFarPointsTheEarlierIsKept) {
    // (3, 4) and (4, 3) lie 5 from the first point; the first pass measures
    // from the first point itself (the ring's closing segment has no length).
    const Ring ring{{0, 0}, {3, 4}, {4, 3}, {2, -3}, {0.5, 0}};
    EXPECT_EQ(simplify_ring(ring, 2.0), (Ring{{0, 0}, {3, 4}, {2, -3}, {0, 0}}));
}

TEST(SimplifyRing, ANaNLastPointCountsAsOpenAndIsKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Ring ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {nan, nan}};
    // The closing point is appended after the NaN, whose distances never
    // win, so the square comes back closed without it.
    EXPECT_EQ(simplify_ring(ring, 0.5), (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

}  // namespace
}  // namespace plandrix::render
