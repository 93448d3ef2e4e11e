#include "geom/ellipse.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/angle.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;

TEST(EllipsePoints, CountsFollowTheToleranceWithAFloorOfEight) {
    struct Case {
        const char* name;
        Ellipse e;
        double tolerance;
        std::size_t points;
    };
    const std::vector<Case> cases = {
        {"full, fine", {{0, 0}, {10, 0}, 0.5, 0, kTwoPi}, 0.01, 72},
        {"full, coarse", {{0, 0}, {10, 0}, 0.5, 0, kTwoPi}, 100, 9},
        {"equal ends are the full ellipse", {{0, 0}, {10, 0}, 0.5, 1, 1}, 0.01, 72},
        {"degenerate major axis", {{1, 1}, {0, 0}, 0.5, 0, kTwoPi}, 0.01, 9},
        {"major axis not finite", {{1, 1}, {kNaN, 0}, 0.5, 0, kTwoPi}, 0.01, 9},
        {"quarter arc", {{0, 0}, {10, 0}, 0.5, 0, kPi / 2}, 0.01, 19},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> pts;
        ellipse_points(c.e, c.tolerance, pts);
        ASSERT_EQ(pts.size(), c.points) << c.name;
        if (c.e.major.is_finite()) {
            EXPECT_THAT(pts.front(), NearVec(c.e.point_at(c.e.start), 1e-12)) << c.name;
            EXPECT_THAT(pts.back(), NearVec(c.e.point_at(c.e.start + ccw_sweep(c.e.start, c.e.end)), 1e-12)) << c.name;
        }
    }
}

// The transformed arc is the image of the original: the same end points and
// the same middle point, run counter-clockwise, with the longest axis as major.
void expect_image(const Ellipse& e, const Affine2& t, const char* name) {
    const Ellipse got = transform_ellipse(e, t);
    EXPECT_LE(got.ratio, 1.0) << name;
    EXPECT_THAT(got.center, NearVec(t.apply(e.center), 1e-12)) << name;
    const double sweep = ccw_sweep(e.start, e.end);
    const double got_sweep = ccw_sweep(got.start, got.end);
    const bool mirrored = t.determinant() < 0;
    const Vec2 first = t.apply(e.point_at(mirrored ? e.end : e.start));
    const Vec2 last = t.apply(e.point_at(mirrored ? e.start : e.end));
    EXPECT_THAT(got.point_at(got.start), NearVec(first, 1e-12)) << name;
    EXPECT_THAT(got.point_at(got.end), NearVec(last, 1e-12)) << name;
    EXPECT_THAT(got.point_at(got.start + got_sweep / 2), NearVec(t.apply(e.point_at(e.start + sweep / 2)), 1e-12))
        << name;
    // No point of the image lies further from the centre than the major end.
    for (int i = 0; i < 64; ++i) {
        const Vec2 q = t.apply(e.point_at(i * kTwoPi / 64)) - got.center;
        EXPECT_LE(q.length(), got.major.length() * (1 + 1e-12)) << name;
    }
}

TEST(TransformEllipse, MapsArcsOntoTheirImages) {
    const Ellipse arc{{1, 2}, {3, 1}, 0.4, 0.3, 2.0};
    const Ellipse wrapping{{0, 0}, {2, 0}, 0.5, 5.5, 1.0};
    const Affine2 shear{1, 0, 0.8, 1, 0, 0};
    struct Case {
        const char* name;
        Affine2 t;
    };
    const std::vector<Case> cases = {
        {"identity", Affine2::identity()},
        {"rotation", rotation_about({4, -1}, 1.1)},
        {"non-uniform scale", {0.5, 0, 0, 3, 1, 1}},
        {"shear", shear},
        {"mirror in the y axis", {-1, 0, 0, 1, 0, 0}},
        {"mirror in a slanted line", mirror_about_line({0, 1}, {3, 2})},
        {"mirror with shear and scale", {-2, 0.3, 0.5, 1.5, 7, -3}},
    };
    for (const Case& c : cases) {
        expect_image(arc, c.t, c.name);
        expect_image(wrapping, c.t, c.name);
    }
}

TEST(TransformEllipse, MirroredQuarterKeepsItsEndsCounterClockwise) {
    const Ellipse e{{0, 0}, {1, 0}, 0.5, 0, kPi / 2};
    const Ellipse got = transform_ellipse(e, {-1, 0, 0, 1, 0, 0});
    EXPECT_THAT(got.major, NearVec(Vec2{-1, 0}, 0));
    EXPECT_EQ(got.ratio, 0.5);
    EXPECT_NEAR(got.start, 1.5 * kPi, 1e-15);
    EXPECT_EQ(got.end, 0);
}

TEST(TransformEllipse, FullEllipsesStayFullAndCirclesStayCircles) {
    for (const Ellipse& e : {Ellipse{{0, 0}, {2, 0}, 0.5, 0, kTwoPi}, Ellipse{{0, 0}, {2, 0}, 0.5, 1, 1},
                             Ellipse{{0, 0}, {2, 0}, 0.5, 1, 1 + kTwoPi}}) {
        const Ellipse got = transform_ellipse(e, {-1, 0, 0.3, 2, 0, 0});
        EXPECT_EQ(got.start, 0);
        EXPECT_EQ(got.end, kTwoPi);
    }
    const Ellipse circle = transform_ellipse({{0, 0}, {1, 0}, 1, 0, kTwoPi}, rotation_about({0, 0}, 0.5));
    EXPECT_NEAR(circle.ratio, 1, 1e-15);
    EXPECT_NEAR(circle.major.length(), 1, 1e-15);
    // A transform that collapses everything leaves ratio 1 rather than 0 / 0.
    EXPECT_EQ(transform_ellipse({{0, 0}, {1, 0}, 0.5, 0, 1}, {0, 0, 0, 0, 0, 0}).ratio, 1);
}

TEST(EllipseBounds, ExactBoxOfFullEllipsesAndArcs) {
    const double c = std::cos(kPi / 4);
    // Half widths of an ellipse with radii a and b turned by 45°.
    const double hw = std::sqrt((9.0 + 1.0) / 2.0);
    struct Case {
        const char* name;
        Ellipse e;
        Vec2 min, max;
    };
    const std::vector<Case> cases = {
        {"axis aligned", {{1, 1}, {2, 0}, 0.5, 0, kTwoPi}, {-1, 0}, {3, 2}},
        {"turned 45°", {{0, 0}, {3 * c, 3 * c}, 1.0 / 3.0, 0, kTwoPi}, {-hw, -hw}, {hw, hw}},
        {"first quarter", {{0, 0}, {2, 0}, 0.5, 0, kPi / 2}, {0, 0}, {2, 1}},
        {"through parameter zero", {{0, 0}, {2, 0}, 0.5, 1.5 * kPi, 0.5 * kPi}, {0, -1}, {2, 1}},
        {"no extreme inside", {{0, 0}, {2, 0}, 0.5, 0.2, 0.4}, {2 * std::cos(0.4), std::sin(0.2)},
         {2 * std::cos(0.2), std::sin(0.4)}},
        {"major along y", {{0, 0}, {0, 2}, 0.5, 0, kTwoPi}, {-1, -2}, {1, 2}},
    };
    for (const Case& k : cases) EXPECT_THAT(ellipse_bounds(k.e), NearBox(k.min, k.max, 1e-14)) << k.name;
    EXPECT_TRUE(ellipse_bounds({{kInf, 0}, {2, 0}, 0.5, 0, kTwoPi}).is_empty());
}

TEST(EllipseClosestPoint, NearestPointOfTheOutline) {
    const Ellipse e{{0, 0}, {2, 0}, 0.5, 0, kTwoPi};
    EXPECT_THAT(ellipse_closest_point(e, {5, 0}), NearVec(Vec2{2, 0}, 1e-12));
    // Off the axes the answer is a point of a chord: as near as the outline
    // to within the chord tolerance, and close to it.
    const Vec2 above = ellipse_closest_point(e, {0, 4});
    EXPECT_NEAR((above - Vec2{0, 4}).length(), 3, 0.002);
    EXPECT_THAT(above, NearVec(Vec2{0, 1}, 0.05));
    const Vec2 on = e.point_at(0.7);
    EXPECT_LE((ellipse_closest_point(e, on) - on).length(), 0.002);
    // Only the arc takes part: a point beyond its end snaps to that end.
    const Ellipse arc{{0, 0}, {2, 0}, 0.5, 0, kPi / 2};
    EXPECT_THAT(ellipse_closest_point(arc, {-3, -0.1}), NearVec(Vec2{0, 1}, 1e-12));
}

TEST(EllipseAngleOfPoint, InvertsPointAt) {
    const std::vector<Ellipse> ellipses = {
        {{0, 0}, {2, 0}, 0.5, 0, 0},
        {{3, -4}, {-1, 2.5}, 0.2, 0, 0},
        {{0, 0}, {1e-9, 0}, 1, 0, 0},
    };
    for (const Ellipse& e : ellipses) {
        for (const double t : {0.0, 0.5, 2.0, kPi, 4.5, 6.2, -1.0, 9.0}) {
            EXPECT_NEAR(ellipse_angle_of_point(e, e.point_at(t)), normalize_angle(t), 1e-9) << t;
        }
    }
    EXPECT_EQ(ellipse_angle_of_point({{0, 0}, {1e-10, 0}, 1, 0, 0}, {1, 1}), 0);
    EXPECT_EQ(ellipse_angle_of_point({{0, 0}, {kNaN, 0}, 1, 0, 0}, {1, 1}), 0);
    // A flat ellipse still gives a parameter in range.
    const double t = ellipse_angle_of_point({{0, 0}, {1, 0}, 0, 0, 0}, {0.5, 1});
    EXPECT_GE(t, 0);
    EXPECT_LT(t, kTwoPi);
}

TEST(EllipseArcLength, IntegratesTheSpeed) {
    // A circle of radius 3, whole and a quarter.
    EXPECT_NEAR(ellipse_arc_length({{0, 0}, {3, 0}, 1, 0, kTwoPi}), 6 * kPi, 6 * kPi * 1e-10);
    EXPECT_NEAR(ellipse_arc_length({{0, 0}, {0, 3}, 1, 0, 0}), 6 * kPi, 6 * kPi * 1e-10);
    EXPECT_NEAR(ellipse_arc_length({{0, 0}, {3, 0}, 1, 1, 1 + kPi / 2}), 1.5 * kPi, 1e-10);
    // Radii 2 and 1: 8·E(m = 3/4), the complete elliptic integral.
    EXPECT_NEAR(ellipse_arc_length({{5, 5}, {2, 0}, 0.5, 0, kTwoPi}), 9.688448220547675, 1e-9);
    // A quarter from the end of the major axis is a quarter of that.
    EXPECT_NEAR(ellipse_arc_length({{5, 5}, {2, 0}, 0.5, 0, kPi / 2}), 9.688448220547675 / 4, 1e-9);
    EXPECT_EQ(ellipse_arc_length({{0, 0}, {3, 0}, 1, kNaN, 1}), 0);
    EXPECT_EQ(ellipse_arc_length({{0, 0}, {kInf, 0}, 1, 0, 1}), 0);
}

TEST(EllipseParamAtLength, WalksForwardAndBackward) {
    const Ellipse circle{{0, 0}, {2, 0}, 1, 0, kTwoPi};
    struct Case {
        const char* name;
        double t0, length, expected;
    };
    const std::vector<Case> cases = {
        {"zero length", 1.0, 0.0, 1.0},
        {"forward a quarter", 0.5, kPi, 0.5 + kPi / 2},
        {"backward a quarter", 0.5, -kPi, 0.5 - kPi / 2},
        {"not normalised", 6.0, 2 * kPi, 6.0 + kPi},
    };
    for (const Case& c : cases) {
        const auto t = ellipse_param_at_length(circle, c.t0, c.length);
        ASSERT_TRUE(t) << c.name;
        EXPECT_NEAR(*t, c.expected, 1e-10) << c.name;
    }
    EXPECT_NEAR(*ellipse_param_at_length(circle, 1.0, 0.0), 1.0, kTwoPi / std::pow(2.0, 81));

    // On a true ellipse the walked length matches the measured arc.
    const Ellipse e{{1, 1}, {2, 1}, 0.3, 0, 0};
    const auto t = ellipse_param_at_length(e, 0.4, 3.0);
    ASSERT_TRUE(t);
    EXPECT_NEAR(ellipse_arc_length({e.center, e.major, e.ratio, 0.4, *t}), 3.0, 1e-9);
    const auto back = ellipse_param_at_length(e, *t, -3.0);
    ASSERT_TRUE(back);
    EXPECT_NEAR(*back, 0.4, 1e-12);

    const double perimeter = 4 * kPi;
    for (const double length : {perimeter, perimeter * 1.5, -perimeter, kNaN, kInf}) {
        EXPECT_FALSE(ellipse_param_at_length(circle, 0, length)) << length;
    }
    EXPECT_FALSE(ellipse_param_at_length(circle, kNaN, 1));
    EXPECT_FALSE(ellipse_param_at_length({{0, 0}, {0, 0}, 1, 0, 0}, 0, 0));
}

}  // namespace
}  // namespace plandrix::geom
