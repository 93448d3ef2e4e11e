#include "geom/nurbs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geom/affine.hpp"
#include "geom/plane_testing.hpp"
#include "geom/spline.hpp"

namespace plandrix::geom {
namespace {

using testing_support::NearBox;
using testing_support::NearVec;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kHalfRoot2 = std::sqrt(0.5);

Spline make(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control, std::vector<double> weights = {}) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    s.control = std::move(control);
    s.weights = std::move(weights);
    return s;
}

// The unit quarter circle from (1, 0) to (0, 1) as a rational quadratic.
Spline quarter_circle() {
    return make(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, kHalfRoot2, 1});
}

// A clamped cubic with two interior knots.
Spline wavy_cubic() {
    return make(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {3, -2}, {5, 4}, {6, -1}, {8, 1}});
}

// The Bézier curve of degree n with control points (i, i²): by the Bernstein
// identities its point at t is (n·t, n·t(1 − t) + n²·t²).
Spline bernstein_parabola(std::size_t n) {
    Spline s;
    s.degree = n;
    s.knots.assign(n + 1, 0.0);
    s.knots.insert(s.knots.end(), n + 1, 1.0);
    for (std::size_t i = 0; i <= n; ++i) s.control.push_back({double(i), double(i * i)});
    return s;
}

Vec2 at(const Spline& s, double t) {
    const auto [t0, t1] = nurbs::domain(s);
    return nurbs::point_at(s, t, t0, t1);
}

// ---- Validity and evaluation ----

TEST(NurbsIsValid, ChecksDegreeCountsAndKnotOrder) {
    const std::vector<Vec2> four{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    struct Case {
        const char* what;
        Spline s;
        bool valid;
    };
    const Case cases[] = {
        {"clamped cubic", make(3, {0, 0, 0, 0, 1, 1, 1, 1}, four), true},
        {"unclamped linear", make(1, {0, 1, 2, 3, 4, 5}, four), true},
        {"degree 0", make(0, {0, 1, 2, 3, 4}, four), false},
        {"degree not below control count", make(4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, four), false},
        {"knot count one short", make(3, {0, 0, 0, 0, 1, 1, 1}, four), false},
        {"decreasing knots", make(1, {0, 0, 2, 1, 3, 3}, four), false},
        {"NaN knot", make(1, {0, 0, kNaN, 1, 3, 3}, four), false},
        {"NaN first knot", make(1, {kNaN, 0, 1, 2, 3, 3}, four), false},
        {"no control points", make(1, {0, 1}, {}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(nurbs::is_valid(c.s), c.valid) << c.what;

    Spline high = bernstein_parabola(64);
    EXPECT_TRUE(nurbs::is_valid(high));
    high = bernstein_parabola(65);
    EXPECT_FALSE(nurbs::is_valid(high));
}

TEST(NurbsPointAt, MatchesHandComputedPoints) {
    // Degree 1 through (0,0), (2,0), (2,2) with the corner at t = 0.5.
    const Spline poly = make(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {2, 0}, {2, 2}});
    EXPECT_THAT(at(poly, 0.25), NearVec(Vec2{1, 0}, 1e-15));
    EXPECT_THAT(at(poly, 0.5), NearVec(Vec2{2, 0}, 1e-15));
    EXPECT_THAT(at(poly, 0.75), NearVec(Vec2{2, 1}, 1e-15));
    EXPECT_THAT(nurbs::derivative(poly, 0.25), NearVec(Vec2{4, 0}, 1e-14));
    EXPECT_THAT(nurbs::derivative(poly, 0.75), NearVec(Vec2{0, 4}, 1e-14));

    // Quadratic Bézier: C(t) = (2t, 4t(1 − t)), C'(t) = (2, 4 − 8t).
    const Spline bez = make(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}});
    for (const double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        EXPECT_THAT(at(bez, t), NearVec(Vec2{2 * t, 4 * t * (1 - t)}, 1e-15)) << t;
        EXPECT_THAT(nurbs::derivative(bez, t), NearVec(Vec2{2, 4 - 8 * t}, 1e-14)) << t;
    }

    // A quadratic passes through the midpoint of its middle leg at a simple
    // interior knot.
    const Spline q = make(2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0}, {2, 4}, {6, 4}, {8, 0}});
    EXPECT_THAT(at(q, 1.0), NearVec(Vec2{4, 4}, 1e-15));
}

TEST(NurbsPointAt, RationalQuarterCircleLiesOnTheCircle) {
    const Spline arc = quarter_circle();
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        const Vec2 p = at(arc, t);
        EXPECT_NEAR(p.length(), 1.0, 1e-15) << t;
        // The derivative is perpendicular to the radius.
        EXPECT_NEAR(nurbs::derivative(arc, t).dot(p), 0.0, 1e-14) << t;
        const Vec2 tangent = nurbs::unit_tangent(arc, t);
        EXPECT_THAT(tangent, NearVec(Vec2{-p.y, p.x}, 1e-14)) << t;
    }
    EXPECT_THAT(at(arc, 0.5), NearVec(Vec2{kHalfRoot2, kHalfRoot2}, 1e-15));
    // C'(0) = p·(w1/w0)·(P1 − P0).
    EXPECT_THAT(nurbs::derivative(arc, 0.0), NearVec(Vec2{0, 2 * kHalfRoot2}, 1e-14));
}

TEST(NurbsPointAt, ClampsParametersAndNeverWraps) {
    Spline s = wavy_cubic();
    const Vec2 first = s.control.front();
    const Vec2 last = s.control.back();
    for (const bool closed : {false, true}) {
        s.closed = closed;
        EXPECT_EQ(at(s, 3.0), last);
        EXPECT_EQ(at(s, 0.0), first);
        EXPECT_EQ(at(s, 7.5), last);
        EXPECT_EQ(at(s, -2.0), first);
        EXPECT_EQ(at(s, kInf), last);
        EXPECT_EQ(nurbs::derivative(s, 9.0), nurbs::derivative(s, 3.0));
        EXPECT_EQ(nurbs::derivative(s, -9.0), nurbs::derivative(s, 0.0));
    }
    // The end derivative of a clamped cubic is 3·(Pn−1 − Pn−2) / (last knot span).
    EXPECT_THAT(nurbs::derivative(s, 3.0), NearVec((last - s.control[4]) * 3.0, 1e-12));
}

TEST(NurbsPointAt, NonFiniteParameter) {
    const Spline s = wavy_cubic();
    EXPECT_FALSE(at(s, kNaN).is_finite());
    EXPECT_EQ(nurbs::derivative(s, kNaN), nurbs::derivative(s, 0.0));
    EXPECT_EQ(nurbs::derivative(s, -kInf), nurbs::derivative(s, 0.0));
    EXPECT_EQ(nurbs::derivative(s, kInf), nurbs::derivative(s, 0.0));
}

TEST(NurbsPointAt, MissingWeightsReadAsOne) {
    Spline shorter = wavy_cubic();
    shorter.weights = {2.0, 0.5};
    Spline full = shorter;
    full.weights.resize(full.control.size(), 1.0);
    for (const double t : {0.0, 0.4, 1.3, 2.2, 3.0}) {
        EXPECT_EQ(at(shorter, t), at(full, t)) << t;
        EXPECT_EQ(nurbs::derivative(shorter, t), nurbs::derivative(full, t)) << t;
    }
    EXPECT_NE(at(shorter, 0.4), at(wavy_cubic(), 0.4));
}

TEST(NurbsPointAt, VanishingWeightSumGivesTheUndividedSum) {
    // At t = 0.5 the weights 1 and −1 cancel.
    const Spline s = make(1, {0, 0, 1, 1}, {{1, 0}, {3, 0}}, {1, -1});
    EXPECT_THAT(at(s, 0.5), NearVec(Vec2{-1, 0}, 1e-15));
    EXPECT_EQ(nurbs::derivative(s, 0.5), (Vec2{0, 0}));
}

TEST(NurbsBasis, FixedAndAllocatedFormsAgreeAndSumToOne) {
    for (std::size_t p = 1; p <= 10; ++p) {
        const Spline s = bernstein_parabola(p);
        for (const double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            const std::size_t span = nurbs::find_span(t, p, p + 1, s.knots);
            std::array<double, 11> n{}, nm1{}, left{}, right{};
            ASSERT_TRUE(nurbs::basis_functions_fixed(span, t, p, s.knots, n, nm1, left, right));
            const std::vector<double> alloc = spline::basis_functions(span, t, p, s.knots);
            ASSERT_EQ(alloc.size(), p + 1);
            double sum = 0.0;
            for (std::size_t i = 0; i <= p; ++i) {
                EXPECT_EQ(n[i], alloc[i]) << p << " " << t;
                sum += alloc[i];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
            // The row before the last is the basis of one degree less.
            const std::vector<double> lower = spline::basis_functions(span, t, p - 1, s.knots);
            for (std::size_t i = 0; i < p; ++i) EXPECT_EQ(nm1[i], lower[i]) << p << " " << t;
        }
    }
}

TEST(NurbsBasis, FixedFormRefusesShortArrays) {
    const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
    std::array<double, 4> ok{};
    std::array<double, 3> short3{};
    EXPECT_TRUE(nurbs::basis_functions_fixed(3, 0.5, 3, knots, ok, short3, ok, ok));
    EXPECT_FALSE(nurbs::basis_functions_fixed(3, 0.5, 3, knots, short3, short3, ok, ok));
    EXPECT_FALSE(nurbs::basis_functions_fixed(3, 0.5, 3, knots, ok, std::span<double>(short3).first(2), ok, ok));
    EXPECT_FALSE(nurbs::basis_functions_fixed(3, 0.5, 3, knots, ok, short3, short3, ok));
    EXPECT_FALSE(nurbs::basis_functions_fixed(3, 0.5, 3, knots, ok, short3, ok, short3));
}

TEST(NurbsPointAt, HighDegreesEvaluateLikeLowOnes) {
    // Degrees on both sides of the stack-array limit.
    for (const std::size_t n : {std::size_t{3}, std::size_t{10}, std::size_t{11}, std::size_t{20}}) {
        const Spline s = bernstein_parabola(n);
        const double nd = double(n);
        for (const double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            EXPECT_THAT(at(s, t), NearVec(Vec2{nd * t, nd * t * (1 - t) + nd * nd * t * t}, 1e-10)) << n << " " << t;
            EXPECT_THAT(nurbs::derivative(s, t), NearVec(Vec2{nd, nd * (1 - 2 * t) + 2 * nd * nd * t}, 1e-9))
                << n << " " << t;
        }
    }
}

TEST(NurbsFindSpan, PicksTheSpanHoldingTheParameter) {
    const std::vector<double> knots{0, 0, 0, 1, 2, 2, 3, 3, 3};  // p = 2, n = 6
    struct Case {
        double t;
        std::size_t span;
    };
    for (const Case c : {Case{0.0, 2}, {0.5, 2}, {1.0, 3}, {1.99, 3}, {2.0, 5}, {2.5, 5}, {3.0, 5}, {9.0, 5}})
        EXPECT_EQ(nurbs::find_span(c.t, 2, 6, knots), c.span) << c.t;
    // Broken input still ends.
    EXPECT_EQ(nurbs::find_span(0.5, 2, 0, knots), 0u);
    (void)nurbs::find_span(kNaN, 2, 6, knots);
    (void)nurbs::find_span(-5.0, 2, 6, std::vector<double>{});
}

TEST(NurbsPointAt, DegenerateSplinesAnswerWithoutFaults) {
    const Spline empty = make(3, {}, {});
    EXPECT_EQ(nurbs::point_at(empty, 0.5, 0, 1), (Vec2{0, 0}));
    EXPECT_EQ(nurbs::derivative(empty, 0.5), (Vec2{0, 0}));
    EXPECT_EQ(nurbs::unit_tangent(empty, 0.5), (Vec2{0, 0}));

    // A degree no spline may have is not evaluated.
    const Spline absurd = make(std::size_t{1} << 60, {0, 1}, {{1, 1}, {2, 2}});
    EXPECT_EQ(nurbs::point_at(absurd, 0.5, 0, 1), (Vec2{0, 0}));
    EXPECT_EQ(nurbs::derivative(absurd, 0.5), (Vec2{0, 0}));
    EXPECT_EQ(nurbs::unit_tangent(absurd, 0.5), (Vec2{0, 0}));

    // Missing knots read as defaults; whatever the arithmetic gives is fine,
    // as long as it stays in bounds.
    const Spline few_knots = make(3, {0.0}, {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 4}});
    (void)nurbs::point_at(few_knots, 0.5, 0, 1);
    (void)nurbs::derivative(few_knots, 0.5);
    EXPECT_EQ(nurbs::unit_tangent(few_knots, 0.5), (Vec2{0, 0}));
    const Spline degree_too_high = make(12, {0, 0, 1, 1}, {{0, 0}, {1, 1}});
    (void)nurbs::point_at(degree_too_high, 0.5, 0, 1);
    (void)nurbs::derivative(degree_too_high, 0.5);
    // A reversed clamp interval does not fault either.
    (void)nurbs::point_at(wavy_cubic(), 1.0, 3.0, 0.0);
}

TEST(NurbsUnitTangent, FallsBackToPointsWhereTheDerivativeVanishes) {
    // P2 = P3: the derivative at the end is zero; near the end the curve
    // leaves the end along (1, −1) (the second derivative is 6·(−1, 1)·scale).
    const double k = 1e4;
    const Spline s = make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {k, k}, {2 * k, 0}, {2 * k, 0}});
    EXPECT_EQ(nurbs::derivative(s, 1.0), (Vec2{0, 0}));
    EXPECT_THAT(nurbs::unit_tangent(s, 1.0), NearVec(Vec2{kHalfRoot2, -kHalfRoot2}, 1e-4));
    // Everywhere else the derivative gives it directly.
    const Vec2 d = nurbs::derivative(s, 0.3);
    EXPECT_THAT(nurbs::unit_tangent(s, 0.3), NearVec(d * (1.0 / d.length()), 1e-15));
    // A curve collapsed to a point has no direction.
    const Spline dot = make(1, {0, 0, 1, 1}, {{2, 2}, {2, 2}});
    EXPECT_EQ(nurbs::unit_tangent(dot, 0.5), (Vec2{0, 0}));
}

TEST(NurbsUniformKnots, BuildsClampedUniformVectors) {
    struct Case {
        std::size_t points;
        std::size_t degree;
        std::size_t expect_degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {5, 3, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
        {5, 0, 1, {0, 0, 0.25, 0.5, 0.75, 1, 1}},
        {3, 7, 2, {0, 0, 0, 1, 1, 1}},
        {2, 3, 1, {0, 0, 1, 1}},
        {1, 3, 1, {0, 0, 1, 1}},
        {0, 2, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> pts(c.points);
        for (std::size_t i = 0; i < c.points; ++i) pts[i] = {double(i), double(i % 2)};
        const Spline s = nurbs::uniform_knots(pts, c.degree);
        EXPECT_EQ(s.degree, c.expect_degree) << c.points << " " << c.degree;
        EXPECT_EQ(s.knots, c.knots) << c.points << " " << c.degree;
        EXPECT_EQ(s.control, pts);
        EXPECT_TRUE(s.weights.empty());
        EXPECT_EQ(nurbs::is_valid(s), c.points >= 2);
    }
}

TEST(NurbsTransform, MapsPointsAndRenormalisesTangents) {
    Spline s = wavy_cubic();
    s.weights = {1, 2, 1, 1, 3, 1};
    s.fit = {{0, 0}, {8, 1}};
    s.fit_opts.start_tangent = Vec2{1, 0};
    s.fit_opts.end_tangent = Vec2{0, 1};
    s.fit_opts.tolerance = 0.25;
    s.closed = true;

    // Mirror in the y axis, scaled by 2, moved by (5, 6).
    const Affine2 map{-2, 0, 0, 2, 5, 6};
    Spline mapped = s;
    nurbs::transform(mapped, map);
    for (std::size_t i = 0; i < s.control.size(); ++i) EXPECT_EQ(mapped.control[i], map.apply(s.control[i]));
    EXPECT_EQ(mapped.fit, (std::vector<Vec2>{{5, 6}, {-11, 8}}));
    EXPECT_EQ(mapped.fit_opts.start_tangent, (Vec2{-1, 0}));
    EXPECT_EQ(mapped.fit_opts.end_tangent, (Vec2{0, 1}));
    EXPECT_EQ(mapped.knots, s.knots);
    EXPECT_EQ(mapped.weights, s.weights);
    EXPECT_EQ(mapped.degree, s.degree);
    EXPECT_TRUE(mapped.closed);
    EXPECT_EQ(mapped.fit_opts.tolerance, 0.25);
    // The curve maps with its control points.
    EXPECT_THAT(at(mapped, 1.7), NearVec(map.apply(at(s, 1.7)), 1e-12));

    // A projection onto the x axis collapses the end tangent (0, 1).
    Spline flat = s;
    nurbs::transform(flat, Affine2{3, 0, 0, 0, 0, 0});
    EXPECT_EQ(flat.fit_opts.start_tangent, (Vec2{1, 0}));
    EXPECT_FALSE(flat.fit_opts.end_tangent.has_value());
}

TEST(NurbsHomogeneousPoint, DividesByTheWeightUnlessItVanishes) {
    EXPECT_EQ((nurbs::HomogeneousPoint{3, -6, 1.5}.to_point()), (Vec2{2, -4}));
    EXPECT_EQ((nurbs::HomogeneousPoint{3, -6, -3}.to_point()), (Vec2{-1, 2}));
    EXPECT_EQ((nurbs::HomogeneousPoint{3, -6, 1e-301}.to_point()), (Vec2{3, -6}));
}

// ---- Sampling and bounds ----

TEST(NurbsTessellate, SampleCountsFollowLengthToleranceAndDegree) {
    const Spline line = make(1, {0, 0, 1, 1}, {{0, 0}, {1, 0}});
    const auto pts = nurbs::tessellate(line, 0.01);
    ASSERT_EQ(pts.size(), 21u);  // sqrt(1 / 0.01) = 10, doubled
    EXPECT_EQ(pts.front(), (Vec2{0, 0}));
    EXPECT_EQ(pts.back(), (Vec2{1, 0}));
    EXPECT_THAT(pts[7], NearVec(Vec2{0.35, 0}, 1e-15));

    const Spline tiny = make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1e-9, 1e-9}, {2e-9, 0}, {3e-9, 1e-9}});
    EXPECT_EQ(nurbs::tessellate(tiny, 1.0).size(), 25u);
    const Spline huge = make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1e9, 1e9}, {2e9, 0}, {3e9, 1e9}});
    EXPECT_EQ(nurbs::tessellate(huge, 1e-3).size(), 4001u);

    // Zero, negative and NaN tolerances all read as 1e-9.
    const Spline mid = make(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1e-6, 1e-6}, {2e-6, 0}});
    const std::size_t at_floor = nurbs::tessellate(mid, 1e-9).size();
    EXPECT_GT(at_floor, 17u);
    for (const double tol : {0.0, -1.0, kNaN}) EXPECT_EQ(nurbs::tessellate(mid, tol).size(), at_floor) << tol;

    // The samples lie on the curve at equal parameter steps.
    const Spline s = wavy_cubic();
    const auto wavy = nurbs::tessellate(s, 0.05);
    const double m = double(wavy.size() - 1);
    for (std::size_t i = 0; i < wavy.size(); i += 7) EXPECT_EQ(wavy[i], at(s, 3.0 * double(i) / m)) << i;
    EXPECT_EQ(wavy.back(), s.control.back());
}

TEST(NurbsTessellate, InvalidSplinesYieldTheirControlPoints) {
    const Spline wrong_knots = make(2, {0, 0, 1, 1}, {{1, 2}, {3, 4}, {5, 0}});
    EXPECT_EQ(nurbs::tessellate(wrong_knots, 0.1), wrong_knots.control);
    EXPECT_EQ(nurbs::tessellate_adaptive(wrong_knots, 0.1), wrong_knots.control);
    EXPECT_TRUE(nurbs::tessellate(Spline{}, 0.1).empty());
    EXPECT_TRUE(nurbs::tessellate_adaptive(Spline{}, 0.1).empty());
}

TEST(NurbsTessellate, NonFinitePolygonDoesNotFault) {
    const Spline s = make(1, {0, 0, 1, 1}, {{0, 0}, {kNaN, 0}});
    const auto pts = nurbs::tessellate(s, 0.1);
    EXPECT_FALSE(pts.empty());
    (void)nurbs::tessellate_adaptive(s, 0.1);
}

TEST(NurbsTessellateAdaptive, SpendsTheBudgetWhereTheCurveBends) {
    // Collinear control points: one sample a span and the end point.
    const Spline straight =
        make(3, {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {8, 8}});
    const auto flat = nurbs::tessellate_adaptive(straight, 0.01);
    ASSERT_EQ(flat.size(), 4u);  // spans [0,1], [1,2], [2,3]; [2,2] is skipped
    EXPECT_EQ(flat[1], at(straight, 1.0));
    EXPECT_EQ(flat[2], at(straight, 2.0));
    EXPECT_EQ(flat.back(), (Vec2{8, 8}));

    // The first span is straight, the second turns.
    const Spline bend = make(2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0}, {1, 0}, {2, 0}, {2, 5}});
    const auto pts = nurbs::tessellate_adaptive(bend, 0.001);
    const std::size_t budget = nurbs::tessellate(bend, 0.001).size() - 1;
    EXPECT_EQ(pts.size(), budget + 2 + 1);
    std::size_t in_first = 0;
    for (const Vec2& p : pts)
        if (p.x < at(bend, 1.0).x) ++in_first;
    EXPECT_EQ(in_first, 1u);  // the straight span gets its start only
    EXPECT_EQ(pts.back(), (Vec2{2, 5}));

    // Only degenerate spans: the uniform tessellation.
    const Spline stuck = make(1, {0, 0, 0, 0}, {{0, 0}, {1, 1}});
    EXPECT_EQ(nurbs::tessellate_adaptive(stuck, 0.1), nurbs::tessellate(stuck, 0.1));
}

TEST(NurbsSpanFlatness, MeasuresDistanceFromTheChordTimesItsLength) {
    const Spline s = make(2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0}, {1, 1}, {2, 0}, {2, 3}});
    // Window (0,0), (1,1), (2,0): chord (2, 0), distance 1.
    EXPECT_DOUBLE_EQ(nurbs::span_flatness(s, 0), 2.0);
    // Window (1,1), (2,0), (2,3): farthest (2,3), chord (1,2); |(1,−1)×(1,2)| = 3.
    EXPECT_DOUBLE_EQ(nurbs::span_flatness(s, 1), 3.0);
    EXPECT_EQ(nurbs::span_flatness(s, 2), 0.0);  // past the last span
    EXPECT_EQ(nurbs::span_flatness(s, std::numeric_limits<std::size_t>::max()), 0.0);

    Spline weighted = s;
    weighted.weights = {1, 0, 1, 1};
    // A weight that is not positive: the squared polygon length of the window.
    EXPECT_DOUBLE_EQ(nurbs::span_flatness(weighted, 0), 8.0);
    EXPECT_DOUBLE_EQ(nurbs::span_flatness(weighted, 1), std::pow(std::sqrt(2.0) + 3.0, 2));
    weighted.weights = {1, kNaN};  // too short to reach the window: ignored
    EXPECT_DOUBLE_EQ(nurbs::span_flatness(weighted, 1), 3.0);
}

TEST(NurbsBounds, ControlBoxWhereItIsExact) {
    const Spline poly = make(1, {0, 0, 1, 2, 2}, {{0, 0}, {4, 5}, {-1, 2}});
    EXPECT_EQ(nurbs::bounds(poly), (Extents{{-1, 0}, {4, 5}}));

    // Invalid, or a control point that is not finite: the box of the finite ones.
    const Spline invalid = make(2, {0, 1}, {{0, 0}, {4, 5}, {-1, 2}});
    EXPECT_EQ(nurbs::bounds(invalid), (Extents{{-1, 0}, {4, 5}}));
    const Spline infinite = make(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {kInf, 5}, {-1, 2}});
    EXPECT_EQ(nurbs::bounds(infinite), (Extents{{-1, 0}, {0, 2}}));
    Spline nan_weight = make(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}, {1, kNaN, 1});
    EXPECT_EQ(nurbs::bounds(nan_weight), (Extents{{0, 0}, {2, 2}}));

    // All knots equal: no span to sample.
    const Spline point = make(2, {1, 1, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}, {1, -1, 1});
    EXPECT_EQ(nurbs::bounds(point), (Extents{{0, 0}, {2, 2}}));
    EXPECT_TRUE(nurbs::bounds(Spline{}).is_empty());
}

TEST(NurbsBounds, SamplesCurvedSplines) {
    // The quadratic Bézier (0,0), (1,2), (2,0) rises only to y = 1.
    const Spline bez = make(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}});
    EXPECT_THAT(nurbs::bounds(bez), NearBox(Vec2{0, 0}, Vec2{2, 1}, 1e-6));
    EXPECT_THAT(nurbs::bounds(quarter_circle()), NearBox(Vec2{0, 0}, Vec2{1, 1}, 1e-9));

    // A zero weight is sampled even at degree 1: the curve jumps from P0 to P2.
    const Spline jump = make(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {10, 10}, {20, 0}}, {1, 0, 1});
    EXPECT_THAT(nurbs::bounds(jump), NearBox(Vec2{0, 0}, Vec2{20, 0}, 1e-12));
}

TEST(NurbsBounds, ManySpans) {
    // A zigzag of 2001 spans, as a quadratic.
    std::vector<Vec2> zigzag;
    std::vector<double> knots{0};
    for (int i = 0; i <= 2001; ++i) {
        zigzag.push_back({double(i), i % 2 ? 1.0 : 0.0});
        knots.push_back(double(i));
    }
    knots.push_back(2001);
    // Positive weights: the control box, even beyond degree 1.
    Spline quad = make(2, knots, zigzag);
    quad.knots.insert(quad.knots.begin(), 0.0);
    quad.knots.push_back(2001);
    quad.control.push_back({2002, 0});
    ASSERT_TRUE(nurbs::is_valid(quad));
    EXPECT_EQ(nurbs::bounds(quad), (Extents{{0, 0}, {2002, 1}}));

    // A negative weight: 4001 uniform samples over the domain.
    quad.weights.assign(quad.control.size(), 1.0);
    quad.weights[1000] = -1.0;
    const Extents box = nurbs::bounds(quad);
    EXPECT_EQ(box, nurbs::sampled_bounds(quad, 0.0, 2001.0, 4000));
    EXPECT_NE(box, (Extents{{0, 0}, {2002, 1}}));
}

TEST(NurbsSampledBounds, SkipsPointsThatAreNotFinite) {
    // From t = 0.5 on the infinite control point makes every point NaN.
    const Spline s = make(1, {0, 0, 0.5, 1, 1}, {{0, 0}, {1, 1}, {kInf, 0}});
    EXPECT_EQ(nurbs::sampled_bounds(s, 0.0, 1.0, 4), (Extents{{0, 0}, {0.5, 0.5}}));
    const Spline nan = make(1, {0, 0, 1, 1}, {{kNaN, 0}, {kNaN, 1}});
    EXPECT_TRUE(nurbs::sampled_bounds(nan, 0.0, 1.0, 4).is_empty());
    EXPECT_EQ(nurbs::sampled_bounds(quarter_circle(), 0.0, 1.0, 0), (Extents{{1, 0}, {1, 0}}));
}

// ---- Arc length ----

TEST(NurbsGauss, FivePointRuleIsExactForLowPolynomials) {
    auto quartic = [](double t) { return Vec2{t * t * t * t, 0.0}; };
    EXPECT_NEAR(nurbs::gauss5(quartic, 0.0, 1.0), 0.2, 1e-15);
    // |f| is integrated, not f.
    auto negative = [](double) { return Vec2{0.0, -3.0}; };
    EXPECT_NEAR(nurbs::gauss5(negative, 1.0, 3.0), 6.0, 1e-14);
    auto growth = [](double t) { return Vec2{0.0, std::exp(t)}; };
    const double rough = nurbs::gauss5(growth, 0.0, 6.0);
    EXPECT_GT(std::fabs(rough - std::expm1(6.0)), 1e-6);
    EXPECT_NEAR(nurbs::adaptive_gauss(growth, 0.0, 6.0, rough, 10), std::expm1(6.0), 1e-10 * std::expm1(6.0));
}

TEST(NurbsQuarterSpans, SplitsBetweenInteriorKnotsAndMergesRepeats) {
    const std::vector<double> knots{0, 0, 0, 1, 1, 2, 2, 2};
    const auto whole = nurbs::quarter_spans(knots, 0.0, 2.0);
    ASSERT_EQ(whole.size(), 8u);
    EXPECT_EQ(whole[0], (std::pair<double, double>{0.0, 0.25}));
    EXPECT_EQ(whole[3], (std::pair<double, double>{0.75, 1.0}));
    EXPECT_EQ(whole[4], (std::pair<double, double>{1.0, 1.25}));
    for (const auto& [a, b] : whole) EXPECT_GT(b - a, 0.0);

    const auto part = nurbs::quarter_spans(knots, 0.5, 1.0);
    ASSERT_EQ(part.size(), 4u);
    EXPECT_EQ(part.back(), (std::pair<double, double>{0.875, 1.0}));
    EXPECT_TRUE(nurbs::quarter_spans(knots, 1.5, 1.5).empty());
    EXPECT_EQ(nurbs::quarter_spans(knots, 1.0, 1.0 + 1e-16).size(), 0u);
}

TEST(NurbsLength, StraightAndCircularCurves) {
    const Spline line = make(1, {0, 0, 1, 1}, {{1, 1}, {4, 5}});
    EXPECT_NEAR(nurbs::length(line).value(), 5.0, 5e-10);
    // Uneven parameterisation of a straight line still measures its length.
    const Spline uneven = make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {0.1, 0}, {0.2, 0}, {10, 0}});
    EXPECT_NEAR(nurbs::length(uneven).value(), 10.0, 1e-9);
    EXPECT_NEAR(nurbs::length(quarter_circle()).value(), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(nurbs::length_between(quarter_circle(), 0.0, 0.5), std::numbers::pi / 4, 1e-12);
}

TEST(NurbsLength, ParametersAreOrderedAndClamped) {
    const Spline s = wavy_cubic();
    const double whole = nurbs::length(s).value();
    EXPECT_GT(whole, 0.0);
    EXPECT_DOUBLE_EQ(nurbs::length_between(s, 2.5, 0.5), nurbs::length_between(s, 0.5, 2.5));
    EXPECT_DOUBLE_EQ(nurbs::length_between(s, -4.0, 10.0), whole);
    EXPECT_NEAR(nurbs::length_between(s, 0.0, 1.7) + nurbs::length_between(s, 1.7, 3.0), whole, 1e-9);
    EXPECT_EQ(nurbs::length_between(s, 4.0, 5.0), 0.0);
    EXPECT_EQ(nurbs::length_between(s, -4.0, -1.0), 0.0);
    EXPECT_EQ(nurbs::length_between(s, kNaN, 1.0), 0.0);
    EXPECT_EQ(nurbs::length_between(s, 0.0, kInf), 0.0);
}

TEST(NurbsLength, InvalidAndNonFiniteSplines) {
    EXPECT_EQ(nurbs::length(Spline{}), 0.0);
    EXPECT_EQ(nurbs::length(make(2, {0, 1}, {{0, 0}, {1, 1}, {2, 2}})), 0.0);
    const Spline infinite = make(1, {0, 0, 1, 1}, {{0, 0}, {kInf, 0}});
    EXPECT_FALSE(nurbs::length(infinite).has_value());
}

TEST(NurbsParamAtDistance, WalksAlongTheCurve) {
    const Spline arc = quarter_circle();
    // A quarter of the circle's length lands at 45°.
    const double half = nurbs::param_at_distance(arc, 0.0, std::numbers::pi / 4);
    EXPECT_THAT(at(arc, half), NearVec(Vec2{kHalfRoot2, kHalfRoot2}, 1e-12));
    EXPECT_NEAR(half, 0.5, 1e-12);
    const double back = nurbs::param_at_distance(arc, 1.0, -std::numbers::pi / 8);
    EXPECT_NEAR(nurbs::length_between(arc, back, 1.0), std::numbers::pi / 8, 1e-12);

    // There and back again.
    const Spline s = wavy_cubic();
    const double total = nurbs::length(s).value();
    const double mid = nurbs::param_at_distance(s, 0.0, total / 2);
    EXPECT_NEAR(nurbs::length_between(s, 0.0, mid), total / 2, 1e-9);
    EXPECT_NEAR(nurbs::param_at_distance(s, mid, -total / 2), 0.0, 1e-12);
    const double from = 0.8;
    const double ahead = nurbs::param_at_distance(s, from, 3.0);
    EXPECT_NEAR(nurbs::param_at_distance(s, ahead, -3.0), from, 1e-12);
}

TEST(NurbsParamAtDistance, EndsAndOddInput) {
    const Spline s = wavy_cubic();
    struct Case {
        double t;
        double distance;
        double expect;
    };
    const Case cases[] = {
        {1.2, 0.0, 1.2},    {7.0, 0.0, 3.0},    {-1.0, 0.0, 0.0},  {1.2, 1e6, 3.0},
        {1.2, -1e6, 0.0},   {1.2, kNaN, 1.2},   {1.2, kInf, 1.2},  {kNaN, 0.0, 0.0},
        {3.0, 1.0, 3.0},    {0.0, -1.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(nurbs::param_at_distance(s, c.t, c.distance), c.expect) << c.t << " " << c.distance;

    const Spline invalid = make(2, {0, 1}, {{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(nurbs::param_at_distance(invalid, 7.5, 1.0), 7.5);
    EXPECT_EQ(nurbs::param_at_distance(invalid, kNaN, 1.0), 0.0);
}

}  // namespace
}  // namespace plandrix::geom
