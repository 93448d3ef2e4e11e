#include "render/clip.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "render/fill.hpp"

namespace plandrix::render {

// The inside test and the crossing search read a grid of cells rather than
// the 64 bands; these are the band scans themselves, edge by edge as listed.
struct ClipRegionReference {
    static bool contains(const ClipRegion& r, double x, double y) { return r.band_contains(x, y); }
    static std::vector<double> crossings(const ClipRegion& r, Vec2 a, Vec2 b) {
        std::vector<double> out;
        r.band_crossings_into(a, b, out);
        return out;
    }
};

namespace {

const std::vector<Vec2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

double triangles_area(const std::vector<Vec2>& t) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::abs((t[i + 1] - t[i]).cross(t[i + 2] - t[i])) * 0.5;
    return a;
}

TEST(CleanBoundary, ClosingRepeatsAndDuplicatesAreDropped) {
    const auto plain = clean_boundary(kSquare);
    ASSERT_TRUE(plain);
    EXPECT_EQ(clean_boundary({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), plain);
    EXPECT_EQ(clean_boundary({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}), plain);
}

TEST(CleanBoundary, DegenerateBoundariesAreRefused) {
    EXPECT_FALSE(clean_boundary({{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_FALSE(clean_boundary({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_FALSE(clean_boundary({{0, 0}, {1e-13, 0}, {1e-13, 1e-13}, {0, 1e-13}}));
    EXPECT_FALSE(ClipRegion::create({{0, 0}, {1, 0}}));
}

TEST(ClipRegion, InsideTestOwnsLeftAndBottomEdges) {
    const auto r = ClipRegion::create(kSquare);
    ASSERT_TRUE(r);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
        bool inside;
    };
    for (const Case& c : {Case{0.5, 0.5, true}, Case{0, 0.5, true}, Case{0.5, 0, true}, Case{1, 0.5, false},
                          Case{0.5, 1, false}, Case{2, 0.5, false}, Case{nan, 0.5, false}})
        EXPECT_EQ(r->contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// Coordinates near the top of the floating-point range are searched without
// the grid; the rules stay the same.
TEST(ClipRegion, HugeCoordinatesKeepTheSameRules) {
    const double s = 1e152;
    const auto r = ClipRegion::create({{0, 0}, {s, 0}, {s, s}, {0, s}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->contains(0.5 * s, 0.5 * s));
    EXPECT_TRUE(r->contains(0, 0.5 * s));
    EXPECT_FALSE(r->contains(s, 0.5 * s));
    EXPECT_FALSE(r->contains(0.5 * s, s));
    const auto t = r->crossings({-s, 0.5 * s}, {2 * s, 0.5 * s});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(t[1], 2.0 / 3.0, 1e-12);
}

TEST(ClipRegion, CrossingAtAVertexCountsOnce) {
    const auto r = ClipRegion::create(kSquare);
    const auto t = r->crossings({-1, -1}, {2, 2});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(t[1], 2.0 / 3.0, 1e-12);
}

// A C shape open to the right: the gap is 1 < y < 2, x > 1.
const std::vector<Vec2> kC{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}};

TEST(ClipRegion, PolylinesLeavingAndReentering) {
    const auto r = ClipRegion::create(kC);
    const auto two = r->clip_polyline({{2, 0.5}, {2, 2.5}});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], (Polyline2{{2, 0.5}, {2, 1}}));
    EXPECT_EQ(two[1], (Polyline2{{2, 2}, {2, 2.5}}));
    const auto one = r->clip_polyline({{0.5, 0.5}, {0.5, 2.5}, {2.5, 2.5}, {2.5, 2.7}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 4u);
    EXPECT_TRUE(r->clip_polyline({{0.5, 0.5}}).empty());
    const auto outside = r->clip_polyline_outside({{2, 0.5}, {2, 2.5}});
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0], (Polyline2{{2, 1}, {2, 2}}));
}

TEST(ClipRegion, TrianglesAcrossAConcaveGapAreCut) {
    const auto r = ClipRegion::create(kC);
    // Every corner inside the C, but the middle edge crosses the gap.
    const std::vector<Vec2> tri{{2, 0.5}, {2.5, 2.5}, {0.5, 1.5}};
    const auto cut = r->clip_triangles(tri);
    // 1.75 of triangle, of which 7/6 lie over the gap.
    EXPECT_NEAR(triangles_area(cut), 1.75 - 7.0 / 6.0, 1e-12);
    EXPECT_EQ(r->triangles_outside(tri), tri);  // partly inside: kept whole
    const std::vector<Vec2> inner{{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}};
    EXPECT_EQ(r->clip_triangles(inner), inner);
    EXPECT_TRUE(r->triangles_outside(inner).empty());
}

TEST(ClipRegion, RegionTrianglesCoverTheBoundary) {
    const auto r = ClipRegion::create(kC);
    std::vector<Vec2> flat;
    for (const auto& t : r->triangles()) flat.insert(flat.end(), t.corners.begin(), t.corners.end());
    EXPECT_NEAR(triangles_area(flat), 7.0, 1e-12);
}

// Random regions (stars with teeth, so concave, and boxes with a long
// edge) against random points and segments, many of them through vertices,
// along edges or on the region's own band limits, where the grid and the
// bands could disagree.
TEST(ClipRegion, GridFindsWhatTheBandsFind) {
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto region_points = [&](int shape) {
        std::vector<Vec2> pts;
        const std::size_t n = shape == 0 ? 3 + rng() % 40 : 200 + rng() % 1500;
        const double scale = std::pow(10.0, -3.0 + 9.0 * unit(rng));
        const Vec2 origin{(unit(rng) - 0.5) * scale * 10, (unit(rng) - 0.5) * scale * 10};
        for (std::size_t i = 0; i < n; ++i) {
            const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
            const double r = scale * (i % 2 ? 0.3 + 0.7 * unit(rng) : 1.0);
            pts.push_back(origin + Vec2{r * std::cos(a), r * std::sin(a)});
        }
        if (shape == 2) {  // one edge across the whole width: a box with a toothed top
            pts.clear();
            pts.push_back(origin);
            pts.push_back(origin + Vec2{scale, 0});
            for (std::size_t i = 0; i <= n; ++i)
                pts.push_back(origin + Vec2{scale * (1.0 - static_cast<double>(i) / static_cast<double>(n)),
                                            scale * (1.0 + 0.1 * static_cast<double>(i % 2))});
        }
        return pts;
    };
    std::size_t compared = 0, crossing = 0;
    for (int round = 0; round < 30; ++round) {
        const auto r = ClipRegion::create(region_points(round % 3));
        ASSERT_TRUE(r);
        const auto& bd = r->boundary();
        const Vec2 lo = r->min(), hi = r->max();
        const double height = hi.y - lo.y;
        auto random_point = [&]() -> Vec2 {
            switch (rng() % 5) {
                case 0: return bd[rng() % bd.size()];  // a vertex
                case 1: {                                 // on an edge
                    const std::size_t i = rng() % bd.size();
                    return bd[i] + (bd[(i + 1) % bd.size()] - bd[i]) * unit(rng);
                }
                case 2:  // on a band limit
                    return {lo.x + (hi.x - lo.x) * unit(rng),
                            lo.y + height * static_cast<double>(rng() % 65) / 64.0};
                default:
                    return {lo.x + (hi.x - lo.x) * (1.4 * unit(rng) - 0.2),
                            lo.y + height * (1.4 * unit(rng) - 0.2)};
            }
        };
        for (int i = 0; i < 3000; ++i) {
            const Vec2 p = random_point();
            ASSERT_EQ(r->contains(p.x, p.y), ClipRegionReference::contains(*r, p.x, p.y)) << p.x << "," << p.y;
            Vec2 q = random_point();
            q = p + (q - p) * std::pow(10.0, -3.0 * unit(rng));  // mostly short, as strokes are
            const auto fast = r->crossings(p, q);
            ASSERT_EQ(fast, ClipRegionReference::crossings(*r, p, q)) << p.x << "," << p.y << " " << q.x << "," << q.y;
            crossing += fast.empty() ? 0 : 1;
            ++compared;
        }
    }
    EXPECT_GT(crossing, compared / 10);  // the comparison saw real crossings
}

TEST(ClipRect, LinesAndRays) {
    const Rect rect{0, 0, 1, 1};
    EXPECT_FALSE(clip_line_to_rect({10, 10}, {1, 0}, false, rect));
    EXPECT_FALSE(clip_line_to_rect({0.5, 0.5}, {0, 0}, false, rect));
    const auto ray = clip_line_to_rect({0.5, 0.5}, {1, 0}, true, rect);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->first, (Vec2{0.5, 0.5}));
    EXPECT_EQ(ray->second, (Vec2{1, 0.5}));
    const auto line = clip_line_to_rect({0.5, 0.5}, {1, 0}, false, rect);
    EXPECT_EQ(line->first, (Vec2{0, 0.5}));
}

TEST(ClipRect, PolylinesAndTriangles) {
    const Rect rect{0, 0, 1, 1};
    const auto runs = clip_polyline_to_rect({{-1, 0.5}, {0.5, 0.5}, {0.5, 2}, {0.8, 2}, {0.8, 0.2}}, rect);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (Polyline2{{0, 0.5}, {0.5, 0.5}, {0.5, 1}}));
    EXPECT_EQ(runs[1], (Polyline2{{0.8, 1}, {0.8, 0.2}}));
    EXPECT_TRUE(clip_polyline_to_rect({{0.5, 0.5}, {0.6, 0.6}}, Rect{1, 1, 0, 0}).empty());
    const auto tris = clip_triangles_to_rect({{0, 0}, {2, 0}, {0, 2}}, rect);
    EXPECT_NEAR(triangles_area(tris), 1.0, 1e-12);
}

TEST(ClipBoundaryPolygon, EntitiesThatClip) {
    const auto circle = clip_boundary_polygon(doc::Circle{{0, 0, 0}, 5.0});
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->size(), 50u);
    EXPECT_FALSE(clip_boundary_polygon(doc::Arc{{0, 0, 0}, 5.0, 0, 1}));
    doc::Ellipse half{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, std::numbers::pi};
    EXPECT_FALSE(clip_boundary_polygon(half));
    doc::LwPolyline open;
    open.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{1e-6, 0}}};
    EXPECT_FALSE(clip_boundary_polygon(open));
    open.closed = true;
    EXPECT_TRUE(clip_boundary_polygon(open));
    doc::LwPolyline huge;
    huge.closed = true;
    huge.vertices.resize(1'000'001);
    EXPECT_FALSE(clip_boundary_polygon(huge));
}

TEST(FillRings, EvenOddCoversHolesOnce) {
    const std::vector<Vec2> outer{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<Vec2> hole{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    EXPECT_NEAR(triangles_area(fill_rings({outer, hole})), 12.0, 1e-12);
    EXPECT_TRUE(fill_rings({{{0, 0}, {1, 0}}}).empty());
}

}  // namespace
}  // namespace plandrix::render
