#include "geom/spline_fit.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geom/nurbs.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using testing::ElementsAre;
using testing::DoubleNear;
using testing::Pointwise;
using testing_support::NearVec;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Vec2 at(const Spline& s, double t) {
    const auto [t0, t1] = nurbs::domain(s);
    return nurbs::point_at(s, t, t0, t1);
}

// The largest distance from a fit point to the curve at that point's
// parameter.
double fit_error(const Spline& s, const std::vector<Vec2>& pts, KnotParam knots, bool closed) {
    const std::vector<double> u = spline_fit::parameters(pts, knots, closed);
    double worst = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) worst = std::max(worst, (at(s, u[i]) - pts[i]).length());
    return worst;
}

// Irregularly spaced points along a wave.
std::vector<Vec2> wave(std::size_t n, double noise = 0.0) {
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i) + 0.3 * std::sin(double(i * i));
        pts.push_back({x, 2.0 * std::sin(0.4 * x) + noise * std::cos(double(7 * i))});
    }
    return pts;
}

// Points around an ellipse, unevenly spaced.
std::vector<Vec2> loop(std::size_t n) {
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * (double(i) + 0.2 * std::sin(double(i))) / double(n);
        pts.push_back({5 * std::cos(a), 3 * std::sin(a)});
    }
    return pts;
}

FitOptions options(KnotParam knots = KnotParam::Chord, double tolerance = 0.0) {
    FitOptions o;
    o.knots = knots;
    o.tolerance = tolerance;
    return o;
}

// ---- Parameters and knot vectors ----

TEST(SplineFitParseKnotParam, AcceptsNamesInAnyCase) {
    struct Case {
        const char* text;
        std::optional<KnotParam> expect;
    };
    const Case cases[] = {
        {"  Square ROOT \t", KnotParam::SqrtChord},
        {"CHORD", KnotParam::Chord},
        {"c", KnotParam::Chord},
        {"0", KnotParam::Chord},
        {"2", KnotParam::Uniform},
        {"U", KnotParam::Uniform},
        {"\xC2\xA0uniform\xE3\x80\x80", KnotParam::Uniform},
        {"sqrt", KnotParam::SqrtChord},
        {"squareroot", KnotParam::SqrtChord},
        {"Centripetal", KnotParam::SqrtChord},
        {"1", KnotParam::SqrtChord},
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {"sqr", std::nullopt},
        {"square  root", std::nullopt},
        {"chords", std::nullopt},
        {"3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(spline_fit::parse_knot_param(c.text), c.expect) << c.text;
}

TEST(SplineFitNormalizeOptions, CleansTangentsAndTolerance) {
    struct Case {
        std::optional<Vec2> tangent;
        std::optional<Vec2> expect;
    };
    const Case cases[] = {
        {Vec2{3, 4}, Vec2{0.6, 0.8}},
        {Vec2{3e-10, 4e-10}, Vec2{0, 0}},  // present, too short to point anywhere
        {Vec2{6e-14, 8e-14}, std::nullopt},
        {Vec2{kInf, 1}, std::nullopt},
        {Vec2{kNaN, 1}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FitOptions in = options(KnotParam::Uniform, 1.5);
        in.start_tangent = c.tangent;
        in.end_tangent = c.tangent;
        const FitOptions out = spline_fit::normalize_options(in);
        EXPECT_EQ(out.start_tangent.has_value(), c.expect.has_value());
        EXPECT_EQ(out.end_tangent.has_value(), c.expect.has_value());
        if (c.expect) {
            EXPECT_THAT(*out.start_tangent, NearVec(*c.expect, 1e-15));
            EXPECT_THAT(*out.end_tangent, NearVec(*c.expect, 1e-15));
        }
        EXPECT_EQ(out.knots, KnotParam::Uniform);
        EXPECT_EQ(out.tolerance, 1.5);
    }
    for (const double bad : {-1.0, kNaN, kInf, -kInf})
        EXPECT_EQ(spline_fit::normalize_options(options(KnotParam::Chord, bad)).tolerance, 0.0) << bad;
}

TEST(SplineFitParameters, SpacingByKnotParam) {
    const std::vector<Vec2> four{{0, 0}, {3, 4}, {3, 5}, {3, 14}};
    EXPECT_THAT(spline_fit::parameters(four, KnotParam::Uniform, false),
                Pointwise(DoubleNear(1e-15), {0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_THAT(spline_fit::parameters(four, KnotParam::Chord, false),
                Pointwise(DoubleNear(1e-15), {0.0, 5.0 / 15, 6.0 / 15, 1.0}));
    EXPECT_THAT(spline_fit::parameters(four, KnotParam::SqrtChord, false),
                Pointwise(DoubleNear(1e-15), {0.0, std::sqrt(5.0) / (std::sqrt(5.0) + 4), (std::sqrt(5.0) + 1) / (std::sqrt(5.0) + 4), 1.0}));

    // Closed: one more value, the last step being the closing chord.
    const std::vector<Vec2> three{{0, 0}, {3, 0}, {3, 4}};
    EXPECT_THAT(spline_fit::parameters(three, KnotParam::Uniform, true),
                Pointwise(DoubleNear(1e-15), {0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_THAT(spline_fit::parameters(three, KnotParam::Chord, true),
                Pointwise(DoubleNear(1e-15), {0.0, 0.25, 7.0 / 12, 1.0}));

    // Coincident points still advance.
    EXPECT_THAT(spline_fit::parameters(std::vector<Vec2>{{1, 1}, {1, 1}}, KnotParam::Chord, false), ElementsAre(0.0, 1.0));
    EXPECT_THAT(spline_fit::parameters(std::vector<Vec2>{{1, 1}}, KnotParam::Chord, false), ElementsAre(0.0));
    EXPECT_TRUE(spline_fit::parameters({}, KnotParam::Chord, false).empty());
}

TEST(SplineFitAveragedKnots, DegreeAndInteriorAverages) {
    const std::vector<double> u5{0.0, 0.1, 0.3, 0.6, 1.0};
    const auto both = spline_fit::averaged_knots(u5, true, true);
    EXPECT_EQ(both.degree, 3u);
    // Extended list 0, 0, .1, .3, .6, 1, 1: averages of entries 1-3, 2-4, 3-5.
    EXPECT_THAT(both.knots, Pointwise(DoubleNear(1e-15), {0.0, 0.0, 0.0, 0.0, 0.4 / 3, 1.0 / 3, 1.9 / 3, 1.0, 1.0, 1.0, 1.0}));

    struct Case {
        std::vector<double> params;
        bool start, end;
        std::size_t degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {{0, 0.2, 0.7, 1}, false, false, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
        {{0, 0.2, 0.7, 0.8, 1}, false, false, 3, {0, 0, 0, 0, 1.7 / 3, 1, 1, 1, 1}},
        {{0, 0.4, 1}, false, false, 2, {0, 0, 0, 1, 1, 1}},
        {{0, 1}, false, false, 1, {0, 0, 1, 1}},
        {{0, 1}, true, false, 2, {0, 0, 0, 1, 1, 1}},
        {{0}, false, false, 1, {0, 0, 1, 1}},
        {{}, false, false, 1, {0, 0, 1, 1}},
        {{}, true, true, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const auto got = spline_fit::averaged_knots(c.params, c.start, c.end);
        EXPECT_EQ(got.degree, c.degree) << c.params.size();
        EXPECT_THAT(got.knots, Pointwise(DoubleNear(1e-15), c.knots)) << c.params.size();
    }
}

TEST(SplineFitApproximationKnots, PlacesInteriorKnotsAlongTheParameters) {
    const std::vector<double> u{0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    // d = 6 / 2 = 3: the single interior knot sits at u[2].
    EXPECT_THAT(spline_fit::approximation_knots(u, 5, 3),
                Pointwise(DoubleNear(1e-15), {0.0, 0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0, 1.0}));
    // d = 6 / 3 = 2: knots at u[1] and u[3].
    EXPECT_THAT(spline_fit::approximation_knots(u, 6, 3),
                Pointwise(DoubleNear(1e-15), {0.0, 0.0, 0.0, 0.0, 0.2, 0.6, 1.0, 1.0, 1.0, 1.0}));
    // d = 6 / 4 = 1.5: t = 1.5 and 3 interpolate between neighbours.
    EXPECT_THAT(spline_fit::approximation_knots(u, 7, 3),
                Pointwise(DoubleNear(1e-15), {0.0, 0.0, 0.0, 0.0, 0.1, 0.4, 0.7, 1.0, 1.0, 1.0, 1.0}));
    EXPECT_THAT(spline_fit::approximation_knots(u, 3, 3), ElementsAre(0, 0, 0, 0, 1, 1, 1, 1));
    (void)spline_fit::approximation_knots({}, 6, 3);  // no parameters: no fault
}

TEST(SplineFitPeriodicKnots, ExtendsTheParametersByWholePeriods) {
    const std::vector<double> u{0.0, 0.25, 0.6, 1.0};
    EXPECT_THAT(spline_fit::periodic_knots(u, 3, 3),
                Pointwise(DoubleNear(1e-15), {-1.0, -0.75, -0.4, 0.0, 0.25, 0.6, 1.0, 1.25, 1.6, 2.0}));
    // A period of 0 counts as 1.
    EXPECT_THAT(spline_fit::periodic_knots(u, 0, 1), ElementsAre(-1.0, 0.0, 1.0, 2.0));
}

TEST(SplineFitInferKnotParam, RecognisesTheFitsItBuilds) {
    const std::vector<Vec2> open_pts{{0, 0}, {1, 3}, {5, 2}, {6, 6}, {10, 7}, {11, 0}};
    for (const KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        FitOptions o = options(kp);
        Spline s = spline_fit::fit(open_pts, false, o);
        s.fit_opts.knots = KnotParam::Chord;  // what a file gives when it says nothing
        EXPECT_EQ(spline_fit::infer_knot_param(s), kp) << int(kp);

        o.start_tangent = Vec2{0, 1};
        s = spline_fit::fit(open_pts, false, o);
        EXPECT_EQ(spline_fit::infer_knot_param(s), kp) << "tangent " << int(kp);

        s = spline_fit::fit(loop(9), true, options(kp));
        EXPECT_EQ(spline_fit::infer_knot_param(s), kp) << "closed " << int(kp);
    }
    // Least squares: the approximation knots.
    const std::vector<Vec2> many = wave(40, 0.05);
    const Spline approx = spline_fit::fit(many, false, options(KnotParam::SqrtChord, 0.2));
    ASSERT_LT(approx.control.size(), many.size());
    EXPECT_EQ(spline_fit::infer_knot_param(approx), KnotParam::SqrtChord);
}

TEST(SplineFitInferKnotParam, FallsBackToStoredValueOrChord) {
    Spline two;
    two.fit = {{0, 0}, {1, 1}};
    two.fit_opts.knots = KnotParam::Uniform;
    EXPECT_EQ(spline_fit::infer_knot_param(two), KnotParam::Uniform);

    Spline flat = spline_fit::fit(std::vector<Vec2>{{0, 0}, {1, 3}, {5, 2}, {6, 6}}, false, options(KnotParam::Uniform));
    std::ranges::fill(flat.knots, 0.5);
    EXPECT_EQ(spline_fit::infer_knot_param(flat), KnotParam::Chord);

    Spline odd = spline_fit::fit(std::vector<Vec2>{{0, 0}, {1, 3}, {5, 2}, {6, 6}, {9, 9}}, false, options(KnotParam::Uniform));
    odd.knots = {0, 0, 0, 0, 0.9, 1, 1, 1, 1};
    EXPECT_EQ(spline_fit::infer_knot_param(odd), KnotParam::Chord);

    Spline broken = odd;
    broken.knots.resize(3);
    EXPECT_EQ(spline_fit::infer_knot_param(broken), KnotParam::Chord);
}

TEST(SplineFitInferKnotParam, InteriorParametersAsKnots) {
    // A degree-1 curve through its fit points with uniform knots.
    Spline s = nurbs::uniform_knots({{0, 0}, {1, 5}, {2, 0}, {7, 1}, {8, 0}}, 1);
    s.fit = s.control;
    EXPECT_EQ(spline_fit::infer_knot_param(s), KnotParam::Uniform);
}

// ---- Open fitting ----

TEST(SplineFitOpen, ShortInputs) {
    const Vec2 a{1, 2}, b{4, 6};
    const Spline line = spline_fit::fit_open(std::vector<Vec2>{a, b}, options());
    EXPECT_EQ(line.degree, 1u);
    EXPECT_EQ(line.knots, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(line.control, (std::vector<Vec2>{a, b}));
    EXPECT_EQ(line.fit, line.control);
    EXPECT_FALSE(line.closed);
    EXPECT_EQ(line.fit_opts, FitOptions{});

    for (const std::vector<Vec2>& few : {std::vector<Vec2>{a}, std::vector<Vec2>{}}) {
        FitOptions o = options();
        o.start_tangent = Vec2{1, 0};
        const Spline s = spline_fit::fit_open(few, o);
        EXPECT_EQ(s.degree, 1u);
        EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(s.control, few);
        EXPECT_EQ(s.fit, few);
        EXPECT_FALSE(nurbs::is_valid(s));
    }

    // Two points and a start tangent: an interpolating quadratic.
    FitOptions o = options();
    o.start_tangent = Vec2{0, 1};
    const Spline quad = spline_fit::fit_open(std::vector<Vec2>{a, b}, o);
    EXPECT_EQ(quad.degree, 2u);
    ASSERT_EQ(quad.control.size(), 3u);
    EXPECT_THAT(quad.control.front(), NearVec(a, 1e-12));
    EXPECT_THAT(quad.control.back(), NearVec(b, 1e-12));
    EXPECT_THAT(nurbs::derivative(quad, 0.0), NearVec(Vec2{0, 5}, 1e-12));

    // Two points and an end tangent only.
    o = options();
    o.end_tangent = Vec2{1, 0};
    const Spline end_quad = spline_fit::fit_open(std::vector<Vec2>{a, b}, o);
    EXPECT_EQ(end_quad.degree, 2u);
    EXPECT_THAT(nurbs::derivative(end_quad, 1.0), NearVec(Vec2{5, 0}, 1e-12));
}

TEST(SplineFitOpen, InterpolatesEveryPoint) {
    const std::vector<Vec2> four{{0, 0}, {1, 2}, {3, 3}, {4, 0}};
    const Spline cubic = spline_fit::fit_open(four, options());
    EXPECT_EQ(cubic.degree, 3u);
    EXPECT_EQ(cubic.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_LT(fit_error(cubic, four, KnotParam::Chord, false), 1e-12);
    // Four points with a tolerance: no count to try between 4 and 3.
    EXPECT_EQ(spline_fit::fit_open(four, options(KnotParam::Chord, 0.5)), cubic);

    for (const KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        const std::vector<Vec2> pts = wave(25);
        FitOptions o = options(kp);
        o.start_tangent = Vec2{0.6, 0.8};
        o.end_tangent = Vec2{1, 0};
        const Spline s = spline_fit::fit_open(pts, o);
        EXPECT_TRUE(nurbs::is_valid(s));
        EXPECT_EQ(s.degree, 3u);
        EXPECT_EQ(s.control.size(), pts.size() + 2);
        EXPECT_LT(fit_error(s, pts, kp, false), 1e-9) << int(kp);
        double length = 0.0;
        for (std::size_t i = 1; i < pts.size(); ++i) length += (pts[i] - pts[i - 1]).length();
        EXPECT_THAT(nurbs::derivative(s, 0.0), NearVec(Vec2{0.6, 0.8} * length, 1e-8)) << int(kp);
        EXPECT_THAT(nurbs::derivative(s, 1.0), NearVec(Vec2{length, 0}, 1e-8)) << int(kp);
        EXPECT_EQ(s.fit, pts);
        EXPECT_EQ(s.fit_opts, FitOptions{});
    }
}

TEST(SplineFitOpen, LeastSquaresUsesTheFewestControlPointsThatFit) {
    // Collinear, evenly spaced points: four control points suffice, and the
    // search ends there even when larger counts fit too.
    for (const std::size_t n : {5, 9, 40}) {
        std::vector<Vec2> line;
        for (std::size_t i = 0; i < n; ++i) line.push_back({double(i), double(i)});
        const Spline s = spline_fit::fit_open(line, options(KnotParam::Chord, 0.01));
        EXPECT_EQ(s.degree, 3u);
        EXPECT_EQ(s.control.size(), 4u) << n;
        EXPECT_LE(fit_error(s, line, KnotParam::Chord, false), 0.01) << n;
    }

    const std::vector<Vec2> noisy = wave(60, 0.1);
    for (const double tol : {0.05, 0.3, 1.0}) {
        const Spline fit = spline_fit::fit_open(noisy, options(KnotParam::Chord, tol));
        EXPECT_LT(fit.control.size(), noisy.size()) << tol;
        EXPECT_LE(fit_error(fit, noisy, KnotParam::Chord, false), tol) << tol;
        EXPECT_EQ(fit.control.front(), noisy.front());
        EXPECT_EQ(fit.control.back(), noisy.back());
    }
    // A looser tolerance never needs more control points.
    EXPECT_LE(spline_fit::fit_open(noisy, options(KnotParam::Chord, 1.0)).control.size(),
              spline_fit::fit_open(noisy, options(KnotParam::Chord, 0.05)).control.size());
}

TEST(SplineFitOpen, LeastSquaresHonoursEndTangents) {
    const std::vector<Vec2> pts = wave(30);
    FitOptions o = options(KnotParam::Chord, 0.2);
    o.start_tangent = Vec2{0, 1};
    o.end_tangent = Vec2{0, -1};
    const Spline s = spline_fit::fit_open(pts, o);
    ASSERT_LT(s.control.size(), pts.size());
    double length = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) length += (pts[i] - pts[i - 1]).length();
    EXPECT_THAT(nurbs::derivative(s, 0.0), NearVec(Vec2{0, length}, 1e-8));
    EXPECT_THAT(nurbs::derivative(s, 1.0), NearVec(Vec2{0, -length}, 1e-8));
    EXPECT_LE(fit_error(s, pts, KnotParam::Chord, false), 0.2);
}

TEST(SplineFitOpen, PointCountLimits) {
    const std::vector<Vec2> p300 = wave(300, 0.01);
    const Spline approx = spline_fit::fit_open(p300, options(KnotParam::Chord, 0.5));
    EXPECT_LT(approx.control.size(), 300u);
    std::vector<Vec2> p301 = p300;
    p301.push_back({301, 0});
    const Spline interp = spline_fit::fit_open(p301, options(KnotParam::Chord, 0.5));
    EXPECT_EQ(interp.control.size(), 301u);

    const std::vector<Vec2> p4097 = wave(4097);
    const Spline poly = spline_fit::fit_open(p4097, options());
    EXPECT_EQ(poly.degree, 3u);
    EXPECT_EQ(poly.control, p4097);
    EXPECT_EQ(poly.knots, nurbs::uniform_knots(p4097, 3).knots);
    EXPECT_EQ(poly.fit, p4097);
}

TEST(SplineFitOpen, UnsolvableInputFallsBackToTheControlPolygon) {
    // A point at infinity makes every solve fail or give non-finite values.
    const std::vector<Vec2> pts{{0, 0}, {1, 1}, {kInf, 2}, {3, 0}, {4, 1}};
    const Spline s = spline_fit::fit_open(pts, options(KnotParam::Uniform, 0.1));
    EXPECT_EQ(s.control, pts);
    EXPECT_EQ(s.degree, 3u);
    EXPECT_EQ(s.fit, pts);

    const Spline three = spline_fit::control_polygon_spline(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(three.degree, 2u);
    EXPECT_EQ(spline_fit::control_polygon_spline(std::vector<Vec2>{{0, 0}}).degree, 1u);
}

// ---- Closed fitting ----

// The periodic cubic closes with matching first and second derivatives.
void expect_smooth_closure(const Spline& s) {
    const auto [t0, t1] = nurbs::domain(s);
    EXPECT_THAT(at(s, t0), NearVec(at(s, t1), 1e-9));
    EXPECT_THAT(nurbs::derivative(s, t0), NearVec(nurbs::derivative(s, t1), 1e-7));
    const double h = 1e-5;
    const Vec2 second0 = (nurbs::derivative(s, t0 + h) - nurbs::derivative(s, t0)) * (1 / h);
    const Vec2 second1 = (nurbs::derivative(s, t1) - nurbs::derivative(s, t1 - h)) * (1 / h);
    EXPECT_THAT(second0, NearVec(second1, 1e-2 * (second0.length() + 1)));
}

TEST(SplineFitClosed, TriangleGivesAPeriodicCubic) {
    const std::vector<Vec2> tri{{0, 0}, {4, 0}, {1, 3}};
    const Spline s = spline_fit::fit_closed(tri, KnotParam::Chord, 0.0);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.degree, 3u);
    ASSERT_EQ(s.control.size(), 6u);
    EXPECT_EQ(s.knots.size(), 10u);
    EXPECT_EQ(s.control[3], s.control[0]);
    EXPECT_EQ(s.control[4], s.control[1]);
    EXPECT_EQ(s.control[5], s.control[2]);
    EXPECT_EQ(nurbs::domain(s), (std::pair<double, double>{0.0, 1.0}));
    EXPECT_LT(fit_error(s, tri, KnotParam::Chord, true), 1e-12);
    EXPECT_EQ(s.fit, tri);
    EXPECT_TRUE(s.weights.empty());
    expect_smooth_closure(s);

    // A repeated first point closing four points is the same triangle.
    const std::vector<Vec2> closed_tri{{0, 0}, {4, 0}, {1, 3}, {0, 0}};
    EXPECT_EQ(spline_fit::fit_closed(closed_tri, KnotParam::Chord, 0.0), s);
    // Three points are not reduced.
    const std::vector<Vec2> back_and_forth{{0, 0}, {4, 0}, {0, 0}};
    EXPECT_EQ(spline_fit::fit_closed(back_and_forth, KnotParam::Chord, 0.0).fit, back_and_forth);
}

TEST(SplineFitClosed, InterpolatesLoops) {
    for (const KnotParam kp : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        const std::vector<Vec2> pts = loop(12);
        const Spline s = spline_fit::fit_closed(pts, kp, 0.0);
        EXPECT_EQ(s.control.size(), 15u);
        EXPECT_TRUE(nurbs::is_valid(s));
        EXPECT_LT(fit_error(s, pts, kp, true), 1e-10) << int(kp);
        expect_smooth_closure(s);
    }
}

TEST(SplineFitClosed, LeastSquaresWithinTolerance) {
    const std::vector<Vec2> five = loop(5);
    const Spline s5 = spline_fit::fit_closed(five, KnotParam::Chord, 10.0);
    EXPECT_EQ(s5.control.size(), 7u);  // only r = 4 can be tried

    const std::vector<Vec2> pts = loop(80);
    const Spline s = spline_fit::fit_closed(pts, KnotParam::Chord, 0.05);
    EXPECT_LT(s.control.size(), 83u);
    EXPECT_LE(fit_error(s, pts, KnotParam::Chord, true), 0.05);
    EXPECT_EQ(s.fit, pts);
    expect_smooth_closure(s);

    const Spline s300 = spline_fit::fit_closed(loop(300), KnotParam::Chord, 0.05);
    EXPECT_LT(s300.control.size(), 303u);
    const Spline s301 = spline_fit::fit_closed(loop(301), KnotParam::Chord, 0.05);
    EXPECT_EQ(s301.control.size(), 304u);
}

TEST(SplineFitClosed, FallsBackToTheWrappedOpenFit) {
    const Vec2 a{0, 0}, b{4, 2};
    const Spline two = spline_fit::fit_closed(std::vector<Vec2>{a, b}, KnotParam::Chord, 0.0);
    EXPECT_TRUE(two.closed);
    EXPECT_EQ(two.degree, 2u);
    EXPECT_EQ(two.fit, (std::vector<Vec2>{a, b}));
    EXPECT_THAT(at(two, 0.0), NearVec(a, 1e-12));
    EXPECT_THAT(at(two, 0.5), NearVec(b, 1e-12));
    EXPECT_THAT(at(two, 1.0), NearVec(a, 1e-12));

    const std::vector<Vec2> big = loop(4097);
    const Spline poly = spline_fit::fit_closed(big, KnotParam::Chord, 0.0);
    EXPECT_TRUE(poly.closed);
    ASSERT_EQ(poly.control.size(), 4098u);
    EXPECT_EQ(poly.control.back(), big.front());
    EXPECT_EQ(poly.fit, big);

    const Spline none = spline_fit::fit_closed_fallback(KnotParam::Chord, {});
    EXPECT_TRUE(none.closed);
    EXPECT_TRUE(none.control.empty());
}

// ---- The fit entry ----

TEST(SplineFitDedup, DropsRepeatsAndFlagsKinks) {
    const Vec2 a{0, 0}, b{1, 0}, c{1, 1}, d{0, 1};
    struct Case {
        const char* what;
        std::vector<Vec2> in;
        bool closed;
        std::vector<Vec2> points;
        std::vector<bool> kinks;
    };
    const Case cases[] = {
        {"no repeats", {a, b, c}, false, {a, b, c}, {false, false, false}},
        {"repeat", {a, b, b, b, c}, false, {a, b, c}, {false, true, false}},
        {"near repeat", {a, b, b + Vec2{1e-13, 0}, c}, false, {a, b, c}, {false, true, false}},
        {"open closing point", {a, b, c, d, a}, false, {a, b, c, d, a}, {false, false, false, false, false}},
        {"closing point", {a, b, c, d, a}, true, {a, b, c, d}, {false, false, false, false}},
        {"kinked closing point", {a, b, c, d, a, a}, true, {a, b, c, d}, {true, false, false, false}},
        {"short loop", {a, b, a}, true, {a, b, a}, {false, false, false}},
        {"all equal", {a, a, a}, false, {a}, {true}},
        {"empty", {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        const auto got = spline_fit::dedup_fit_points(c.in, c.closed);
        EXPECT_EQ(got.points, c.points) << c.what;
        EXPECT_EQ(got.kinks, c.kinks) << c.what;
    }
}

TEST(SplineFitSectionLengths, PolylineLengthsWithAFloor) {
    const std::vector<std::vector<Vec2>> sections{{{0, 0}, {3, 4}, {3, 5}}, {{1, 1}}, {}, {{2, 2}, {2, 2}}};
    EXPECT_THAT(spline_fit::section_lengths(sections), ElementsAre(6.0, 1e-12, 1e-12, 1e-12));
}

TEST(SplineFit, RepeatedInteriorPointIsACorner) {
    const Vec2 a{0, 0}, b{3, 0}, c{3, 1};
    const std::vector<Vec2> in{a, b, b, c};
    const Spline s = spline_fit::fit(in, false, options());
    EXPECT_EQ(s.degree, 3u);
    const double f = 3.0 / 4.0;
    EXPECT_THAT(s.knots, Pointwise(DoubleNear(1e-15), {0.0, 0.0, 0.0, 0.0, f, f, f, 1.0, 1.0, 1.0, 1.0}));
    ASSERT_EQ(s.control.size(), 7u);
    const std::vector<Vec2> expect{a, (a * 2 + b) * (1.0 / 3), (a + b * 2) * (1.0 / 3), b,
                                   (b * 2 + c) * (1.0 / 3), (b + c * 2) * (1.0 / 3), c};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_THAT(s.control[i], NearVec(expect[i], 1e-12)) << i;
    EXPECT_EQ(s.fit, in);
    EXPECT_FALSE(s.closed);
    EXPECT_THAT(at(s, f), NearVec(b, 1e-12));
}

TEST(SplineFit, CornersBetweenCurvedSectionsWithTangents) {
    const std::vector<Vec2> in{{0, 0}, {2, 3}, {4, 0}, {4, 0}, {6, 2}, {7, -1}, {9, 1}};
    FitOptions o = options();
    o.start_tangent = Vec2{0, 2};
    o.end_tangent = Vec2{1, 0};
    const Spline s = spline_fit::fit(in, false, o);
    EXPECT_TRUE(nurbs::is_valid(s));
    EXPECT_EQ(s.degree, 3u);
    // Every distinct point lies on the curve; the corner's knot has
    // multiplicity 3 at its share of the polyline length.
    const double first = (Vec2{2, 3}).length() * 2;
    const double total = first + (Vec2{2, 2}).length() + (Vec2{1, -3}).length() + (Vec2{2, 2}).length();
    const double kink = first / total;
    EXPECT_EQ(std::ranges::count_if(s.knots, [&](double k) { return std::fabs(k - kink) < 1e-12; }), 3);
    EXPECT_THAT(at(s, kink), NearVec(Vec2{4, 0}, 1e-12));
    for (const Vec2& p : in) {
        double best = kInf;
        for (const Vec2& q : nurbs::tessellate(s, 1e-4)) best = std::min(best, (q - p).length());
        EXPECT_LT(best, 0.05) << p.x;
    }
    // The tangents reach the outer ends only.
    EXPECT_THAT(nurbs::unit_tangent(s, 0.0), NearVec(Vec2{0, 1}, 1e-9));
    EXPECT_THAT(nurbs::unit_tangent(s, 1.0), NearVec(Vec2{1, 0}, 1e-9));
    EXPECT_EQ(s.fit_opts.start_tangent, (Vec2{0, 1}));
    EXPECT_EQ(s.fit, in);
}

TEST(SplineFit, RepeatsAtTheEndsAreNoCorners) {
    const Vec2 a{0, 0}, b{2, 2}, c{5, 0};
    const std::vector<Vec2> in{a, a, b, c};
    const Spline s = spline_fit::fit(in, false, options());
    Spline smooth = spline_fit::fit_open(std::vector<Vec2>{a, b, c}, options());
    EXPECT_EQ(s.degree, 2u);
    EXPECT_EQ(s.control, smooth.control);
    EXPECT_EQ(s.knots, smooth.knots);
    EXPECT_EQ(s.fit, in);
}

TEST(SplineFit, ClosedLoops) {
    const Vec2 a{0, 0}, b{4, 0}, c{4, 3}, d{0, 3};

    // A kink at D: the loop D, A, B, C, D as one open section.
    const std::vector<Vec2> kinked{a, b, c, d, d};
    const Spline s = spline_fit::fit(kinked, true, options());
    const Spline open = spline_fit::fit_open(std::vector<Vec2>{d, a, b, c, d}, options());
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.control, open.control);
    EXPECT_EQ(s.fit, kinked);

    // No kink: the periodic fit, end tangents removed, tolerance kept.
    FitOptions o = options(KnotParam::Uniform, 0.0);
    o.start_tangent = Vec2{1, 0};
    o.end_tangent = Vec2{0, 1};
    const Spline periodic = spline_fit::fit(std::vector<Vec2>{a, b, c, d}, true, o);
    EXPECT_EQ(periodic.control.size(), 7u);
    EXPECT_FALSE(periodic.fit_opts.start_tangent.has_value());
    EXPECT_FALSE(periodic.fit_opts.end_tangent.has_value());
    EXPECT_EQ(periodic.fit_opts.knots, KnotParam::Uniform);

    // The closing repeat is dropped: the triangle A, B, C.
    const Spline tri = spline_fit::fit(std::vector<Vec2>{a, b, c, a}, true, options());
    EXPECT_EQ(tri.fit, (std::vector<Vec2>{a, b, c}));
    EXPECT_EQ(tri.control.size(), 6u);
}

TEST(SplineFit, StoresTheCleanedOptions) {
    FitOptions o = options(KnotParam::SqrtChord, -3.0);
    o.start_tangent = Vec2{0, 7};
    o.end_tangent = Vec2{kNaN, 1};
    const Spline s = spline_fit::fit(wave(6), false, o);
    EXPECT_EQ(s.fit_opts.start_tangent, (Vec2{0, 1}));
    EXPECT_FALSE(s.fit_opts.end_tangent.has_value());
    EXPECT_EQ(s.fit_opts.tolerance, 0.0);
    EXPECT_EQ(s.fit_opts.knots, KnotParam::SqrtChord);
}

TEST(SplineFit, AllPointsEqual) {
    const std::vector<Vec2> same(5, Vec2{2, 3});
    for (const bool closed : {false, true}) {
        const Spline s = spline_fit::fit(same, closed, options());
        EXPECT_EQ(s.degree, 1u) << closed;
        EXPECT_EQ(s.control.front(), (Vec2{2, 3})) << closed;
        EXPECT_EQ(s.closed, closed);
    }
    const Spline open = spline_fit::fit(same, false, options());
    EXPECT_EQ(open.control, (std::vector<Vec2>{{2, 3}}));
    EXPECT_EQ(open.fit, same);
    EXPECT_TRUE(spline_fit::fit({}, false, options()).control.empty());
}

TEST(SplineFit, KinksAreHonouredUpTo20000Points) {
    // A straight run with one doubled point in the middle.
    auto run = [](std::size_t n) {
        std::vector<Vec2> pts;
        for (std::size_t i = 0; i + 1 < n; ++i) pts.push_back({double(i), 0.0});
        pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(n / 2), pts[n / 2]);
        return pts;
    };
    auto has_triple_knot = [](const Spline& s) {
        for (std::size_t i = 4; i + 2 < s.control.size(); ++i)
            if (s.knots[i] == s.knots[i + 2]) return true;
        return false;
    };
    const std::vector<Vec2> limit = run(20000);
    const Spline kinked = spline_fit::fit(limit, false, options());
    EXPECT_TRUE(has_triple_knot(kinked));
    EXPECT_EQ(kinked.fit, limit);

    const std::vector<Vec2> over = run(20001);
    const Spline smooth = spline_fit::fit(over, false, options());
    EXPECT_FALSE(has_triple_knot(smooth));
    EXPECT_EQ(smooth.control.size(), 20000u);  // the control polygon of the distinct points
    EXPECT_EQ(smooth.fit, over);
}

}  // namespace
}  // namespace plandrix::geom
