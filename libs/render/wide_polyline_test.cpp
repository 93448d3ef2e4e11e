#include "render/wide_polyline.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "render/points_testing.hpp"

namespace plandrix::render {
namespace {

using doc::Vec2;
using testing_support::expect_points_near;

using doc::LwPolyline;
using Points = std::vector<Vec2>;

doc::PolyVertex vertex(double x, double y, double w0 = 0, double w1 = 0, double bulge = 0) {
    return {{x, y}, bulge, w0, w1};
}

LwPolyline polyline(std::vector<doc::PolyVertex> vs, double const_width = 0, bool plinegen = false) {
    LwPolyline pl;
    pl.vertices = std::move(vs);
    pl.const_width = const_width;
    pl.plinegen = plinegen;
    return pl;
}

doc::Linetype pattern(std::vector<double> lengths) {
    doc::Linetype lt{"T", "", {}};
    for (double l : lengths) {
        doc::LinetypeElement e;
        e.length = l;
        lt.pattern.push_back(e);
    }
    return lt;
}

// The (left, right) edge pair at each end of every quad.
double half_width_at_quad_start(const Points& t, std::size_t quad) {
    return (t[6 * quad] - t[6 * quad + 1]).length() / 2;
}

TEST(PolylineWidthStrips, ConstantAndTaperedStraightSegments) {
    expect_points_near(polyline_width_strips(polyline({vertex(0, 0), vertex(10, 0)}, 2), 0.01),
                {{0, 1}, {0, -1}, {10, -1}, {0, 1}, {10, -1}, {10, 1}});
    // Start width 0, end width 2: a wedge whose far end is 2 wide.
    expect_points_near(polyline_width_strips(polyline({vertex(0, 0, 0, 2), vertex(10, 0)}), 0.01),
                {{0, 0}, {0, 0}, {10, -1}, {0, 0}, {10, -1}, {10, 1}});
    // A constant width of 0 or below leaves the vertex widths in charge.
    const Points per_vertex = polyline_width_strips(polyline({vertex(0, 0, 4, 4), vertex(10, 0)}), 0.01);
    EXPECT_EQ(polyline_width_strips(polyline({vertex(0, 0, 4, 4), vertex(10, 0)}, -3), 0.01), per_vertex);
    EXPECT_NEAR(half_width_at_quad_start(per_vertex, 0), 2.0, 1e-12);
}

TEST(PolylineWidthStrips, SegmentsTakeTheWidthsOfTheirOwnStartVertex) {
    // Closed triangle: the closing segment takes the last vertex's widths.
    LwPolyline closed = polyline({vertex(0, 0, 2, 2), vertex(10, 0, 4, 4), vertex(0, 10, 6, 6)});
    closed.closed = true;
    const Points t = polyline_width_strips(closed, 0.01);
    ASSERT_EQ(t.size(), 18u);
    EXPECT_NEAR(half_width_at_quad_start(t, 0), 1.0, 1e-12);
    EXPECT_NEAR(half_width_at_quad_start(t, 1), 2.0, 1e-12);
    EXPECT_NEAR(half_width_at_quad_start(t, 2), 3.0, 1e-12);
    // A repeated vertex adds no segment and does not shift the widths of the
    // segments after it.
    const Points repeated =
        polyline_width_strips(polyline({vertex(0, 0, 2, 2), vertex(0, 0, 8, 8), vertex(10, 0, 4, 4), vertex(10, 10)}), 0.01);
    ASSERT_EQ(repeated.size(), 12u);
    EXPECT_NEAR(half_width_at_quad_start(repeated, 0), 4.0, 1e-12);
    EXPECT_NEAR(half_width_at_quad_start(repeated, 1), 2.0, 1e-12);
}

TEST(PolylineWidthStrips, BulgedSegmentFollowsTheArc) {
    // A half circle about (1, 0) of radius 1, widening from 0.2 to 0.6.
    const Points t = polyline_width_strips(polyline({vertex(0, 0, 0.2, 0.6, 1.0), vertex(2, 0)}), 0.001);
    ASSERT_GT(t.size(), 60u);
    ASSERT_EQ(t.size() % 6, 0u);
    const std::size_t quads = t.size() / 6;
    for (std::size_t q = 0; q < quads; ++q) {
        const double w = 0.2 + 0.4 * static_cast<double>(q) / static_cast<double>(quads);
        const Vec2 on_arc = (t[6 * q] + t[6 * q + 1]) * 0.5;
        EXPECT_NEAR((on_arc - Vec2{1, 0}).length(), 1.0, 1e-9) << "quad " << q;
        EXPECT_NEAR((t[6 * q] - t[6 * q + 1]).length(), w, 1e-9) << "quad " << q;
    }
}

TEST(PolylineWidthStrips, CoincidentPointsGiveADegenerateQuad) {
    // A bulge on a zero-length span keeps it as a segment of two equal points.
    const Points t = polyline_width_strips(polyline({vertex(5, 5, 0, 0, 0.5), vertex(5, 5), vertex(9, 5)}, 1), 0.01);
    ASSERT_EQ(t.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(t[i], (Vec2{5, 5}));
    expect_points_near({t.begin() + 6, t.end()}, {{5, 5.5}, {5, 4.5}, {9, 4.5}, {5, 5.5}, {9, 4.5}, {9, 5.5}});
}

WidthPath straight_path() {
    return {{{0, 0}, {1, 0}, 1.0, 0.0}, {{10, 0}, {1, 0}, 3.0, 10.0}};
}

TEST(SampleWidthPath, InterpolatesAndClampsToTheEnds) {
    EXPECT_FALSE(sample_width_path({}, 1.0));
    const WidthPath path = straight_path();
    const auto mid = sample_width_path(path, 2.5);
    ASSERT_TRUE(mid);
    EXPECT_EQ(*mid, (WidthSample{{2.5, 0}, {1, 0}, 1.5, 2.5}));
    const auto before = sample_width_path(path, -4);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->position, (Vec2{0, 0}));
    EXPECT_EQ(before->half_width, 1.0);
    EXPECT_EQ(sample_width_path(path, 12), path.back());
}

Points centre(const DashedWidePolyline& d, std::size_t i) { return d.centre_lines.at(i); }

TEST(DashedWidePolyline, PatternRestartsAtVerticesUnlessGenerationRunsItOn) {
    const auto corner = [](bool plinegen) {
        return polyline({vertex(0, 0), vertex(10, 0), vertex(10, 10)}, 1, plinegen);
    };
    const doc::Linetype dash5gap3 = pattern({5, -3});

    const DashedWidePolyline per_vertex = dashed_wide_polyline(corner(false), 0.01, dash5gap3, 1.0, 0.0);
    ASSERT_EQ(per_vertex.centre_lines.size(), 4u);
    expect_points_near(centre(per_vertex, 0), {{0, 0}, {5, 0}});
    expect_points_near(centre(per_vertex, 1), {{8, 0}, {10, 0}});
    expect_points_near(centre(per_vertex, 2), {{10, 0}, {10, 5}});
    expect_points_near(centre(per_vertex, 3), {{10, 8}, {10, 10}});
    EXPECT_EQ(per_vertex.triangles.size(), 4u * 6);

    const DashedWidePolyline run_on = dashed_wide_polyline(corner(true), 0.01, dash5gap3, 1.0, 0.0);
    ASSERT_EQ(run_on.centre_lines.size(), 3u);
    // The middle dash runs round the corner.
    expect_points_near(centre(run_on, 1), {{8, 0}, {10, 0}, {10, 0}, {10, 3}});
    expect_points_near(centre(run_on, 2), {{10, 6}, {10, 10}});
    expect_points_near({run_on.triangles.begin() + 6, run_on.triangles.begin() + 12},
                {{8, 0.5}, {8, -0.5}, {10, -0.5}, {8, 0.5}, {10, -0.5}, {10, 0.5}});
}

TEST(DashedWidePolyline, UnusablePatternGivesOneSolidBandPerPath) {
    const LwPolyline pl = polyline({vertex(0, 0, 1, 3), vertex(10, 0), vertex(10, 10)});
    // The pattern is shorter than the dash tolerance.
    const DashedWidePolyline d = dashed_wide_polyline(pl, 0.01, pattern({0.1, -0.1}), 1.0, 1.0);
    EXPECT_EQ(d.triangles, polyline_width_strips(pl, 0.01));
    ASSERT_EQ(d.centre_lines.size(), 2u);
    // Per-vertex widths 1 to 3 on the first segment: a band widening linearly.
    expect_points_near({d.triangles.begin(), d.triangles.begin() + 6},
                {{0, 0.5}, {0, -0.5}, {10, -1.5}, {0, 0.5}, {10, -1.5}, {10, 1.5}});
    EXPECT_TRUE(d.dots.empty());
}

TEST(DashedWidePolyline, DotsArePointsOnThinBandsAndLinesAcrossWideOnes) {
    const doc::Linetype dash_dot = pattern({2, -1, 0, -1});
    const DashedWidePolyline thin = dashed_wide_polyline(polyline({vertex(0, 0), vertex(8, 0)}), 0.01, dash_dot, 1.0, 0.0);
    ASSERT_EQ(thin.dots.size(), 2u);
    EXPECT_EQ(thin.dots[0], (Points{{3, 0}}));
    EXPECT_EQ(thin.dots[1], (Points{{7, 0}}));

    const DashedWidePolyline wide =
        dashed_wide_polyline(polyline({vertex(0, 0), vertex(8, 0)}, 2), 0.01, dash_dot, 1.0, 0.0);
    ASSERT_EQ(wide.dots.size(), 2u);
    EXPECT_EQ(wide.dots[0], (Points{{3, 1}, {3, -1}}));
    EXPECT_EQ(wide.centre_lines.size(), 2u);
}

}  // namespace
}  // namespace plandrix::render
