#include "geom/spline_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace plandrix::geom {
namespace {

Spline make(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control, std::vector<double> weights = {}) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    s.control = std::move(control);
    s.weights = std::move(weights);
    return s;
}

Spline wavy_cubic() {
    return make(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {3, -2}, {5, 4}, {7, -1}, {9, 2}});
}

Spline quarter_circle() {
    return make(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1});
}

Vec2 at(const Spline& s, double t) {
    const auto [lo, hi] = nurbs::domain(s);
    return nurbs::point_at(s, t, lo, hi);
}

void expect_near(Vec2 a, Vec2 b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(SplineEdit, InsertKnotKeepsTheShapeAndRationality) {
    for (const Spline& s : {wavy_cubic(), quarter_circle()}) {
        const auto [lo, hi] = nurbs::domain(s);
        const double t = lo + (hi - lo) * 0.37;
        const std::optional<Spline> more = spline::insert_knot(s, t);
        ASSERT_TRUE(more);
        EXPECT_EQ(more->control.size(), s.control.size() + 1);
        EXPECT_EQ(more->weights.empty(), s.weights.empty());
        for (int i = 0; i <= 20; ++i) {
            const double u = lo + (hi - lo) * i / 20.0;
            expect_near(at(*more, u), at(s, u));
        }
    }
}

TEST(SplineEdit, SplitKeepsThePartBetweenTwoParameters) {
    const Spline s = wavy_cubic();
    const std::optional<Spline> mid = spline::split(s, 0.5, 2.25);
    ASSERT_TRUE(mid);
    EXPECT_EQ(nurbs::domain(*mid), (std::pair{0.5, 2.25}));
    for (double u : {0.5, 1.0, 1.7, 2.25}) expect_near(at(*mid, u), at(s, u));
    // The whole domain gives the curve back, without fit data and open.
    Spline closed = s;
    closed.closed = true;
    closed.fit = {{0, 0}};
    const std::optional<Spline> whole = spline::split(closed, -1, 5);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->control, s.control);
    EXPECT_FALSE(whole->closed);
    EXPECT_TRUE(whole->fit.empty());
    EXPECT_FALSE(spline::split(s, 2.0, 1.0));
    EXPECT_FALSE(spline::split_at(s, 0.0));
    EXPECT_FALSE(spline::split_at(s, 3.0 - 1e-13));
}

TEST(SplineEdit, SplitAtKeepsTheShapeOfARationalSpline) {
    const Spline s = quarter_circle();
    const auto halves = spline::split_at(s, 0.3);
    ASSERT_TRUE(halves);
    const auto& [first, second] = *halves;
    expect_near(at(first, 0.3), at(s, 0.3));
    expect_near(at(second, 0.3), at(s, 0.3));
    expect_near(at(second, 0.7), at(s, 0.7));
    expect_near(at(first, 0.1), at(s, 0.1));
}

TEST(SplineEdit, ClampOfUniformKnotsKeepsTheShape) {
    const Spline s = make(2, {0, 1, 2, 3, 4, 5, 6}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    const std::optional<Spline> c = spline::clamp(s);
    ASSERT_TRUE(c);
    EXPECT_EQ(nurbs::domain(*c), (std::pair{2.0, 4.0}));
    EXPECT_EQ(c->knots.front(), c->knots[2]);
    EXPECT_EQ(c->knots.back(), c->knots[c->knots.size() - 3]);
    for (double u : {2.0, 2.5, 3.3, 4.0}) expect_near(at(*c, u), at(s, u));
    const std::optional<Spline> again = spline::clamp(*c);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->knots, c->knots);
}

TEST(SplineEdit, ElevateJoinAndExtend) {
    const std::optional<Spline> arc3 = spline::elevate_degree(quarter_circle(), 3);
    ASSERT_TRUE(arc3);
    EXPECT_EQ(arc3->degree, 3u);
    for (double u : {0.0, 0.3, 0.8, 1.0}) {
        const Vec2 p = at(*arc3, u);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
    }
    EXPECT_FALSE(spline::elevate_degree(quarter_circle(), 1));
    EXPECT_FALSE(spline::elevate_degree(quarter_circle(), 26));

    // A line joined to a cubic is raised to degree 3; a gap meets halfway.
    const Spline line = line_to_nurbs({-3, 0.2}, {0, 0.2}, 1);
    const std::optional<Spline> joined = spline::join(line, wavy_cubic());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->degree, 3u);
    EXPECT_EQ(joined->control.size(), 4u + 6u - 1u);
    expect_near(joined->control[3], {0, 0.1});

    const Spline straight = line_to_nurbs({0, 0}, {3, 0}, 3);
    EXPECT_EQ(straight.knots, (std::vector<double>{0, 0, 0, 0, 3, 3, 3, 3}));
    EXPECT_EQ(straight.control[1], (Vec2{1, 0}));
    EXPECT_EQ(line_to_nurbs({0, 0}, {1, 0}, 30).degree, 25u);
    const std::optional<Spline> longer = spline::extend_tangent(line_to_nurbs({0, 0}, {3, 0}, 1), true, 2.0);
    ASSERT_TRUE(longer);
    const auto [lo, hi] = nurbs::domain(*longer);
    expect_near(at(*longer, hi), {5, 0});
    expect_near(at(*longer, lo), {0, 0});
    EXPECT_FALSE(spline::extend_tangent(straight, true, 0.0));
    Spline closed = straight;
    closed.closed = true;
    EXPECT_FALSE(spline::extend_tangent(closed, true, 1.0));
}

TEST(SplineEdit, ArcsAsRationalQuadratics) {
    const std::optional<Spline> quarter = arc_to_nurbs({0, 0}, {2, 0}, {0, 2}, 0.0, std::numbers::pi / 2);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->control.size(), 3u);
    EXPECT_NEAR(quarter->weights[1], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(quarter->knots.back(), std::numbers::pi, 1e-12);
    const std::optional<Spline> full = arc_to_nurbs({1, 1}, {2, 0}, {0, 1}, 0.3, 2 * std::numbers::pi);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->control.size(), 9u);
    const auto [lo, hi] = nurbs::domain(*full);
    for (int i = 0; i <= 16; ++i) {
        const Vec2 p = at(*full, lo + (hi - lo) * i / 16.0);
        EXPECT_NEAR((p.x - 1) * (p.x - 1) / 4 + (p.y - 1) * (p.y - 1), 1.0, 1e-12);
    }
    EXPECT_FALSE(arc_to_nurbs({0, 0}, {1, 0}, {0, 1}, 0.0, 2 * std::numbers::pi + 2e-9));
    EXPECT_FALSE(arc_to_nurbs({0, 0}, {1, 0}, {0, 1}, 0.0, 1e-13));
    EXPECT_FALSE(arc_to_nurbs({0, 0}, {1, 0}, {2, 0}, 0.0, 1.0));
}

TEST(SplineEdit, ReverseTwiceGivesTheInputBack) {
    Spline s = wavy_cubic();
    s.fit_opts.start_tangent = Vec2{1, 0};
    const Spline r = spline::reverse(s);
    EXPECT_EQ(r.fit_opts.end_tangent, (Vec2{-1, 0}));
    EXPECT_FALSE(r.fit_opts.start_tangent);
    expect_near(at(r, 0.0), at(s, 3.0));
    EXPECT_EQ(spline::reverse(r), s);
    EXPECT_EQ(nurbs::bezier_knots({0, 1, 2}, 2), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
}

}  // namespace
}  // namespace plandrix::geom
