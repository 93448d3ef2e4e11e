#include "engine/poly_segments.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using doc::Vec2;
using geom::PolyVertex;
using geom::Segment;
using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

std::vector<PolyVertex> square() {
    return {{{0, 0}, 0.1, 0, 0}, {{1, 0}, 0.2, 0, 0}, {{1, 1}, 0.3, 0, 0}, {{0, 1}, 0.4, 0, 0}};
}

TEST(PolylineSegmentsInRange, RangesOverTheVertexList) {
    const std::vector<PolyVertex> v = square();
    struct Case {
        std::size_t first, last, n;
        std::vector<BulgeSegment> expected;
    };
    const Case cases[] = {
        // Closed: the last edge runs back to vertex 0.
        {0, 4, 4,
         {{{0, 0}, {1, 0}, 0.1}, {{1, 0}, {1, 1}, 0.2}, {{1, 1}, {0, 1}, 0.3}, {{0, 1}, {0, 0}, 0.4}}},
        // Open: three edges.
        {0, 3, 4, {{{0, 0}, {1, 0}, 0.1}, {{1, 0}, {1, 1}, 0.2}, {{1, 1}, {0, 1}, 0.3}}},
        // A count larger than the list: the missing indices are skipped.
        {2, 7, 6, {{{1, 1}, {0, 1}, 0.3}}},
        {3, 2, 4, {}},
        {0, 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " n=" << c.n);
        EXPECT_EQ(polyline_segments_in_range(v, c.first, c.last, c.n), c.expected);
    }
}

TEST(PolylineSegmentsInRange, ThreeDimensionalVerticesDropZAndBulge) {
    const std::vector<doc::Vec3> v{{0, 0, 5}, {2, 0, 6}, {2, 2, 7}};
    EXPECT_THAT(polyline_segments_in_range(v, 0, 3, 3),
                ElementsAre(BulgeSegment{{0, 0}, {2, 0}, 0}, BulgeSegment{{2, 0}, {2, 2}, 0},
                            BulgeSegment{{2, 2}, {0, 0}, 0}));
}

TEST(AppendPieceVertices, LinesAndArcsInBothDirections) {
    std::vector<PolyVertex> out{{{-5, -5}, 0, 1, 1}};  // kept as it is
    const Segment pieces[] = {
        {Segment::Line{{3, 4}, {5, 6}}},
        // Quarter arc about the origin, radius 2, from 0 to 90°.
        {Segment::Arc{true, {0, 0}, 2, 0, kPi / 2}},
        {Segment::Arc{false, {0, 0}, 2, 0, kPi / 2}},
        // Equal angles: a full turn.
        {Segment::Arc{true, {0, 0}, 1, 1, 1}},
    };
    append_piece_vertices(out, pieces);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], (PolyVertex{{-5, -5}, 0, 1, 1}));
    EXPECT_EQ(out[1], (PolyVertex{{3, 4}, 0, 0, 0}));
    EXPECT_NEAR(out[2].p.x, 2, 1e-12);
    EXPECT_NEAR(out[2].p.y, 0, 1e-12);
    EXPECT_NEAR(out[2].bulge, std::tan(kPi / 8), 1e-12);
    // Clockwise: starts at the end angle.
    EXPECT_NEAR(out[3].p.x, 0, 1e-12);
    EXPECT_NEAR(out[3].p.y, 2, 1e-12);
    EXPECT_NEAR(out[3].bulge, -std::tan(kPi / 8), 1e-12);
    EXPECT_GT(out[4].bulge, 1e15);  // tan(π/2)
    EXPECT_EQ(out[4].start_width, 0.0);
}

TEST(ReversePolylineVertices, EveryEdgeKeepsItsShape) {
    const std::vector<PolyVertex> open{{{0, 0}, 0.5, 1, 2}, {{10, 0}, 0.25, 3, 4}, {{10, 10}, 9, 9, 9}};
    EXPECT_THAT(reverse_polyline_vertices(open, 3, false),
                ElementsAre(PolyVertex{{10, 10}, -0.25, 4, 3}, PolyVertex{{10, 0}, -0.5, 2, 1},
                            PolyVertex{{0, 0}, 0, 0, 0}));
    // Closed: the closing edge (leaving the old last vertex) now leaves the
    // old first vertex, reversed.
    EXPECT_THAT(reverse_polyline_vertices(open, 3, true),
                ElementsAre(PolyVertex{{10, 10}, -0.25, 4, 3}, PolyVertex{{10, 0}, -0.5, 2, 1},
                            PolyVertex{{0, 0}, -9, 9, 9}));
    EXPECT_THAT(reverse_polyline_vertices(open, 1, false), ElementsAre(open[0]));
    EXPECT_TRUE(reverse_polyline_vertices({}, 0, true).empty());
    // A count past the list's end reverses only what is there.
    EXPECT_EQ(reverse_polyline_vertices(open, 9, false).size(), 3u);
}

TEST(CompareSegmentDistance, MeasuresToTheNearestPoint) {
    const Vec2 p{3, 4};
    struct Case {
        Segment segment;
        double distance;
    };
    const Case cases[] = {
        {{Segment::Line{{0, 0}, {0, 0}}}, 5},          // zero length: from its start
        {{Segment::Line{{0, 0}, {1, 0}}}, std::hypot(2, 4)},  // beyond the end: to the end
        {{Segment::Line{{-10, 0}, {10, 0}}}, 4},       // projection inside
        {{Segment::Arc{true, {0, 0}, 1, 0, kPi / 2}}, 4},         // radial projection within the sweep
        {{Segment::Arc{true, {0, 0}, 1, kPi, 3 * kPi / 2}}, std::hypot(4, 4)},  // nearer end (-1,0)
    };
    for (const Case& c : cases) EXPECT_NEAR(segment_distance(p, c.segment), c.distance, 1e-12);

    const Segment near{Segment::Line{{-10, 0}, {10, 0}}};
    const Segment far{Segment::Line{{0, -10}, {1, -10}}};
    EXPECT_EQ(compare_segment_distance(p, near, far), std::strong_ordering::less);
    EXPECT_EQ(compare_segment_distance(p, far, near), std::strong_ordering::greater);
    EXPECT_EQ(compare_segment_distance(p, near, near), std::strong_ordering::equal);
    // A distance that is not a number sorts after every number.
    const Segment nan_line{Segment::Line{{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 0}}};
    EXPECT_EQ(compare_segment_distance(p, far, nan_line), std::strong_ordering::less);
}

TEST(NearestSegment, FirstOfEquallyNearPiecesWins) {
    const Vec2 p{0, 0};
    const std::vector<Segment> pieces{
        {Segment::Line{{-1, 3}, {1, 3}}},
        {Segment::Line{{-1, 2}, {1, 2}}},
        {Segment::Line{{-1, -2}, {1, -2}}},  // as near as the second
        {Segment::Arc{true, {0, 0}, 5, 0, kPi}},
    };
    EXPECT_EQ(nearest_segment(p, pieces), 1u);
    EXPECT_EQ(nearest_segment(p, {}), std::nullopt);
}

}  // namespace
}  // namespace plandrix::engine
