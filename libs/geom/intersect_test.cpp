#include "geom/intersect.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;

TEST(LineLineIntersection, ParametersOnBothLines) {
    const auto hit = line_line_intersection({0, 0}, {4, 0}, {1, -1}, {1, 3});
    ASSERT_TRUE(hit);
    EXPECT_THAT(hit->point, NearVec(Vec2{1, 0}, 0));
    EXPECT_EQ(hit->t, 0.25);
    EXPECT_EQ(hit->u, 0.25);
    // Beyond both ends: parameters outside [0, 1].
    const auto far = line_line_intersection({0, 0}, {1, 1}, {5, 0}, {4, 1});
    ASSERT_TRUE(far);
    EXPECT_THAT(far->point, NearVec(Vec2{2.5, 2.5}, 1e-15));
    EXPECT_NEAR(far->t, 2.5, 1e-15);
    EXPECT_NEAR(far->u, 2.5, 1e-15);
}

TEST(LineLineIntersection, ParallelIsARelativeTest) {
    struct Case {
        const char* name;
        Vec2 a, b, c, d;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"collinear", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"sine 1e-15", {0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-15}, false},
        {"sine 1e-13", {0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-13}, true},
        {"small but clearly crossing", {0, 0}, {1e-100, 0}, {0, -1e-100}, {0, 1e-100}, true},
        {"huge, sine 1e-15", {0, 0}, {1e150, 0}, {0, 1e150}, {1e150, 1e150 + 1e135}, false},
        {"huge and crossing", {0, 0}, {1e150, 0}, {5e149, -1e150}, {5e149, 1e150}, true},
        {"degenerate first line", {1, 1}, {1, 1}, {0, 0}, {2, 0}, false},
        {"not a number", {0, 0}, {kNaN, 1}, {0, 1}, {1, 0}, false},
        {"infinite", {0, 0}, {kInf, 1}, {0, 1}, {1, 0}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(line_line_intersection(k.a, k.b, k.c, k.d).has_value(), k.hit) << k.name;
}

TEST(SegmentSegmentIntersection, BoundedWithEndSlack) {
    struct Case {
        const char* name;
        Vec2 a, b, c, d;
        std::optional<Vec2> point;
    };
    const std::vector<Case> cases = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, Vec2{1, 1}},
        {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, Vec2{1, 0}},
        {"touching within the slack", {0, 0}, {1, 0}, {1 + 5e-10, -1}, {1 + 5e-10, 1}, Vec2{1 + 5e-10, 0}},
        {"stopping short", {0, 0}, {1, 0}, {2, -1}, {2, 1}, std::nullopt},
        {"just past the slack", {0, 0}, {1, 0}, {1 + 2e-9, -1}, {1 + 2e-9, 1}, std::nullopt},
        {"before the start", {0, 0}, {1, 0}, {-2e-9, -1}, {-2e-9, 1}, std::nullopt},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, std::nullopt},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, std::nullopt},
    };
    for (const Case& k : cases) {
        const auto got = segment_segment_intersection(k.a, k.b, k.c, k.d);
        ASSERT_EQ(got.has_value(), k.point.has_value()) << k.name;
        if (got) {
            EXPECT_THAT(*got, NearVec(*k.point, 1e-15)) << k.name;
        }
    }
}

TEST(LineCircleIntersections, SecantTangentAndMiss) {
    const auto secant = line_circle_intersections({-2, 0}, {2, 0}, {0, 0}, 1);
    ASSERT_EQ(secant.size(), 2u);
    EXPECT_THAT(secant[0].first, NearVec(Vec2{-1, 0}, 1e-15));
    EXPECT_EQ(secant[0].second, 0.25);
    EXPECT_THAT(secant[1].first, NearVec(Vec2{1, 0}, 1e-15));
    EXPECT_EQ(secant[1].second, 0.75);

    // Increasing parameter even when the line runs the other way.
    const auto back = line_circle_intersections({2, 0}, {-2, 0}, {0, 0}, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_THAT(back[0].first, NearVec(Vec2{1, 0}, 1e-15));

    const auto tangent = line_circle_intersections({-3, 1}, {3, 1}, {0, 0}, 1);
    ASSERT_EQ(tangent.size(), 1u);
    EXPECT_THAT(tangent[0].first, NearVec(Vec2{0, 1}, 1e-15));
    EXPECT_EQ(tangent[0].second, 0.5);
    // Within 1e-12 of the radius squared the line still touches once.
    EXPECT_EQ(line_circle_intersections({-3, 1 + 1e-13}, {3, 1 + 1e-13}, {0, 0}, 1).size(), 1u);
    EXPECT_EQ(line_circle_intersections({-3, 1 - 1e-9}, {3, 1 - 1e-9}, {0, 0}, 1).size(), 2u);
    // The relative margin holds for huge circles too.
    EXPECT_EQ(line_circle_intersections({-3e9, 1e9}, {3e9, 1e9}, {0, 0}, 1e9).size(), 1u);

    struct Miss {
        const char* name;
        Vec2 a, b, c;
        double r;
    };
    const std::vector<Miss> misses = {
        {"outside", {-3, 2}, {3, 2}, {0, 0}, 1},
        {"degenerate line", {0, 0}, {1e-10, 0}, {0, 0}, 1},
        {"radius not finite", {-3, 0}, {3, 0}, {0, 0}, kInf},
        {"start not finite", {kNaN, 0}, {3, 0}, {0, 0}, 1},
    };
    for (const Miss& m : misses) EXPECT_TRUE(line_circle_intersections(m.a, m.b, m.c, m.r).empty()) << m.name;
}

TEST(CircleCircleIntersections, PointsInLeftThenRightOrder) {
    const double h = std::sqrt(3.0) / 2;
    struct Case {
        const char* name;
        Vec2 c1;
        double r1;
        Vec2 c2;
        double r2;
        std::vector<Vec2> points;
    };
    const std::vector<Case> cases = {
        {"two points", {0, 0}, 1, {1, 0}, 1, {{0.5, h}, {0.5, -h}}},
        {"reversed direction", {1, 0}, 1, {0, 0}, 1, {{0.5, -h}, {0.5, h}}},
        {"larger first (the smaller serves as base)", {0, 0}, 2, {2, 0}, 1, {{1.75, std::sqrt(15.0) / 4},
                                                                                {1.75, -std::sqrt(15.0) / 4}}},
        {"smaller first", {2, 0}, 1, {0, 0}, 2, {{1.75, -std::sqrt(15.0) / 4}, {1.75, std::sqrt(15.0) / 4}}},
        {"touching outside", {0, 0}, 1, {2, 0}, 1, {{1, 0}}},
        {"touching inside", {0, 0}, 2, {1, 0}, 1, {{2, 0}}},
        {"apart", {0, 0}, 1, {3, 0}, 1, {}},
        {"one inside the other", {0, 0}, 3, {0.5, 0}, 1, {}},
        {"concentric", {1, 1}, 1, {1, 1}, 1, {}},
        {"negative radius", {0, 0}, -1, {1, 0}, 1, {}},
        {"radius not finite", {0, 0}, kNaN, {1, 0}, 1, {}},
        {"huge", {0, 0}, 1e200, {1e200, 0}, 1e200, {{5e199, h * 1e200}, {5e199, -h * 1e200}}},
        {"tiny", {0, 0}, 1e-200, {1e-200, 0}, 1e-200, {{5e-201, h * 1e-200}, {5e-201, -h * 1e-200}}},
        {"tiny, touching", {0, 0}, 1e-200, {2e-200, 0}, 1e-200, {{1e-200, 0}}},
    };
    for (const Case& k : cases) {
        const auto got = circle_circle_intersections(k.c1, k.r1, k.c2, k.r2);
        ASSERT_EQ(got.size(), k.points.size()) << k.name;
        const double scale = std::max({std::abs(k.r1), std::abs(k.r2), 1e-300});
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_THAT(got[i], NearVec(k.points[i], scale * 1e-14)) << k.name << " #" << i;
        }
    }
}

Segment line(Vec2 a, Vec2 b) { return {Segment::Line{a, b}}; }
Segment arc(Vec2 centre, double radius, double start, double end, bool ccw = true) {
    return {Segment::Arc{ccw, centre, radius, start, end}};
}

TEST(SegmentIntersections, BoundedOrExtended) {
    // Lines.
    EXPECT_TRUE(segment_intersections(line({0, 0}, {1, 0}), line({2, -1}, {2, 1}), false).empty());
    EXPECT_THAT(segment_intersections(line({0, 0}, {1, 0}), line({2, -1}, {2, 1}), true),
                ElementsAre(NearVec(Vec2{2, 0}, 0)));
    EXPECT_THAT(segment_intersections(line({0, 0}, {1, 0}), line({1, 0}, {1, 1}), false),
                ElementsAre(NearVec(Vec2{1, 0}, 0)));
    EXPECT_TRUE(segment_intersections(line({0, 0}, {1, 0}), line({0, 1}, {1, 1}), true).empty());

    // A line stopping short of an arc, in both orders.
    const Segment upper = arc({0, 0}, 1, 0, kPi);
    const Segment stub = line({-3, 0.5}, {-2, 0.5});
    EXPECT_TRUE(segment_intersections(stub, upper, false).empty());
    EXPECT_THAT(segment_intersections(stub, upper, true),
                ElementsAre(NearVec(Vec2{-std::sqrt(0.75), 0.5}, 1e-15), NearVec(Vec2{std::sqrt(0.75), 0.5}, 1e-15)));
    EXPECT_EQ(segment_intersections(upper, stub, true), segment_intersections(stub, upper, true));

    // A line crossing the circle where the arc's sweep is missing.
    const Segment through = line({-2, -0.5}, {2, -0.5});
    EXPECT_TRUE(segment_intersections(through, upper, false).empty());
    EXPECT_EQ(segment_intersections(through, upper, true).size(), 2u);
    // ... and where only one crossing is on the arc; the travel direction does not matter.
    const Segment right_half = arc({0, 0}, 1, 1.5 * kPi, 0.5 * kPi, false);
    EXPECT_THAT(segment_intersections(line({-2, 0}, {2, 0}), right_half, false), ElementsAre(NearVec(Vec2{1, 0}, 0)));
    // The radius is taken as its magnitude.
    EXPECT_THAT(segment_intersections(line({-2, 0}, {2, 0}), arc({0, 0}, -1, 1.5 * kPi, 0.5 * kPi), false),
                ElementsAre(NearVec(Vec2{1, 0}, 0)));

    // Two arcs: the crossing below the axis is on neither upper arc.
    const Segment a1 = arc({0, 0}, 1, 0, kPi);
    const Segment a2 = arc({1, 0}, 1, 0, kPi);
    EXPECT_THAT(segment_intersections(a1, a2, false), ElementsAre(NearVec(Vec2{0.5, std::sqrt(0.75)}, 1e-15)));
    EXPECT_EQ(segment_intersections(a1, a2, true).size(), 2u);
    // Arcs whose sweeps miss the crossings entirely.
    const Segment a3 = arc({1, 0}, 1, 0, 0.5 * kPi);
    EXPECT_TRUE(segment_intersections(a1, a3, false).empty());
    EXPECT_EQ(segment_intersections(a1, a3, true).size(), 2u);
}

}  // namespace
}  // namespace plandrix::geom
