#include "geom/segment.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/angle.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::geom {
namespace {

using namespace testing_support;

Polyline poly(std::vector<std::pair<Vec2, double>> vs, bool closed) {
    Polyline p;
    p.closed = closed;
    for (const auto& [pt, bulge] : vs) p.vertices.push_back({pt, bulge});
    return p;
}

Segment::Arc arc_of(const Segment& s) {
    const Segment::Arc* a = std::get_if<Segment::Arc>(&s.shape);
    EXPECT_NE(a, nullptr);
    return a ? *a : Segment::Arc{};
}

TEST(ArcFromBulge, HalfCirclesOfBothSigns) {
    const auto up = arc_from_bulge({0, 0}, {2, 0}, 1);
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->ccw);
    EXPECT_THAT(up->arc.centre, NearVec(Vec2{1, 0}, 1e-15));
    EXPECT_NEAR(up->arc.radius, 1, 1e-15);
    EXPECT_NEAR(up->arc.start_angle, kPi, 1e-15);
    EXPECT_NEAR(up->arc.end_angle, 0, 1e-15);
    const Segment lower{Segment::Arc{up->ccw, up->arc.centre, up->arc.radius, up->arc.start_angle, up->arc.end_angle}};
    EXPECT_THAT(lower.point_at(0.5), NearVec(Vec2{1, -1}, 1e-15));

    const auto down = arc_from_bulge({0, 0}, {2, 0}, -1);
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->ccw);
    EXPECT_NEAR(down->arc.start_angle, 0, 1e-15);
    EXPECT_NEAR(down->arc.end_angle, kPi, 1e-15);
    const Segment upper{
        Segment::Arc{down->ccw, down->arc.centre, down->arc.radius, down->arc.start_angle, down->arc.end_angle}};
    EXPECT_THAT(upper.point_at(0.5), NearVec(Vec2{1, 1}, 1e-15));
}

// For every bulge the segment starts at p, ends at q, and its middle lies the
// sagitta |b|·c/2 from the chord's midpoint, on the right of p→q for a
// positive bulge; its sweep is 4·atan|b|.
TEST(ArcFromBulge, GeometryFollowsTheBulgeForEverySignAndSize) {
    const Vec2 p{1, 2};
    const Vec2 q{4, 6};
    const double chord = 5;
    const Vec2 left{-0.8, 0.6};
    for (const double b : {3e-10, 0.01, 0.3, -0.3, 0.999, 1.0, -1.0, 1.001, 2.5, -2.5, 40.0, -40.0}) {
        const auto arc = arc_from_bulge(p, q, b);
        ASSERT_TRUE(arc) << b;
        EXPECT_EQ(arc->ccw, b > 0) << b;
        const Segment s{Segment::Arc{arc->ccw, arc->arc.centre, arc->arc.radius, arc->arc.start_angle,
                                     arc->arc.end_angle}};
        const double tol = 1e-12 * std::max(1.0, arc->arc.radius);
        EXPECT_THAT(s.point_at(0), NearVec(p, tol)) << b;
        EXPECT_THAT(s.point_at(1), NearVec(q, tol)) << b;
        EXPECT_THAT(s.point_at(0.5), NearVec(midpoint(p, q) - left * (b * chord / 2), tol)) << b;
        EXPECT_NEAR(ccw_sweep(arc->arc.start_angle, arc->arc.end_angle), 4 * std::atan(std::abs(b)), 1e-9) << b;
        EXPECT_GE(arc->arc.start_angle, 0);
        EXPECT_LT(arc->arc.start_angle, kTwoPi);
        EXPECT_GE(arc->arc.end_angle, 0);
        EXPECT_LT(arc->arc.end_angle, kTwoPi);
    }
}

TEST(ArcFromBulge, NoneForStraightOrDegenerateSpans) {
    struct Case {
        const char* name;
        Vec2 p, q;
        double bulge;
    };
    const std::vector<Case> cases = {
        {"zero bulge", {0, 0}, {1, 0}, 0},
        {"bulge below 1e-12", {0, 0}, {1, 0}, 1e-13},
        {"negative bulge below 1e-12", {0, 0}, {1, 0}, -9e-13},
        {"included angle of at most 1e-9", {0, 0}, {1, 0}, 1e-12},
        {"negative included angle of at most 1e-9", {0, 0}, {1, 0}, -2.4e-10},
        {"bulge not a number", {0, 0}, {1, 0}, kNaN},
        {"infinite bulge", {0, 0}, {1, 0}, kInf},
        {"chord of 1e-9", {0, 0}, {1e-9, 0}, 1},
        {"coincident ends", {3, 3}, {3, 3}, 0.5},
    };
    for (const Case& c : cases) EXPECT_FALSE(arc_from_bulge(c.p, c.q, c.bulge)) << c.name;
    EXPECT_TRUE(arc_from_bulge({0, 0}, {2e-9, 0}, 1));
}

TEST(PolylineSegments, SpansDroppedOrKept) {
    EXPECT_TRUE(polyline_segments({}).empty());
    EXPECT_TRUE(polyline_segments(poly({{{1, 1}, 0}}, false)).empty());
    // One closed vertex: a straight span back to itself is dropped, a bulged
    // one stays as a zero-length line.
    EXPECT_TRUE(polyline_segments(poly({{{1, 1}, 0}}, true)).empty());
    const auto lone = polyline_segments(poly({{{1, 1}, 0.5}}, true));
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].shape, (std::variant<Segment::Line, Segment::Arc>{Segment::Line{{1, 1}, {1, 1}}}));

    // Closed: the closing span comes last; a repeated vertex is dropped.
    const auto segs = polyline_segments(poly({{{0, 0}, 0}, {{2, 0}, 0}, {{2, 0}, 0}, {{2, 2}, -1}}, true));
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(std::get<Segment::Line>(segs[0].shape), (Segment::Line{{0, 0}, {2, 0}}));
    EXPECT_EQ(std::get<Segment::Line>(segs[1].shape), (Segment::Line{{2, 0}, {2, 2}}));
    const Segment::Arc closing = arc_of(segs[2]);
    EXPECT_FALSE(closing.ccw);
    EXPECT_THAT(segs[2].point_at(0), NearVec(Vec2{2, 2}, 1e-15));
    EXPECT_THAT(segs[2].point_at(1), NearVec(Vec2{0, 0}, 1e-15));

    // Open: no closing span.
    EXPECT_EQ(polyline_segments(poly({{{0, 0}, 0}, {{2, 0}, 0}, {{2, 2}, -1}}, false)).size(), 2u);
    // A span whose length is not a number is kept (as a line).
    EXPECT_EQ(polyline_segments(poly({{{0, 0}, 0}, {{kNaN, 0}, 0}}, false)).size(), 1u);
}

TEST(SegmentPoints, FollowTheDirectionOfTravel) {
    std::vector<Vec2> pts;
    segment_points({Segment::Line{{1, 2}, {3, 4}}}, 0.01, pts);
    EXPECT_EQ(pts, (std::vector<Vec2>{{1, 2}, {3, 4}}));

    const auto cw = polyline_segments(poly({{{0, 0}, -1}, {{2, 0}, 0}}, false));
    ASSERT_EQ(cw.size(), 1u);
    pts.clear();
    segment_points(cw[0], 0.01, pts);
    ASSERT_GT(pts.size(), 3u);
    EXPECT_THAT(pts.front(), NearVec(Vec2{0, 0}, 1e-15));
    EXPECT_THAT(pts.back(), NearVec(Vec2{2, 0}, 1e-15));
    for (const Vec2 p : pts) EXPECT_GE(p.y, -1e-15);  // bulge −1 runs over the top

    // A tiny arc: one chord.
    pts.clear();
    segment_points({Segment::Arc{true, {0, 0}, 1, 0, 0.001}}, 0.1, pts);
    EXPECT_EQ(pts.size(), 2u);
    pts.clear();
    segment_points({Segment::Arc{true, {0, 0}, 1e-10, 0, 1}}, 0.1, pts);
    EXPECT_EQ(pts.size(), 2u);
}

TEST(PolylinePoints, JoinsSegmentsWithoutRepeats) {
    EXPECT_TRUE(polyline_points({}, 0.01).empty());
    EXPECT_EQ(polyline_points(poly({{{3, 4}, 0}}, false), 0.01), (std::vector<Vec2>{{3, 4}}));
    EXPECT_EQ(polyline_points(poly({{{3, 4}, 0}}, true), 0.01), (std::vector<Vec2>{{3, 4}}));

    const auto square = polyline_points(poly({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}}, true), 0.01);
    EXPECT_EQ(square, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));

    // A line then a half circle in 2 chords: the shared vertex once.
    const auto mixed = polyline_points(poly({{{0, 0}, 0}, {{2, 0}, 1}, {{4, 0}, 0}}, false), 0.5);
    ASSERT_EQ(mixed.size(), 4u);
    EXPECT_THAT(mixed[1], NearVec(Vec2{2, 0}, 1e-15));
    EXPECT_THAT(mixed[2], NearVec(Vec2{3, -1}, 1e-15));
    EXPECT_THAT(mixed[3], NearVec(Vec2{4, 0}, 1e-15));
}

struct MeasureCase {
    const char* name;
    Polyline polyline;
    double length;
    double area;
    std::optional<Vec2> centroid;
    Extents bounds;
};

TEST(PolylineMeasures, LengthAreaCentroidBounds) {
    const double k = 4 / (3 * kPi);  // centroid height of a unit half disc
    const std::vector<MeasureCase> cases = {
        {"empty", {}, 0, 0, std::nullopt, Extents::empty()},
        {"unit square, counter-clockwise", poly({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}}, true), 4, 1,
         Vec2{0.5, 0.5}, {{0, 0}, {1, 1}}},
        {"unit square, clockwise", poly({{{0, 0}, 0}, {{0, 1}, 0}, {{1, 1}, 0}, {{1, 0}, 0}}, true), 4, -1,
         Vec2{0.5, 0.5}, {{0, 0}, {1, 1}}},
        {"full circle of two bulges", poly({{{0, 0}, 1}, {{2, 0}, 1}}, true), kTwoPi, kPi, Vec2{1, 0},
         {{0, -1}, {2, 1}}},
        {"open L closed by its chord", poly({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}, false), 2, 0.5,
         Vec2{2.0 / 3, 1.0 / 3}, {{0, 0}, {1, 1}}},
        {"half disc below, counter-clockwise", poly({{{0, 0}, 1}, {{2, 0}, 0}}, true), kPi + 2, kPi / 2,
         Vec2{1, -k}, {{0, -1}, {2, 0}}},
        {"half disc above, clockwise", poly({{{0, 0}, -1}, {{2, 0}, 0}}, true), kPi + 2, -kPi / 2, Vec2{1, k},
         {{0, 0}, {2, 1}}},
        {"closing bulge counts only when closed", poly({{{0, 0}, 0}, {{2, 0}, 1}}, false), 2, 0, std::nullopt,
         {{0, 0}, {2, 0}}},
        {"all vertices coincident", poly({{{5, 5}, 0}, {{5, 5}, 0}, {{5, 5}, 0}}, true), 0, 0, std::nullopt,
         {{5, 5}, {5, 5}}},
    };
    for (const MeasureCase& c : cases) {
        EXPECT_NEAR(polyline_length(c.polyline), c.length, 1e-12) << c.name;
        EXPECT_NEAR(polyline_area(c.polyline), c.area, 1e-12) << c.name;
        const auto centroid = polyline_centroid(c.polyline);
        ASSERT_EQ(centroid.has_value(), c.centroid.has_value()) << c.name;
        if (centroid) {
            EXPECT_THAT(*centroid, NearVec(*c.centroid, 1e-12)) << c.name;
        }
        if (c.bounds.is_empty()) {
            EXPECT_TRUE(polyline_bounds(c.polyline).is_empty()) << c.name;
        } else {
            EXPECT_THAT(polyline_bounds(c.polyline), NearBox(c.bounds.min, c.bounds.max, 1e-15)) << c.name;
        }
    }
}

TEST(PolylineMeasures, MajorArcsAndOffsetOrigins) {
    // A square whose top edge bulges outwards by a major arc (bulge 2).
    const Polyline p = poly({{{10, 10}, 0}, {{12, 10}, 0}, {{12, 12}, 2}, {{10, 12}, 0}}, true);
    const double theta = 4 * std::atan(2.0);
    const double r = 1 / std::sin(theta / 2);
    const double segment_area = r * r * (theta - std::sin(theta)) / 2;
    EXPECT_NEAR(polyline_area(p), 4 + segment_area, 1e-12);
    EXPECT_NEAR(polyline_length(p), 6 + r * theta, 1e-12);
    // Symmetric about x = 11, and the bulge pulls the centroid up.
    const auto c = polyline_centroid(p);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x, 11, 1e-12);
    EXPECT_GT(c->y, 11.5);
    // The arc reaches beyond the vertices: its top and sides enter the box.
    const Vec2 centre{11, 12 + std::sqrt(r * r - 1)};
    EXPECT_THAT(polyline_bounds(p), NearBox(Vec2{11 - r, 10}, Vec2{11 + r, centre.y + r}, 1e-12));
}

TEST(PolylineBounds, SkipsNonFiniteVertices) {
    const Polyline p = poly({{{0, 0}, 0}, {{kNaN, 5}, 0}, {{3, 1}, 0}}, false);
    // The NaN vertex is passed over; each line box falls back to its other end.
    EXPECT_THAT(polyline_bounds(p), NearBox(Vec2{0, 0}, Vec2{3, 5}, 0));
}

}  // namespace
}  // namespace plandrix::geom
