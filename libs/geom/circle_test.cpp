#include "geom/circle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;

TEST(SegmentDirection, UnitOrZero) {
    EXPECT_THAT(segment_direction({1, 1}, {4, 5}), NearVec(Vec2{0.6, 0.8}, 1e-15));
    EXPECT_EQ(segment_direction({1, 1}, {1 + 1e-10, 1}), (Vec2{0, 0}));
    EXPECT_EQ(segment_direction({1, 1}, {1, 1}), (Vec2{0, 0}));
}

TEST(SegmentClosestPoint, ProjectsAndClamps) {
    struct Case {
        const char* name;
        Vec2 start, end, p, closest;
    };
    const std::vector<Case> cases = {
        {"inside", {0, 0}, {10, 0}, {4, 3}, {4, 0}},
        {"before the start", {0, 0}, {10, 0}, {-5, 2}, {0, 0}},
        {"beyond the end", {0, 0}, {10, 0}, {12, -1}, {10, 0}},
        {"slanted", {0, 0}, {2, 2}, {2, 0}, {1, 1}},
        {"degenerate segment", {3, 3}, {3, 3 + 1e-10}, {7, 6}, {3, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(segment_closest_point(c.start, c.end, c.p), NearVec(c.closest, 1e-15)) << c.name;
        EXPECT_NEAR(segment_point_distance(c.start, c.end, c.p), (c.p - c.closest).length(), 1e-15) << c.name;
    }
}

TEST(CircleFromDiameter, MidpointAndHalfDistance) {
    const Circle c = circle_from_diameter({1, 2}, {5, 5});
    EXPECT_EQ(c.center, (Vec2{3, 3.5}));
    EXPECT_EQ(c.radius, 2.5);
    // Coordinates near the largest double must not overflow on the way.
    const Circle big = circle_from_diameter({1.7e308, -1.7e308}, {1.5e308, -1.7e308});
    EXPECT_NEAR(big.center.x, 1.6e308, 1e294);
    EXPECT_NEAR(big.center.y, -1.7e308, 1e294);
    EXPECT_NEAR(big.radius, 1e307, 1e293);
    const Circle wide = circle_from_diameter({-1.5e308, 0}, {1.5e308, 0});
    EXPECT_EQ(wide.center, (Vec2{0, 0}));
    EXPECT_EQ(wide.radius, 1.5e308);
}

TEST(CircleThrough3Points, FindsTheCircumcircle) {
    const auto c = circle_through_3_points({0, 0}, {2, 0}, {0, 2});
    ASSERT_TRUE(c);
    EXPECT_THAT(c->center, NearVec(Vec2{1, 1}, 1e-15));
    EXPECT_NEAR(c->radius, std::sqrt(2.0), 1e-15);

    // Far from the origin and small: the centre still lands on the circle's centre.
    const auto far = circle_through_3_points({1e6 + 1, 1e6}, {1e6, 1e6 + 1}, {1e6 - 1, 1e6});
    ASSERT_TRUE(far);
    EXPECT_THAT(far->center, NearVec(Vec2{1e6, 1e6}, 1e-9));
    EXPECT_NEAR(far->radius, 1, 1e-9);
}

TEST(CircleThrough3Points, NoneForDegenerateInput) {
    struct Case {
        const char* name;
        Vec2 a, b, c;
    };
    const std::vector<Case> cases = {
        {"collinear", {0, 0}, {1, 1}, {3, 3}},
        {"two coincide", {0, 0}, {0, 0}, {3, 1}},
        {"all coincide", {2, 2}, {2, 2}, {2, 2}},
        {"nearly collinear", {0, 0}, {1, 1e-13}, {2, 0}},
        {"not a number", {0, 0}, {kNaN, 1}, {2, 0}},
        {"infinite", {0, 0}, {1, 1}, {kInf, 0}},
    };
    for (const Case& k : cases) EXPECT_FALSE(circle_through_3_points(k.a, k.b, k.c)) << k.name;
}

TEST(CircleTangentPoints, TwoPointsFromOutsideNoneOtherwise) {
    const Circle unit{{0, 0}, 1};
    const std::vector<Vec2> t = circle_tangent_points(unit, {2, 0});
    ASSERT_EQ(t.size(), 2u);
    // Left of the direction from the centre to the point first.
    EXPECT_THAT(t[0], NearVec(Vec2{0.5, std::sqrt(3.0) / 2}, 1e-15));
    EXPECT_THAT(t[1], NearVec(Vec2{0.5, -std::sqrt(3.0) / 2}, 1e-15));

    for (const Vec2 p : {Vec2{0, 0}, Vec2{0.5, 0}, Vec2{1, 0}, Vec2{0, 1 + 5e-10}, Vec2{kNaN, 3}}) {
        EXPECT_TRUE(circle_tangent_points(unit, p).empty()) << p.x << ", " << p.y;
    }
    // Just beyond the 1e-9 margin there are two.
    EXPECT_EQ(circle_tangent_points(unit, {0, 1 + 2e-9}).size(), 2u);
}

// Each pair really lies on a common tangent: both points on their circles and
// the joining line perpendicular to both radii.
void expect_common_tangent(const Circle& c1, const Circle& c2, const std::pair<Vec2, Vec2>& pair) {
    const auto [a, b] = pair;
    EXPECT_NEAR((a - c1.center).length(), c1.radius, 1e-12);
    EXPECT_NEAR((b - c2.center).length(), c2.radius, 1e-12);
    const Vec2 dir = b - a;
    EXPECT_NEAR(dir.dot(a - c1.center), 0, 1e-12);
    EXPECT_NEAR(dir.dot(b - c2.center), 0, 1e-12);
}

TEST(CircleCommonTangents, CountsAndGeometry) {
    struct Case {
        const char* name;
        Circle c1, c2;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"concentric", {{0, 0}, 1}, {{0, 0}, 2}, 0},
        {"one inside the other", {{0, 0}, 5}, {{1, 0}, 1}, 0},
        {"equal and touching", {{0, 0}, 1}, {{2, 0}, 1}, 2},
        {"equal, 3 apart", {{0, 0}, 1}, {{3, 0}, 1}, 4},
        {"unequal, far apart", {{0, 0}, 2}, {{10, 3}, 0.5}, 4},
        {"overlapping", {{0, 0}, 2}, {{1, 1}, 2}, 2},
        {"not finite", {{0, 0}, kNaN}, {{3, 0}, 1}, 0},
    };
    for (const Case& k : cases) {
        const auto pairs = circle_common_tangents(k.c1, k.c2);
        ASSERT_EQ(pairs.size(), k.count) << k.name;
        for (const auto& pair : pairs) expect_common_tangent(k.c1, k.c2, pair);
    }
    // Outer tangents of equal circles are the two horizontal lines, w1 first.
    const auto outer = circle_common_tangents({{0, 0}, 1}, {{3, 0}, 1});
    EXPECT_THAT(outer[0].first, NearVec(Vec2{0, 1}, 1e-15));
    EXPECT_THAT(outer[0].second, NearVec(Vec2{3, 1}, 1e-15));
    EXPECT_THAT(outer[1].first, NearVec(Vec2{0, -1}, 1e-15));
    // Inner tangents cross between the circles: the second point is opposite.
    EXPECT_LT(outer[2].first.y * outer[2].second.y, 0.0);
}

TEST(CircleClosestPoint, ProjectsOntoTheCircle) {
    const Circle c{{1, 1}, 2};
    EXPECT_THAT(circle_closest_point(c, {1, 5}), NearVec(Vec2{1, 3}, 1e-15));
    EXPECT_THAT(circle_closest_point(c, {1.5, 1}), NearVec(Vec2{3, 1}, 1e-15));
    EXPECT_EQ(circle_closest_point(c, {1, 1}), (Vec2{3, 1}));
    EXPECT_EQ(circle_closest_point(c, {1 + 1e-10, 1 - 1e-10}), (Vec2{3, 1}));
}

}  // namespace
}  // namespace plandrix::geom
