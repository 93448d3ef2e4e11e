#include "render/fill.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Vec2;

using Ring = std::vector<Vec2>;

double area(const std::vector<Vec2>& t) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::abs((t[i + 1] - t[i]).cross(t[i + 2] - t[i])) * 0.5;
    return a;
}

// How many triangles hold p strictly inside.
int coverage(const std::vector<Vec2>& t, Vec2 p) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const double c0 = (t[i + 1] - t[i]).cross(p - t[i]);
        const double c1 = (t[i + 2] - t[i + 1]).cross(p - t[i + 1]);
        const double c2 = (t[i] - t[i + 2]).cross(p - t[i + 2]);
        if ((c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0)) ++n;
    }
    return n;
}

Ring rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(FillRings, SquareIsOneTrapezoid) {
    EXPECT_EQ(fill_rings({rect(0, 0, 1, 1)}), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}));
    // A closing repeat of the first point changes nothing.
    EXPECT_EQ(fill_rings({{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}), fill_rings({rect(0, 0, 1, 1)}));
}

TEST(FillRings, EvenOddLeavesHolesAndOverlapsOpen) {
    const auto holed = fill_rings({rect(0, 0, 4, 4), rect(1, 1, 3, 3)});
    // Below, beside (two trapezoids) and above the hole.
    EXPECT_EQ(holed.size(), 24u);
    EXPECT_NEAR(area(holed), 12.0, 1e-12);
    EXPECT_EQ(coverage(holed, {2, 2}), 0);
    EXPECT_EQ(coverage(holed, {0.3, 2.2}), 1);

    const auto overlap = fill_rings({rect(0, 0, 2, 2), rect(1, 1, 3, 3)});
    EXPECT_NEAR(area(overlap), 6.0, 1e-12);
    EXPECT_EQ(coverage(overlap, {1.5, 1.5}), 0);
    EXPECT_EQ(coverage(overlap, {0.5, 0.5}), 1);
    EXPECT_EQ(coverage(overlap, {2.5, 2.5}), 1);
}

TEST(FillRings, NonZeroFillsOverlapsOfRingsRunningTheSameWay) {
    const auto both = fill_rings({rect(0, 0, 2, 2), rect(1, 1, 3, 3)}, FillRule::NonZero);
    EXPECT_NEAR(area(both), 7.0, 1e-12);
    EXPECT_EQ(coverage(both, {1.5, 1.7}), 1);
    // A hole running the other way stays open.
    Ring hole = rect(1, 1, 3, 3);
    std::reverse(hole.begin(), hole.end());
    const auto holed = fill_rings({rect(0, 0, 4, 4), hole}, FillRule::NonZero);
    EXPECT_NEAR(area(holed), 12.0, 1e-12);
    EXPECT_EQ(coverage(holed, {2.1, 2.3}), 0);
}

TEST(FillRings, BowTieIsCutAtItsCrossing) {
    const auto t = fill_rings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
    EXPECT_NEAR(area(t), 2.0, 1e-12);
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const double lo = std::min({t[i].y, t[i + 1].y, t[i + 2].y});
        const double hi = std::max({t[i].y, t[i + 1].y, t[i + 2].y});
        EXPECT_TRUE(hi <= 1.0 || lo >= 1.0) << "triangle " << i / 3 << " spans the crossing";
    }
    EXPECT_EQ(coverage(t, {1.0, 0.5}), 0);
    EXPECT_EQ(coverage(t, {0.3, 1.2}), 1);
    EXPECT_EQ(coverage(t, {1.7, 0.8}), 1);
}

TEST(FillRings, UnusableInputGivesNothingOrLosesOnlyItsEdges) {
    EXPECT_TRUE(fill_rings({}).empty());
    EXPECT_TRUE(fill_rings({{{0, 0}, {1, 1}}}).empty());
    EXPECT_TRUE(fill_rings({{{0, 0}, {1, 0}, {5, 0}, {2, 0}}}).empty());

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The point's two edges go; the square's sides stay.
    for (Vec2 bad : {Vec2{2, nan}, Vec2{inf, 9}}) {
        const auto t = fill_rings({{{0, 0}, {4, 0}, {4, 4}, bad, {0, 4}}});
        EXPECT_NEAR(area(t), 16.0, 1e-12);
    }
}

// A comb of `teeth` unit triangles standing on y = 0: two usable edges per
// tooth (the base is flat).
Ring comb(std::size_t teeth) {
    Ring r;
    for (std::size_t i = 0; i <= 2 * teeth; ++i) r.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    return r;
}

TEST(FillRings, MoreThanTheEdgeLimitGivesNothing) {
    // Three usable edges, away from the comb.
    const Ring triangle{{0, 5}, {1, 6}, {0.5, 7}};
    const Ring flat_based{{0, 5}, {1, 5}, {0.5, 7}};
    const auto at_limit = fill_rings({comb(99'999), flat_based});
    EXPECT_NEAR(area(at_limit), 99'999 + 1.0, 1e-6);
    EXPECT_TRUE(fill_rings({comb(99'999), triangle}).empty());
}

}  // namespace
}  // namespace plandrix::render
