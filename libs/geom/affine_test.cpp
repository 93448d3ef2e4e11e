#include "geom/affine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;

TEST(Affine2, AppliesLinearPartAndTranslation) {
    const Affine2 t{2, 3, 5, 7, 11, 13};
    EXPECT_EQ(t.apply({1, 1}), (Vec2{18, 23}));
    EXPECT_EQ(t.apply_linear({1, 1}), (Vec2{7, 10}));
    EXPECT_EQ(Affine2::identity().apply({4, -2}), (Vec2{4, -2}));
}

TEST(RotationAbout, KeepsTheCentreAndTurnsCounterClockwise) {
    for (const double angle : {0.0, 0.3, kPi / 2, kPi, -2.0, 10.0}) {
        const Vec2 centre{3.5, -1.25};
        const Affine2 r = rotation_about(centre, angle);
        EXPECT_THAT(r.apply(centre), NearVec(centre, 1e-12)) << angle;
        // Distances from the centre are kept, the turn is by `angle`.
        const Vec2 moved = r.apply(centre + Vec2{2, 0});
        EXPECT_THAT(moved, NearVec(centre + Vec2{2 * std::cos(angle), 2 * std::sin(angle)}, 1e-12)) << angle;
    }
    EXPECT_THAT(rotation_about({0, 0}, kPi / 2).apply({1, 0}), NearVec(Vec2{0, 1}, 1e-15));
}

TEST(MirrorAboutLine, ReflectsInTheLine) {
    EXPECT_EQ(mirror_about_line({0, 0}, {0, 1}), (Affine2{-1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(mirror_about_line({0, 0}, {1e-10, 0}), Affine2::identity());
    EXPECT_EQ(mirror_about_line({2, 2}, {2, 2}), Affine2::identity());

    struct Case {
        Vec2 p1, p2, in, out;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {1, 1}, {2, 0}, {0, 2}},      // the diagonal swaps x and y
        {{1, 0}, {1, 5}, {3, 2}, {-1, 2}},     // vertical line off the origin
        {{0, 3}, {-4, 3}, {7, 1}, {7, 5}},     // horizontal line, reversed direction
        {{1, 1}, {2, 2}, {5, 5}, {5, 5}},      // points on the line stay
    };
    for (const Case& c : cases) {
        const Affine2 m = mirror_about_line(c.p1, c.p2);
        EXPECT_THAT(m.apply(c.in), NearVec(c.out, 1e-12));
        EXPECT_THAT(m.apply(m.apply(c.in)), NearVec(c.in, 1e-12));
        EXPECT_LT(m.determinant(), 0.0);
    }
}

TEST(IsSimilarity, AcceptsEqualOrthogonalColumnsOnly) {
    const double c = 2 * std::cos(0.7);
    const double s = 2 * std::sin(0.7);
    struct Case {
        const char* name;
        double a, b, cc, d;
        bool similar;
    };
    const std::vector<Case> cases = {
        {"scale 2 with rotation", c, s, -s, c, true},
        {"scale 2 with mirror", c, s, s, -c, true},
        {"uniform scale 2", 2, 0, 0, 2, true},
        {"scale 2 in x, 1 in y", 2, 0, 0, 1, false},
        {"shear", 1, 0, 1, 1, false},
        {"zero matrix", 0, 0, 0, 0, false},
        {"not a number", kNaN, 0, 0, 1, false},
        {"nearly equal columns within 1e-9", 1, 0, 0, 1 + 5e-10, true},
        {"columns differing by 1e-8", 1, 0, 0, 1 + 1e-8, false},
    };
    for (const Case& k : cases) {
        const SimilarityTest r = is_similarity(k.a, k.b, k.cc, k.d);
        EXPECT_EQ(r.similar, k.similar) << k.name;
        if (k.similar) {
            EXPECT_NEAR(r.scale, std::hypot(k.a, k.b), 1e-15) << k.name;
        }
    }
}

// Column j of the object coordinate matrix (rows are stored one after another).
Vec3 column(const OcsMatrix& m, int j) { return {m[j], m[4 + j], m[8 + j]}; }

void expect_vec3_near(Vec3 got, Vec3 want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(OcsAxes, DefaultAndDegenerateExtrusionsGiveTheIdentity) {
    const OcsMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Vec3 n : {Vec3{0, 0, 1}, Vec3{0, 0, 5}, Vec3{0, 0, 0}, Vec3{1e-10, 0, 0}, Vec3{kNaN, 0, 1}}) {
        EXPECT_EQ(ocs_axes(n), identity) << n.x << " " << n.y << " " << n.z;
    }
}

TEST(OcsAxes, ArbitraryAxisFrames) {
    // Straight down: x flips, y stays.
    const OcsMatrix down = ocs_axes({0, 0, -1});
    expect_vec3_near(column(down, 0), {-1, 0, 0}, 0);
    expect_vec3_near(column(down, 1), {0, 1, 0}, 0);
    expect_vec3_near(column(down, 2), {0, 0, -1}, 0);
    EXPECT_EQ(down[15], 1.0);
    EXPECT_EQ(down[3], 0.0);

    // Far from the z axis the x axis comes from world z × N.
    const OcsMatrix side = ocs_axes({3, 0, 0});
    expect_vec3_near(column(side, 0), {0, 1, 0}, 1e-15);
    expect_vec3_near(column(side, 1), {0, 0, 1}, 1e-15);
    expect_vec3_near(column(side, 2), {1, 0, 0}, 1e-15);

    // Just inside 1/64 of the z axis it comes from world y × N = (N.z, 0, −N.x).
    const Vec3 tilt{0.015, 0, 1};
    const Vec3 n = tilt * (1 / tilt.length());
    const OcsMatrix near_z = ocs_axes(tilt);
    expect_vec3_near(column(near_z, 0), Vec3{n.z, 0, -n.x} * (1 / std::hypot(n.z, n.x)), 1e-15);

    // Any frame is orthonormal and right-handed with N as its third axis.
    for (const Vec3 e : {Vec3{1, 1, 1}, Vec3{-0.2, 0.5, -3}, Vec3{0.01, -0.01, 1}, tilt}) {
        const OcsMatrix m = ocs_axes(e);
        const Vec3 ax = column(m, 0);
        const Vec3 ay = column(m, 1);
        const Vec3 nz = column(m, 2);
        EXPECT_NEAR(ax.length(), 1, 1e-15);
        EXPECT_NEAR(ay.length(), 1, 1e-15);
        expect_vec3_near(nz, e * (1 / e.length()), 1e-15);
        expect_vec3_near(ax.cross(ay), nz, 1e-15);
    }
}

TEST(PointsRunBounds, BoxesTheRunAndSkipsNonFinitePoints) {
    const std::vector<RunSample> samples = {
        {0.0, {0, 0}}, {0.1, {5, -1}}, {0.2, {kNaN, 100}}, {0.3, {-2, kInf}}, {0.4, {1, 3}}, {0.5, {50, 50}},
    };
    EXPECT_THAT(points_run_bounds(samples, 0, 5), NearBox(Vec2{0, -1}, Vec2{5, 3}, 0));
    EXPECT_THAT(points_run_bounds(samples, 4, 100), NearBox(Vec2{1, 3}, Vec2{50, 50}, 0));  // count cut at the end
    EXPECT_TRUE(points_run_bounds(samples, 2, 2).is_empty());
    EXPECT_TRUE(points_run_bounds(samples, 6, 3).is_empty());
    EXPECT_TRUE(points_run_bounds(samples, 99, 3).is_empty());
    EXPECT_TRUE(points_run_bounds(samples, 0, 0).is_empty());
    EXPECT_EQ(points_run_bounds({}, 0, 1), Extents::empty());
}

}  // namespace
}  // namespace plandrix::geom
