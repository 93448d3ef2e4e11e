#include <gtest/gtest.h>

#include "engine/cmd/modify/extend.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

geom::Vec2 start_of(const geom::Spline& s) {
    const auto [lo, hi] = geom::nurbs::domain(s);
    return geom::nurbs::point_at(s, lo, lo, hi);
}
geom::Vec2 end_of(const geom::Spline& s) {
    const auto [lo, hi] = geom::nurbs::domain(s);
    return geom::nurbs::point_at(s, hi, lo, hi);
}

void expect_at(geom::Vec2 p, geom::Vec2 q) {
    EXPECT_NEAR(p.x, q.x, 1e-7);
    EXPECT_NEAR(p.y, q.y, 1e-7);
}

// A closed square loop of degree 1 around (0, 0)–(10, 10), starting at the
// origin and running counter-clockwise.
geom::Spline square_loop() {
    geom::Spline s;
    s.degree = 1;
    s.control = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    s.knots = {0, 0, 1, 2, 3, 4, 4};
    s.closed = true;
    return s;
}

class SplineTrimTest : public ModifyTest {};

TEST_F(SplineTrimTest, OpenSplineCrossedTwiceBecomesTwoSplines) {
    const doc::Handle h = add(geom::line_to_nurbs({0, 0}, {10, 0}, 3));
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto r = run("trim", {{"handle", hex(h)}, {"pick", {5, 0}}});
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)["handles"].size(), 2u);
    EXPECT_EQ((*r)["handles"][0], hex(h));
    const geom::Spline& kept = kind<doc::Spline>(h);
    expect_at(start_of(kept), {0, 0});
    expect_at(end_of(kept), {3, 0});
    const doc::Handle other{*doc::Handle::parse_hex((*r)["handles"][1].get<std::string>())};
    expect_at(start_of(kind<doc::Spline>(other)), {7, 0});
    expect_at(end_of(kind<doc::Spline>(other)), {10, 0});
}

TEST_F(SplineTrimTest, ClosedSplineKeepsOneOpenPieceAcrossTheSeamOrNot) {
    const geom::Segment cut{geom::Segment::Line{{5, -1}, {5, 11}}};
    // Picked right of the cut (between the crossings): the left half stays,
    // running from the top crossing through the seam to the bottom one.
    auto left = trim_spline(square_loop(), std::span(&cut, 1), {10, 5});
    ASSERT_TRUE(left) << left.error().message();
    ASSERT_EQ(left->size(), 1u);
    const geom::Spline& l = doc::get<doc::Spline>((*left)[0]);
    EXPECT_FALSE(l.closed);
    expect_at(start_of(l), {5, 10});
    expect_at(end_of(l), {5, 0});
    // Picked left of the cut (across the seam): the right half stays.
    auto right = trim_spline(square_loop(), std::span(&cut, 1), {0, 5});
    ASSERT_TRUE(right);
    const geom::Spline& r = doc::get<doc::Spline>((*right)[0]);
    expect_at(start_of(r), {5, 0});
    expect_at(end_of(r), {5, 10});
    // One crossing is not enough.
    const geom::Segment once{geom::Segment::Line{{5, -1}, {5, 5}}};
    EXPECT_EQ(trim_spline(square_loop(), std::span(&once, 1), {10, 5}).error().message(),
              "Spline must intersect cutting edges at two or more points.");
}

TEST_F(SplineTrimTest, RefusalsLeaveTheSplineAlone) {
    geom::Spline bad = geom::line_to_nurbs({0, 0}, {10, 0}, 3);
    bad.knots.pop_back();
    const doc::Handle h = add(bad);
    line(5, -1, 5, 1);
    auto r = run("trim", {{"handle", hex(h)}, {"pick", {2, 0}}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Invalid spline.");
    EXPECT_EQ(kind<doc::Spline>(h), bad);
    const doc::Handle ray = add(doc::Ray{{{0, 0, 0}, {1, 0, 0}}});
    EXPECT_EQ(run("trim", {{"handle", hex(ray)}, {"pick", {2, 0}}}).error().message(), "Cannot trim that object.");
}

TEST_F(SplineTrimTest, ExtendSplineToTheNearestEdgeAhead) {
    const doc::Handle h = add(geom::line_to_nurbs({0, 0}, {3, 0}, 3));
    line(10, -1, 10, 1);
    line(20, -1, 20, 1);
    auto r = run("extend", {{"handle", hex(h)}, {"pick", {2.5, 0}}});
    ASSERT_TRUE(r) << r.error().message();
    const geom::Spline& grown = kind<doc::Spline>(h);
    expect_at(end_of(grown), {10, 0});
    expect_at(start_of(grown), {0, 0});

    const std::vector<geom::Segment> none;
    EXPECT_EQ(extend_spline(geom::line_to_nurbs({0, 0}, {3, 0}, 3), none, {3, 0}).error().message(),
              "Object does not intersect an edge.");
    EXPECT_EQ(extend_spline(square_loop(), none, {3, 0}).error().message(), "Cannot extend a closed spline.");
    geom::Spline bad = geom::line_to_nurbs({0, 0}, {3, 0}, 3);
    bad.knots.pop_back();
    EXPECT_EQ(extend_spline(bad, none, {3, 0}).error().message(), "Invalid spline.");
    // The start grows when the pick is nearer to it, backwards along the curve.
    const std::vector<geom::Segment> wall{geom::Segment{geom::Segment::Line{{-4, -1}, {-4, 1}}}};
    auto back = extend_spline(geom::line_to_nurbs({0, 0}, {3, 0}, 3), wall, {0.5, 0});
    ASSERT_TRUE(back);
    expect_at(start_of(*back), {-4, 0});
    // A start whose first two control points coincide has no direction.
    geom::Spline flat_start;
    flat_start.degree = 3;
    flat_start.control = {{0, 0}, {0, 0}, {1, 0}, {3, 0}};
    flat_start.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(extend_spline(flat_start, wall, {0.1, 0}).error().message(), "The spline has no direction at that end.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
