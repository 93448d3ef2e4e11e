#include "geom/arc.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/affine.hpp"
#include "geom/angle.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;

TEST(NormalizeAngle, IntoZeroToTwoPi) {
    struct Case {
        double in, out;
    };
    const std::vector<Case> cases = {
        {0, 0},         {1, 1},          {-kPi / 2, 1.5 * kPi}, {kTwoPi, 0},       {5 * kPi, kPi},
        {-kTwoPi, 0},   {kNaN, 0},       {kInf, 0},             {-kInf, 0},
        {-1e-20, 0},  // rounds up to 2π, which reads 0
    };
    for (const Case& c : cases) {
        const double got = normalize_angle(c.in);
        EXPECT_NEAR(got, c.out, 1e-15) << c.in;
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, kTwoPi);
    }
    EXPECT_EQ(ccw_sweep(1, 1), kTwoPi);
    EXPECT_EQ(ccw_sweep(1, 1 + 1e-10), kTwoPi);
    EXPECT_NEAR(ccw_sweep(1.5 * kPi, 0.5 * kPi), kPi, 1e-15);
}

TEST(CircularArc, ContainsAngle) {
    struct Case {
        const char* name;
        double start, end, phi;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"inside", 0, kPi / 2, 1, true},
        {"outside", 0, kPi / 2, 2, false},
        {"at the end", 0, kPi / 2, kPi / 2, true},
        {"within 1e-12 past the end", 0.5, 1, 1 + 5e-13, true},
        {"2e-12 past the end", 0.5, 1, 1 + 2e-12, false},
        {"just before the start", 1, 2, 1 - 1e-13, true},
        {"1e-11 before the start", 1, 2, 1 - 1e-11, false},
        {"through zero", 1.5 * kPi, 0.5 * kPi, 0.1, true},
        {"through zero, outside", 1.5 * kPi, 0.5 * kPi, kPi, false},
        {"full circle", 2, 2, 5, true},
        {"angle not finite counts as the start", 1, 2, kNaN, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((CircularArc{{0, 0}, 1, c.start, c.end}.contains_angle(c.phi)), c.inside) << c.name;
    }
}

TEST(ArcPoints, ChordCountFollowsTheTolerance) {
    struct Case {
        double tolerance;
        std::size_t points;
    };
    const std::vector<Case> cases = {
        {0.01, 24}, {0.1, 8}, {1, 3}, {5, 3}, {0, 2223}, {kNaN, 2223}, {-1, 2223}, {1e-12, 2223},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> pts;
        arc_points({{0, 0}, 1, 0, 0}, c.tolerance, pts);
        ASSERT_EQ(pts.size(), c.points) << c.tolerance;
        EXPECT_THAT(pts.front(), NearVec(Vec2{1, 0}, 0));
        EXPECT_THAT(pts.back(), NearVec(Vec2{1, 0}, 1e-15));
        // Every chord midpoint is within the tolerance of the circle.
        const double tol = std::fmax(c.tolerance, 1e-6);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            EXPECT_LE(1 - midpoint(pts[i], pts[i + 1]).length(), tol * (1 + 1e-9));
        }
    }
    // The count depends on tolerance / radius only; the floor is relative.
    std::vector<Vec2> big;
    arc_points({{0, 0}, 1e9, 0, 0}, 1e7, big);
    EXPECT_EQ(big.size(), 24u);
    big.clear();
    arc_points({{0, 0}, 1e9, 0, 0}, 1e-6, big);
    EXPECT_EQ(big.size(), 2223u);
}

TEST(ArcPoints, DegenerateAndPartialArcs) {
    std::vector<Vec2> pts{{9, 9}};
    arc_points({{3, 4}, 0, 1, 2}, 0.01, pts);  // appends after what is there
    EXPECT_EQ(pts, (std::vector<Vec2>{{9, 9}, {3, 4}, {3, 4}}));

    pts.clear();
    arc_points({{0, 0}, kInf, 0, 1}, 0.01, pts);
    EXPECT_EQ(pts.size(), 2u);

    pts.clear();
    arc_points({{1, 1}, 2, kPi / 2, kPi}, 0.001, pts);
    EXPECT_THAT(pts.front(), NearVec(Vec2{1, 3}, 1e-15));
    EXPECT_THAT(pts.back(), NearVec(Vec2{-1, 1}, 1e-15));
    for (const Vec2 p : pts) EXPECT_NEAR((p - Vec2{1, 1}).length(), 2, 1e-15);

    // A negative radius mirrors the points through the centre.
    pts.clear();
    arc_points({{0, 0}, -1, 0, kPi / 2}, 1, pts);
    EXPECT_THAT(pts.front(), NearVec(Vec2{-1, 0}, 0));
    EXPECT_THAT(pts.back(), NearVec(Vec2{0, -1}, 1e-15));

    // A tiny arc whose step exceeds its sweep is one chord.
    pts.clear();
    arc_points({{0, 0}, 1, 0, 0.001}, 0.1, pts);
    EXPECT_EQ(pts.size(), 2u);
}

TEST(ArcThrough3Points, PicksTheArcThroughTheMiddlePoint) {
    const auto upper = arc_through_3_points({1, 0}, {0, 1}, {-1, 0});
    ASSERT_TRUE(upper);
    EXPECT_THAT(upper->centre, NearVec(Vec2{0, 0}, 1e-15));
    EXPECT_NEAR(upper->radius, 1, 1e-15);
    EXPECT_NEAR(upper->start_angle, 0, 1e-15);
    EXPECT_NEAR(upper->end_angle, kPi, 1e-15);

    const auto lower = arc_through_3_points({1, 0}, {0, -1}, {-1, 0});
    ASSERT_TRUE(lower);
    EXPECT_NEAR(lower->start_angle, kPi, 1e-15);
    EXPECT_NEAR(lower->end_angle, 0, 1e-15);

    // Clockwise input order: the through point still lies on the result.
    const auto cw = arc_through_3_points({0, 2}, {2, 0}, {0, -2});
    ASSERT_TRUE(cw);
    EXPECT_TRUE(cw->contains_angle(0));
    EXPECT_FALSE(cw->contains_angle(kPi));
    EXPECT_NEAR(cw->start_angle, 1.5 * kPi, 1e-15);
    EXPECT_NEAR(cw->end_angle, 0.5 * kPi, 1e-15);

    EXPECT_FALSE(arc_through_3_points({0, 0}, {1, 1}, {2, 2}));
    EXPECT_FALSE(arc_through_3_points({0, 0}, {0, 0}, {2, 2}));
}

TEST(ArcThrough3Points, RebuildsAMirroredArc) {
    // Mirroring an arc's three defining points reverses their turning sense;
    // the rebuilt arc runs from the image of the end to the image of the start.
    const CircularArc original{{2, 1}, 3, 0.2, 1.9};
    const Affine2 m = mirror_about_line({0, -1}, {1, 4});
    const Vec2 s = m.apply(original.point_at_angle(original.start_angle));
    const Vec2 mid = m.apply(original.point_at_angle(1.05));
    const Vec2 e = m.apply(original.point_at_angle(original.end_angle));
    const auto image = arc_through_3_points(s, mid, e);
    ASSERT_TRUE(image);
    EXPECT_THAT(image->centre, NearVec(m.apply(original.centre), 1e-12));
    EXPECT_NEAR(image->radius, 3, 1e-12);
    EXPECT_THAT(image->point_at_angle(image->start_angle), NearVec(e, 1e-12));
    EXPECT_THAT(image->point_at_angle(image->end_angle), NearVec(s, 1e-12));
    EXPECT_NEAR(ccw_sweep(image->start_angle, image->end_angle), 1.7, 1e-12);
}

TEST(ArcCenterStartEnd, RadiusFromStartDirectionFromEnd) {
    const CircularArc a = arc_center_start_end({3, 1}, {1, 1}, {1, 10});
    EXPECT_EQ(a.centre, (Vec2{1, 1}));
    EXPECT_EQ(a.radius, 2);
    EXPECT_EQ(a.start_angle, 0);
    EXPECT_NEAR(a.end_angle, kPi / 2, 1e-15);
    const CircularArc b = arc_center_start_end({1, 0}, {1, 1}, {0, 1});
    EXPECT_NEAR(b.start_angle, 1.5 * kPi, 1e-15);
    EXPECT_NEAR(b.end_angle, kPi, 1e-15);
}

TEST(ArcBounds, EndPointsAndPassedExtremes) {
    struct Case {
        const char* name;
        CircularArc arc;
        Vec2 min, max;
    };
    const std::vector<Case> cases = {
        {"first quadrant", {{0, 0}, 1, 0, kPi / 2}, {0, 0}, {1, 1}},
        {"three quarters", {{0, 0}, 1, kPi / 2, 0}, {-1, -1}, {1, 1}},
        {"full circle", {{2, 3}, 1.5, 1, 1}, {0.5, 1.5}, {3.5, 4.5}},
        {"no extreme inside", {{0, 0}, 2, kPi / 6, kPi / 3}, {1, 1}, {std::sqrt(3.0), std::sqrt(3.0)}},
        {"across zero", {{0, 0}, 1, 1.75 * kPi, 0.25 * kPi}, {std::sqrt(0.5), -std::sqrt(0.5)}, {1, std::sqrt(0.5)}},
    };
    for (const Case& c : cases) EXPECT_THAT(arc_bounds(c.arc), NearBox(c.min, c.max, 1e-15)) << c.name;
    EXPECT_TRUE(arc_bounds({{kNaN, 0}, 1, 0, 1}).is_empty());
}

TEST(ArcClosestPoint, ProjectionInsideTheSweepElseTheNearerEnd) {
    const CircularArc quarter{{0, 0}, 2, 0, kPi / 2};
    struct Case {
        const char* name;
        Vec2 p, closest;
    };
    const std::vector<Case> cases = {
        {"outside, within the sweep", {3, 3}, {std::sqrt(2.0), std::sqrt(2.0)}},
        {"on the circle", {2 * std::cos(0.4), 2 * std::sin(0.4)}, {2 * std::cos(0.4), 2 * std::sin(0.4)}},
        {"inside, within the sweep", {0.5, 0}, {2, 0}},
        {"beyond the end", {-1, 3}, {0, 2}},
        {"beyond the start", {3, -1}, {2, 0}},
        {"at the centre", {0, 0}, {2, 0}},
        {"equidistant from both ends", {-1, -1}, {2, 0}},
    };
    for (const Case& c : cases) EXPECT_THAT(arc_closest_point(quarter, c.p), NearVec(c.closest, 1e-15)) << c.name;
}

TEST(MirrorPoint, ReflectsInTheLineThroughTwoPoints) {
    struct Case {
        Vec2 p, a, b, out;
    };
    const std::vector<Case> cases = {
        {{1, 1}, {0, 0}, {2, 0}, {1, -1}},
        {{3, 0}, {0, 0}, {1, 1}, {0, 3}},
        {{5, 2}, {1, -4}, {1, 9}, {-3, 2}},
        {{4, 7}, {2, 2}, {2, 2}, {4, 7}},          // no line
        {{4, 7}, {2, 2}, {2, 2 + 1e-10}, {4, 7}},  // too short a line
    };
    for (const Case& c : cases) EXPECT_THAT(mirror_point(c.p, c.a, c.b), NearVec(c.out, 1e-14));
}

TEST(Vec3Length, DoesNotOverflow) {
    EXPECT_EQ((Vec3{2, 3, 6}.length()), 7.0);
    EXPECT_NEAR((Vec3{1e200, 1e200, 1e200}.length()), std::sqrt(3.0) * 1e200, 1e186);
    EXPECT_NEAR((Vec3{1e-200, 0, 1e-200}.length()), std::sqrt(2.0) * 1e-200, 1e-214);
}

}  // namespace
}  // namespace plandrix::geom
