#include "engine/cmd/modify/segment_chain.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine::cmd::modify {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(SegmentChain, CircleGivesTwoHalfArcsAndBulgesOfOne) {
    const auto chain = geometry_segments(doc::Circle{{1, 1, 5}, -2.0});
    ASSERT_TRUE(chain);
    EXPECT_TRUE(chain->closed);
    ASSERT_EQ(chain->segments.size(), 2u);
    const auto& first = std::get<geom::Segment::Arc>(chain->segments[0].shape);
    EXPECT_EQ(first.radius, 2.0);
    const auto vertices = segments_to_polyline(*chain);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_NEAR(vertices[0].p.x, 3.0, 1e-12);
    EXPECT_NEAR(vertices[1].p.x, -1.0, 1e-12);
    EXPECT_NEAR(vertices[0].bulge, 1.0, 1e-12);
    EXPECT_NEAR(vertices[1].bulge, 1.0, 1e-12);
    EXPECT_NEAR(segments_length(chain->segments), 4 * kPi, 1e-12);
}

TEST(SegmentChain, ArcsAndPolylinesByKind) {
    const auto arc = geometry_segments(doc::Arc{{0, 0, 0}, -1.0, -kPi / 2, kPi / 2});
    ASSERT_TRUE(arc);
    const auto& a = std::get<geom::Segment::Arc>(arc->segments[0].shape);
    EXPECT_EQ(a.radius, 1.0);
    EXPECT_NEAR(a.start_angle, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(a.end_angle, kPi / 2, 1e-12);

    const auto p3 = geometry_segments(doc::Polyline3d{{{0, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 1, 0}}, true});
    ASSERT_TRUE(p3);
    ASSERT_EQ(p3->segments.size(), 3u);  // the repeated point gives nothing
    EXPECT_EQ(std::get<geom::Segment::Line>(p3->segments[2].shape).end, (doc::Vec2{0, 0}));

    const auto zero = geometry_segments(doc::Line{{2, 2, 0}, {2, 2, 0}});
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->segments.size(), 1u);
    EXPECT_FALSE(geometry_segments(doc::Point{{1, 1, 0}}));
    EXPECT_FALSE(geometry_segments(doc::Ray{{{0, 0, 0}, {1, 0, 0}}}));
    EXPECT_FALSE(geometry_segments(doc::Polyline3d{{{0, 0, 0}}, false}));
}

TEST(SegmentChain, PolylineVerticesParametersAndReversal) {
    SegmentChain open{{{geom::Segment::Line{{0, 0}, {1, 0}}}, {geom::Segment::Line{{1, 0}, {1, 1}}}}, false};
    EXPECT_EQ(segments_to_polyline(open).size(), 3u);
    SegmentChain closed = open;
    closed.closed = true;
    EXPECT_EQ(segments_to_polyline(closed).size(), 2u);
    EXPECT_DOUBLE_EQ(segments_param_at(open.segments, {1, 5}), 2.0);
    EXPECT_DOUBLE_EQ(segments_param_at(open.segments, {0.25, -1}), 0.25);
    EXPECT_EQ(segments_param_at({}, {1, 1}), 0.0);

    SegmentChain cw{{{geom::Segment::Arc{false, {0, 0}, 1.0, 0.0, kPi / 2}}}, false};
    EXPECT_NEAR(segments_to_polyline(cw)[0].bulge, -std::tan(kPi / 8), 1e-12);
    cw.segments.push_back({geom::Segment::Line{{1, 0}, {2, 0}}});
    const SegmentChain back = segments_reversed(cw);
    EXPECT_EQ(std::get<geom::Segment::Line>(back.segments[0].shape).start, (doc::Vec2{2, 0}));
    EXPECT_TRUE(std::get<geom::Segment::Arc>(back.segments[1].shape).ccw);
    EXPECT_EQ(segments_reversed(back), cw);
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
