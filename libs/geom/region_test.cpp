#include "geom/region.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "geom/angle.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::geom::region {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using Lines = std::vector<std::vector<Vec2>>;

// The loop rotated to start at its lowest-leftmost point, so loops compare
// whatever vertex a walk started from.
std::vector<Vec2> canonical(std::vector<Vec2> loop) {
    const auto first = std::min_element(loop.begin(), loop.end(), [](Vec2 a, Vec2 b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    std::rotate(loop.begin(), first, loop.end());
    return loop;
}

// A square as four separate lines, each in the direction given.
Lines square_of_lines(double x0, double y0, double size, const std::vector<bool>& forward) {
    const std::vector<Vec2> c = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    Lines out;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a = c[i];
        const Vec2 b = c[(i + 1) % 4];
        out.push_back(forward[i] ? std::vector<Vec2>{a, b} : std::vector<Vec2>{b, a});
    }
    return out;
}

// A closed outline (first point repeated at the end).
std::vector<Vec2> closed_square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
}

std::vector<Vec2> circle_outline(Vec2 c, double r, int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = kTwoPi * (i % n) / n;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

std::size_t edge_count(const Graph& g) {
    std::size_t sum = 0;
    for (const auto& adj : g.neighbours) sum += adj.size();
    return sum / 2;
}

// Vertices where two spans cross in their middles.
std::ptrdiff_t crossing_count(const Graph& g) {
    return std::count_if(g.neighbours.begin(), g.neighbours.end(), [](const auto& adj) { return adj.size() == 4; });
}

// ---- Graph ---------------------------------------------------------------

TEST(RegionGraph, CrossingLinesSplitIntoFiveVerticesAndFourEdges) {
    const Lines lines = {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}};
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    ASSERT_THAT(g->points, SizeIs(5));
    EXPECT_THAT(g->points[1], NearVec(Vec2{1, 1}, 1e-12));
    EXPECT_EQ(edge_count(*g), 4u);
    // Vertices numbered in span order and, within a span, along it; the
    // crossing's neighbours in the order the edges came.
    EXPECT_THAT(g->neighbours[1], ElementsAre(0, 2, 3, 4));
    EXPECT_THAT(g->vertex_sources, ElementsAre(std::pair<std::size_t, std::size_t>{0, 0},
                                               std::pair<std::size_t, std::size_t>{3, 1}));
    EXPECT_EQ(g->edge_sources.find(1, 3), 1u);
    EXPECT_EQ(g->edge_sources.find(0, 1), 0u);
}

TEST(RegionGraph, EndsMergeOnlyInTheSameSnapCell) {
    // Snap cells of 0.1 from the origin (0, 0): 1.04 rounds into the cell of
    // 1.0, while 1.04 and 1.06 fall into neighbouring cells.
    const Lines meeting = {{{0, 0}, {1.0, 0}}, {{1.04, 0}, {2, 1}}};
    const auto g1 = build_graph(meeting, 0.1, 0.0);
    ASSERT_TRUE(g1);
    EXPECT_THAT(g1->points, SizeIs(3));
    EXPECT_EQ(g1->points[1], (Vec2{1.0, 0}));  // the first point of the key wins

    const Lines apart = {{{0, 0}, {1.04, 0}}, {{1.06, 0}, {2, 1}}};
    const auto g2 = build_graph(apart, 0.1, 0.0);
    ASSERT_TRUE(g2);
    EXPECT_THAT(g2->points, SizeIs(4));
}

TEST(RegionGraph, CollinearOverlapsAreNotSplit) {
    const Lines lines = {{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}};
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_THAT(g->points, SizeIs(4));
    EXPECT_THAT(g->neighbours[0], ElementsAre(1));
    EXPECT_THAT(g->neighbours[2], ElementsAre(3));
}

TEST(RegionGraph, SpansNoLongerThanTheSnapToleranceAreDropped) {
    EXPECT_FALSE(build_graph(Lines{{{0, 0}, {0.5, 0}}}, 0.5, 0.0));
    EXPECT_TRUE(build_graph(Lines{{{0, 0}, {0.5000001, 0}}}, 0.5, 0.0));
    EXPECT_FALSE(build_graph(Lines{}, 1e-9, 0.0));
    EXPECT_FALSE(build_graph(Lines{{{0, 0}, {kNaN, 1}}, {{kInf, 0}, {1, 1}}, {{3, 3}}}, 1e-9, 0.0));
    // A NaN snap tolerance works as the smallest one.
    EXPECT_TRUE(build_graph(Lines{{{0, 0}, {1e-9, 0}}}, kNaN, 0.0));
}

TEST(RegionGraph, TJunctionStoppingJustShortStillSplitsBoth) {
    Span bar{{0, 0}, {1, 0}, 0, {0, 1}};
    Span stem{{0.5, 1}, {0.5, 1e-10}, 1, {0, 1}};
    intersect_segments(stem, bar);
    EXPECT_THAT(bar.params, ElementsAre(0.0, 1.0, ::testing::DoubleNear(0.5, 1e-12)));
    EXPECT_THAT(stem.params, ElementsAre(0.0, 1.0, 1.0));  // clamped onto the span

    const auto g = build_graph(Lines{{{0, 0}, {1, 0}}, {{0.5, 1}, {0.5, 1e-10}}}, 1e-6, 0.0);
    ASSERT_TRUE(g);
    EXPECT_THAT(g->points, SizeIs(4));
    EXPECT_THAT(g->neighbours[1], SizeIs(3));
}

TEST(RegionGraph, TJunctionStoppingShortOnACellBorderStillSplits) {
    // Four spans make a 2 × 2 grid of unit cells; the bar runs along the
    // border x = 1 and the stem stops 1e-10 short of it, in the cell before.
    const Lines lines = {{{1, 0}, {1, 2}}, {{0.2, 0.5}, {1 - 1e-10, 0.5}}, {{0, 2}, {0.1, 1.9}}, {{2, 0}, {1.9, 0.1}}};
    const auto g = build_graph(lines, 1e-6, 0.0);
    ASSERT_TRUE(g);
    EXPECT_THAT(g->neighbours[1], SizeIs(3));
    EXPECT_THAT(g->points[1], NearVec(Vec2{1, 0.5}, 1e-12));
}

TEST(RegionGraph, ParallelSpansRecordNothing) {
    Span a{{0, 0}, {1, 0}, 0, {0, 1}};
    Span b{{0, 1}, {1, 1 + 1e-16}, 1, {0, 1}};
    intersect_segments(a, b);
    EXPECT_THAT(a.params, SizeIs(2));
    EXPECT_THAT(b.params, SizeIs(2));
}

TEST(RegionGraph, SpanLimitIsSixtyThousand) {
    // Disjoint short spans spread over a square of cells.
    const auto spans = [](std::size_t count) {
        Lines out;
        for (std::size_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(i % 250);
            const double y = static_cast<double>(i / 250);
            out.push_back({{x, y}, {x + 0.5, y}});
        }
        return out;
    };
    const auto g = build_graph(spans(kMaxSpans), 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points.size(), 2 * kMaxSpans);
    EXPECT_FALSE(build_graph(spans(kMaxSpans + 1), 1e-9, 0.0));
}

TEST(RegionGraph, TooManyCrossingsGiveNone) {
    // Every line crosses every other in the middle: far past the budgets.
    Lines star;
    for (int i = 0; i < 20000; ++i) {
        const double a = kPi * i / 20000;
        star.push_back({{-std::cos(a), -std::sin(a)}, {std::cos(a), std::sin(a)}});
    }
    EXPECT_FALSE(build_graph(star, 1e-9, 0.0));
    star.resize(100);
    EXPECT_TRUE(build_graph(star, 1e-9, 0.0));
}

TEST(RegionGraph, GridOfCrossingLinesFindsEveryCrossing) {
    Lines lines;
    for (int i = 0; i < 100; ++i) {
        lines.push_back({{-1, double(i)}, {100, double(i)}});
        lines.push_back({{double(i), -1}, {double(i), 100}});
    }
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points.size(), 100u * 100u + 400u);
    EXPECT_EQ(edge_count(*g), 200u * 101u);
}

TEST(RegionGraph, LongDiagonalsMeetEveryOtherSpan) {
    // Enough short spans for a 65 × 65 grid; the two diagonals of the box
    // cross each other and five short spans across the first one.
    Lines lines;
    for (int i = 0; i < 4200; ++i) {
        const double x = 200.3 + (i % 60);
        const double y = static_cast<double>(i / 60) * 2.0;
        lines.push_back({{x, y}, {x + 0.25, y + 0.25}});
    }
    lines.push_back({{0, 0}, {300, 300}});
    lines.push_back({{0, 300}, {300, 0}});
    for (int k = 1; k <= 5; ++k) lines.push_back({{10.0 * k - 1, 10.0 * k + 1}, {10.0 * k + 1, 10.0 * k - 1}});
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_EQ(crossing_count(*g), 6);
}

TEST(RegionGraph, SpansAlongTooManyCellsAreTestedAgainstAllOthers) {
    // A drawing a micrometre wide a million units from the origin: the
    // rounding margin around each span covers every cell of the grid, so all
    // spans go the separate way and still meet.
    const Vec2 o{1e6, 1e6};
    Lines lines;
    for (int i = 0; i < 4200; ++i) {
        const Vec2 a = o + Vec2{(i % 60) * 1e-8, (i / 60) * 1e-8};
        lines.push_back({a, a + Vec2{2e-9, 0}});
    }
    lines.push_back({o + Vec2{-1e-7, 1.05e-7}, o + Vec2{1e-6, 1.05e-7}});
    lines.push_back({o + Vec2{5.05e-7, -1e-7}, o + Vec2{5.05e-7, 1e-6}});
    const auto g = build_graph(lines, 1e-10, 0.0);
    ASSERT_TRUE(g);
    EXPECT_EQ(crossing_count(*g), 1);
}

TEST(RegionGraph, RandomSegmentsFindTheSameCrossingsAsEveryPair) {
    // Short and long segments in general position: every crossing found by
    // testing all pairs must split both spans in the graph.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(0.0, 100.0);
    std::uniform_real_distribution<double> step(-4.0, 4.0);
    Lines lines;
    for (int i = 0; i < 3000; ++i) {
        const Vec2 a{coord(rng), coord(rng)};
        const Vec2 b = i % 300 == 0 ? Vec2{coord(rng), coord(rng)} : a + Vec2{step(rng), step(rng)};
        lines.push_back({a, b});
    }
    std::size_t crossings = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            Span s{lines[i][0], lines[i][1], i, {}};
            Span u{lines[j][0], lines[j][1], j, {}};
            intersect_segments(s, u);
            crossings += s.params.size();
        }
    }
    ASSERT_GT(crossings, 1000u);
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points.size(), 2 * lines.size() + crossings);
    EXPECT_EQ(edge_count(*g), lines.size() + 2 * crossings);
}

TEST(RegionGraph, GapsBridgeOnlyAboveTheSnapTolerance) {
    const Lines lines = {{{0, 0}, {1, 0}}, {{1.09, 0}, {2, 0}}};
    const auto plain = build_graph(lines, 0.1, 0.1);
    ASSERT_TRUE(plain);
    EXPECT_THAT(plain->neighbours[1], ElementsAre(0));

    const auto bridged = build_graph(lines, 1e-9, 0.1);
    ASSERT_TRUE(bridged);
    EXPECT_THAT(bridged->neighbours[1], ElementsAre(0, 2));
    EXPECT_THAT(bridged->neighbours[2], ElementsAre(3, 1));
    // The bridge carries the source of the first end's own span.
    EXPECT_EQ(bridged->edge_sources.find(1, 2), 0u);
    // The far ends stay loose: each end takes part in one bridge at most.
    EXPECT_THAT(bridged->neighbours[0], SizeIs(1));

    // An infinite gap tolerance joins nothing.
    EXPECT_THAT(build_graph(lines, 1e-9, kInf)->neighbours[1], SizeIs(1));
}

TEST(RegionGraph, BridgeSkipsTheEndsOwnNeighbour) {
    // (0, 0)'s nearest end is the other end of its own short line; the bridge
    // goes to the next nearest instead.
    const Lines lines = {{{0, 0}, {0.05, 0}}, {{-0.09, 0}, {-0.09, -1}}};
    const auto g = build_graph(lines, 1e-9, 0.1);
    ASSERT_TRUE(g);
    EXPECT_THAT(g->neighbours[0], ElementsAre(1, 2));
    EXPECT_THAT(g->neighbours[1], ElementsAre(0));
}

// ---- Faces and boundaries --------------------------------------------------

TEST(RegionFaces, SquareOfLinesIsCounterClockwiseWhateverTheirDirections) {
    const std::vector<std::vector<bool>> directions = {
        {true, true, true, true}, {false, false, false, false}, {true, false, true, false}, {false, true, true, false}};
    const std::vector<Vec2> expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& dir : directions) {
        const auto face = face_around_point(square_of_lines(0, 0, 10, dir), {3, 4}, 1e-9, 0.0);
        ASSERT_TRUE(face);
        EXPECT_EQ(canonical(*face), expected);
        EXPECT_DOUBLE_EQ(signed_area(*face), 100.0);
    }
}

TEST(RegionFaces, PointOutsideEverythingGivesNone) {
    const Lines lines = square_of_lines(0, 0, 10, {true, true, true, true});
    EXPECT_FALSE(face_around_point(lines, {15, 5}, 1e-9, 0.0));
    EXPECT_FALSE(face_around_point(lines, {-5, 5}, 1e-9, 0.0));
    EXPECT_FALSE(hatch_boundary(lines, {5, 15}, 1e-9, 0.0));
    EXPECT_FALSE(hatch_boundary(Lines{}, {5, 5}, 1e-9, 0.0));
}

TEST(RegionFaces, SquareInsideSquareGivesOuterLoopAndIsland) {
    Lines lines = square_of_lines(0, 0, 10, {true, true, false, true});
    lines.push_back(closed_square(3, 3, 4));

    const auto ring = hatch_boundary(lines, {1, 1}, 1e-9, 0.0);
    ASSERT_TRUE(ring);
    EXPECT_EQ(canonical(ring->outer), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_THAT(ring->sources, ElementsAre(0, 1, 2, 3));
    ASSERT_THAT(ring->islands, SizeIs(1));
    EXPECT_EQ(canonical(ring->islands[0].points), (std::vector<Vec2>{{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
    EXPECT_GT(signed_area(ring->islands[0].points), 0.0);
    EXPECT_THAT(ring->islands[0].sources, ElementsAre(4));

    const auto inner = hatch_boundary(lines, {5, 5}, 1e-9, 0.0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(canonical(inner->outer), (std::vector<Vec2>{{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
    EXPECT_THAT(inner->sources, ElementsAre(4));
    EXPECT_THAT(inner->islands, IsEmpty());
}

TEST(RegionFaces, CircleIslandAndNestedIslands) {
    Lines lines = {closed_square(0, 0, 20), circle_outline({10, 10}, 5, 64), circle_outline({10, 10}, 2, 64)};
    // Both circles lie inside the square's area; neither holds the point.
    const auto b = hatch_boundary(lines, {1, 1}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    ASSERT_THAT(b->islands, SizeIs(2));
    EXPECT_THAT(b->islands[0].sources, ElementsAre(1));
    EXPECT_THAT(b->islands[1].sources, ElementsAre(2));
    // Between the circles: the outer circle with the small one as island; the
    // square lies outside and is no island.
    const auto ring = hatch_boundary(lines, {13.5, 10}, 1e-9, 0.0);
    ASSERT_TRUE(ring);
    EXPECT_THAT(ring->sources, ElementsAre(1));
    ASSERT_THAT(ring->islands, SizeIs(1));
    EXPECT_THAT(ring->islands[0].sources, ElementsAre(2));
}

TEST(RegionFaces, StrayLinesAreIgnored) {
    Lines lines = square_of_lines(0, 0, 10, {true, true, true, true});
    lines.push_back({{10, 5}, {15, 5}});  // sticks out of the right side
    lines.push_back({{2, 2}, {4, 4}});    // a tree component inside
    const auto b = hatch_boundary(lines, {6, 3}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(canonical(b->outer), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}));
    EXPECT_THAT(b->islands, IsEmpty());

    // Pruning removes both the stray line and the loose diagonal.
    const auto square = outer_boundary(lines, 1e-9, 0.0);
    ASSERT_TRUE(square);
    EXPECT_EQ(canonical(*square), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}));
}

TEST(RegionFaces, IslandTouchingTheOuterLoopShapesIt) {
    Lines lines = {closed_square(0, 0, 10), {{0, 5}, {2, 3}, {4, 5}, {2, 7}, {0, 5}}};
    const auto b = hatch_boundary(lines, {8, 5}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_THAT(b->islands, IsEmpty());
    EXPECT_NEAR(signed_area(b->outer), 100.0 - 8.0, 1e-9);
    EXPECT_THAT(b->sources, ElementsAre(0, 1));
}

TEST(RegionFaces, GapsWithinTheGapToleranceAreBridged) {
    // The left side stops 0.05 short of the bottom-left corner.
    const Lines lines = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0.05}}};
    EXPECT_FALSE(hatch_boundary(lines, {5, 5}, 1e-9, 0.0));
    EXPECT_FALSE(hatch_boundary(lines, {5, 5}, 1e-9, 0.04));
    const auto b = hatch_boundary(lines, {5, 5}, 1e-9, 0.1);
    ASSERT_TRUE(b);
    EXPECT_THAT(b->outer, SizeIs(5));
    EXPECT_NEAR(signed_area(b->outer), 100.0, 1e-9);
    EXPECT_THAT(b->sources, ElementsAre(0, 1, 2, 3));
}

TEST(RegionFaces, FaceOfAGridCell) {
    Lines lines;
    for (int i = 0; i <= 50; ++i) {
        lines.push_back({{0, double(i)}, {50, double(i)}});
        lines.push_back({{double(i), 0}, {double(i), 50}});
    }
    const auto b = hatch_boundary(lines, {17.5, 33.25}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(canonical(b->outer), (std::vector<Vec2>{{17, 33}, {18, 33}, {18, 34}, {17, 34}}));
    EXPECT_THAT(b->sources, ElementsAre(35, 37, 66, 68));
}

TEST(RegionFaces, TraceFaceStopsAtLimitsAndBadIndices) {
    const auto g = build_graph(Lines{closed_square(0, 0, 1)}, 1e-9, 0.0);
    ASSERT_TRUE(g);
    const auto face = trace_face(*g, 0, 1, 16);
    ASSERT_TRUE(face);
    EXPECT_THAT(*face, ElementsAre(0, 1, 2, 3));
    EXPECT_FALSE(trace_face(*g, 0, 1, 3));
    EXPECT_FALSE(trace_face(*g, 0, 99, 16));

    // A lone line: the walk turns back at its end and returns.
    const auto line = build_graph(Lines{{{0, 0}, {1, 0}}}, 1e-9, 0.0);
    ASSERT_TRUE(line);
    EXPECT_THAT(trace_face(*line, 0, 1, 16).value_or(std::vector<std::size_t>{}), ElementsAre(0, 1));
}

TEST(RegionFaces, ComponentsAndPruning) {
    Lines lines = {closed_square(0, 0, 1), {{5, 5}, {6, 6}}, {{1, 1}, {2, 2}, {3, 1}}};
    const auto g = build_graph(lines, 1e-9, 0.0);
    ASSERT_TRUE(g);
    EXPECT_THAT(components(*g), ElementsAre(0, 0, 0, 0, 1, 1, 0, 0));
    const Graph pruned = prune_dangling(*g);
    EXPECT_THAT(pruned.edge_sources, IsEmpty());
    EXPECT_THAT(pruned.vertex_sources, IsEmpty());
    EXPECT_EQ(pruned.points, g->points);
    for (std::size_t v = 0; v < 4; ++v) EXPECT_THAT(pruned.neighbours[v], SizeIs(2));
    for (std::size_t v = 4; v < 8; ++v) EXPECT_THAT(pruned.neighbours[v], IsEmpty());
}

TEST(RegionFaces, OuterBoundaryOfSeveralPartsIsNone) {
    EXPECT_FALSE(outer_boundary(Lines{closed_square(0, 0, 1), closed_square(5, 5, 1)}, 1e-9, 0.0));
    EXPECT_FALSE(outer_boundary(Lines{{{0, 0}, {1, 1}}}, 1e-9, 0.0));
    // Two overlapping squares form one outline around both.
    const auto both = outer_boundary(Lines{closed_square(0, 0, 2), closed_square(1, 1, 2)}, 1e-9, 0.0);
    ASSERT_TRUE(both);
    EXPECT_EQ(canonical(*both), (std::vector<Vec2>{{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {0, 2}}));
}

TEST(RegionFaces, InteriorPoint) {
    const auto rect = interior_point(std::vector<Vec2>{{0, 0}, {8, 0}, {8, 2}, {0, 2}});
    ASSERT_TRUE(rect);
    EXPECT_THAT(*rect, NearVec(Vec2{4, 1}, 1e-12));

    // A U whose arms every scan line crosses: the wider left arm wins.
    const std::vector<Vec2> u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {4, 2}, {4, 10}, {0, 10}};
    const auto p = interior_point(u);
    ASSERT_TRUE(p);
    EXPECT_THAT(*p, NearVec(Vec2{2, 5}, 1e-12));
    EXPECT_TRUE(point_in_polygon(u, *p));

    EXPECT_FALSE(interior_point(std::vector<Vec2>{{0, 0}, {1, 1}}));
    EXPECT_FALSE(interior_point(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(interior_point(std::vector<Vec2>{{kNaN, 0}, {kInf, 1}, {1, kNaN}}));
}

// ---- Snapping open ends -------------------------------------------------------

TEST(RegionSnap, OpenEndsMoveOntoNearbyPolylines) {
    const double r = 0.1;
    const double d = 0.001;
    const Lines lines = {{{0, 0}, {10, 0}}, {{7, 5}, {7, 0.05}}, {{3, 5}, {3, 0.05}}};
    const auto out = snap_open_ends(lines, r, d);
    EXPECT_THAT(out[0], ElementsAre(Vec2{0, 0}, Vec2{3, 0}, Vec2{7, 0}, Vec2{10, 0}));
    EXPECT_THAT(out[1], ElementsAre(Vec2{7, 5}, Vec2{7, 0}));
    EXPECT_THAT(out[2], ElementsAre(Vec2{3, 5}, Vec2{3, 0}));
    // The input is left alone.
    EXPECT_THAT(lines[0], SizeIs(2));
}

TEST(RegionSnap, EndsNearVerticesTouchingEndsAndClosedOutlines) {
    const double r = 0.1;
    const double d = 0.001;
    struct Case {
        const char* name;
        Lines in;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"nearest point within d of a vertex: moved, nothing inserted",
         {{{0, 0}, {5, 0}, {10, 0}}, {{5.0005, 5}, {5.0005, 0.05}}},
         {{{0, 0}, {5, 0}, {10, 0}}, {{5.0005, 5}, {5.0005, 0}}}},
        {"end already touching stays",
         {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0.0005}}},
         {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0.0005}}}},
        {"end beyond reach stays",
         {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0.2}}},
         {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0.2}}}},
        {"closed outline keeps its ends but takes a vertex",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0005}}, {{-0.05, -50}, {-0.05, 50}}, {{5, -5}, {5, -0.05}}},
         {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0005}}, {{-0.05, -50}, {-0.05, 50}}, {{5, -5}, {5, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snap_open_ends(c.in, r, d), c.expected);
    }
}

TEST(RegionSnap, NothingChangesWithoutAUsableReach) {
    const Lines lines = {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0.05}}};
    EXPECT_EQ(snap_open_ends(lines, 0.1, 0.1), lines);
    EXPECT_EQ(snap_open_ends(lines, 0.1, 0.2), lines);
    EXPECT_EQ(snap_open_ends(lines, kInf, 0.0), lines);
    EXPECT_EQ(snap_open_ends(lines, 0.1, kNaN), lines);
    EXPECT_EQ(boundary_loops(lines, 0.1, 0.0)[1].back(), (Vec2{5, 0}));
}

// Every segment of every other polyline scanned in order: the plain form of
// the snapping, to check the indexed one against.
Lines snap_by_scanning(const Lines& in, double r, double d) {
    Lines out = in;
    struct Insertion {
        std::size_t target, segment;
        double param;
        Vec2 point;
    };
    std::vector<Insertion> insertions;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i].size() < 2 || (in[i].back() - in[i].front()).length() <= d) continue;
        for (const bool at_start : {true, false}) {
            const Vec2 end = at_start ? in[i].front() : in[i].back();
            bool touches = false;
            std::optional<Insertion> best;
            double best_dist = 0.0;
            for (std::size_t j = 0; j < in.size(); ++j) {
                for (std::size_t k = 0; j != i && k + 1 < in[j].size(); ++k) {
                    const Vec2 a = in[j][k];
                    const Vec2 b = in[j][k + 1];
                    const double param = std::clamp((end - a).dot(b - a) / (b - a).dot(b - a), 0.0, 1.0);
                    const Vec2 near = a + (b - a) * param;
                    const double dist = (near - end).length();
                    touches = touches || dist <= d;
                    if (dist <= r && (!best || dist < best_dist)) {
                        best = Insertion{j, k, param, near};
                        best_dist = dist;
                    }
                }
            }
            if (touches || !best) continue;
            (at_start ? out[i].front() : out[i].back()) = best->point;
            if ((best->point - in[best->target][best->segment]).length() > d &&
                (best->point - in[best->target][best->segment + 1]).length() > d)
                insertions.push_back(*best);
        }
    }
    std::sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        return std::tie(b.target, b.segment, b.param) < std::tie(a.target, a.segment, a.param);
    });
    for (const auto& ins : insertions)
        out[ins.target].insert(out[ins.target].begin() + static_cast<std::ptrdiff_t>(ins.segment) + 1, ins.point);
    return out;
}

TEST(RegionSnap, IndexedSearchMatchesAFullScan) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coord(0.0, 60.0);
    std::uniform_real_distribution<double> step(-3.0, 3.0);
    Lines lines;
    for (int i = 0; i < 800; ++i) {
        // Open polylines of one to three segments, a few of them long.
        std::vector<Vec2> pl{{coord(rng), coord(rng)}};
        const int segments = 1 + i % 3;
        for (int k = 0; k < segments; ++k)
            pl.push_back(i % 100 == 0 ? Vec2{coord(rng), coord(rng)} : pl.back() + Vec2{step(rng), step(rng)});
        lines.push_back(pl);
    }
    const auto expected = snap_by_scanning(lines, 0.3, 1e-6);
    ASSERT_NE(expected, lines);
    EXPECT_EQ(snap_open_ends(lines, 0.3, 1e-6), expected);
}

TEST(RegionSnap, SnappedEndsCloseAHatchBoundary) {
    // The left side stops 0.05 short of the bottom; snapping closes it, and the
    // boundary is found without any gap tolerance.
    const Lines lines = {{{-1, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0.05}}};
    EXPECT_FALSE(hatch_boundary(lines, {5, 5}, 1e-9, 0.0));
    const auto snapped = snap_open_ends(lines, 0.1, 1e-9);
    const auto b = hatch_boundary(snapped, {5, 5}, 1e-9, 0.0);
    ASSERT_TRUE(b);
    EXPECT_EQ(canonical(b->outer), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

}  // namespace
}  // namespace plandrix::geom::region
