#include "engine/cmd/hatch/boundary.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/hatch/loops.hpp"
#include "engine/cmd/hatch/test_support.hpp"
#include "engine/spatial.hpp"
#include "geom/region.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;
using doc::HeaderValue;
using testing::HatchDrawing;

class HatchBoundary : public HatchDrawing {
protected:
    std::vector<doc::HatchLoop> found(double x, double y) {
        auto loops = find_hatch_boundary(session, x, y);
        EXPECT_TRUE(loops) << loops.error().message();
        return loops.value_or(std::vector<doc::HatchLoop>{});
    }
    std::string failure(double x, double y) {
        auto loops = find_hatch_boundary(session, x, y);
        EXPECT_FALSE(loops);
        return loops ? std::string() : loops.error().message();
    }
    static std::vector<doc::Vec2> corners(const doc::HatchLoop& loop) {
        std::vector<doc::Vec2> out;
        for (const doc::PolyVertex& v : loop.vertices) out.push_back(v.p);
        return out;
    }
    static bool straight(const doc::HatchLoop& loop) {
        return std::all_of(loop.vertices.begin(), loop.vertices.end(), [](const auto& v) { return v.bulge == 0.0; });
    }
    // The loop's box.
    static geom::Extents box(const doc::HatchLoop& loop) {
        geom::Extents b;
        for (const doc::PolyVertex& v : loop.vertices) b.add(v.p);
        return b;
    }
    static void expect_box(const doc::HatchLoop& loop, doc::Vec2 min, doc::Vec2 max) {
        const geom::Extents b = box(loop);
        EXPECT_NEAR(b.min.x, min.x, 1e-6);
        EXPECT_NEAR(b.min.y, min.y, 1e-6);
        EXPECT_NEAR(b.max.x, max.x, 1e-6);
        EXPECT_NEAR(b.max.y, max.y, 1e-6);
    }
};

TEST_F(HatchBoundary, RectangleOfFourLines) {
    std::vector<doc::Handle> lines = rectangle_of_lines(0, 0, 10, 10);
    const auto loops = found(5, 5);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].outer);
    EXPECT_TRUE(straight(loops[0]));
    EXPECT_THAT(corners(loops[0]), UnorderedElementsAre(doc::Vec2{0, 0}, doc::Vec2{10, 0}, doc::Vec2{10, 10},
                                                        doc::Vec2{0, 10}));
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(loops[0].sources, ElementsAreArray(lines));
}

TEST_F(HatchBoundary, GapsCloseUpToTheGapTolerance) {
    rectangle_of_lines(0, 0, 10, 10, 0.5);
    EXPECT_EQ(failure(5, 5), "Valid hatch boundary not found.");
    set("HPGAPTOL", HeaderValue::Real{1});
    const auto loops = found(5, 5);
    ASSERT_EQ(loops.size(), 1u);
    expect_box(loops[0], {0, 0}, {10, 10});
    set("HPGAPTOL", HeaderValue::Text{" 0.4 "});
    EXPECT_EQ(failure(5, 5), "Valid hatch boundary not found.");
}

TEST_F(HatchBoundary, GapToleranceIsClamped) {
    set("HPGAPTOL", HeaderValue::Int{10000});
    EXPECT_EQ(hatch_gap_tolerance(model().header), 5000.0);
    set("HPGAPTOL", HeaderValue::Real{-3});
    EXPECT_EQ(hatch_gap_tolerance(model().header), 0.0);
    set("HPGAPTOL", HeaderValue::Text{"wide"});
    EXPECT_EQ(hatch_gap_tolerance(model().header), 0.0);
}

TEST_F(HatchBoundary, TolerancesFollowTheSizeOfTheSpace) {
    const BoundaryTolerances t = boundary_tolerances(20000.0, model().header);
    EXPECT_DOUBLE_EQ(t.flatten, 1.0);
    EXPECT_DOUBLE_EQ(t.eps, 2e-5);
    EXPECT_DOUBLE_EQ(t.on_boundary, 2e-4);
    EXPECT_DOUBLE_EQ(t.same_area, 0.02);
    const BoundaryTolerances tiny = boundary_tolerances(0.0, model().header);
    EXPECT_DOUBLE_EQ(tiny.eps, 1e-9);
    EXPECT_DOUBLE_EQ(tiny.same_area, 1e-3);
}

TEST_F(HatchBoundary, CircleInsideASquare) {
    const doc::Handle sq = add(square(0, 0, 10));
    const doc::Handle c = add(circle(5, 5, 2));
    auto loops = found(1, 1);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_TRUE(loops[0].outer);
    EXPECT_TRUE(straight(loops[0]));
    EXPECT_THAT(loops[0].sources, ElementsAre(sq));
    expect_box(loops[0], {0, 0}, {10, 10});
    EXPECT_FALSE(loops[1].outer);
    EXPECT_THAT(loops[1].vertices, ElementsAre(doc::PolyVertex{{3, 5}, 1, 0, 0}, doc::PolyVertex{{7, 5}, 1, 0, 0}));
    EXPECT_THAT(loops[1].sources, ElementsAre(c));

    // Inside the circle the circle is the outer boundary, with no islands.
    loops = found(5, 5);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_THAT(loops[0].sources, ElementsAre(c));
    expect_box(loops[0], {3, 3}, {7, 7});
}

TEST_F(HatchBoundary, SquareInsideASquare) {
    add(square(0, 0, 10));
    const doc::Handle inner = add(square(3, 3, 4));
    auto loops = found(1, 1);
    ASSERT_EQ(loops.size(), 2u);
    expect_box(loops[0], {0, 0}, {10, 10});
    EXPECT_EQ(loops[1], (doc::HatchLoop{square(3, 3, 4).vertices, false, {inner}}));
    loops = found(5, 5);
    ASSERT_EQ(loops.size(), 1u);
    expect_box(loops[0], {3, 3}, {7, 7});
}

TEST_F(HatchBoundary, OpenCurvesFormAnIsland) {
    add(square(0, 0, 20));
    std::vector<doc::Handle> tri = {add(line(5, 5, 10, 5)), add(line(10, 5, 7, 9)), add(line(7, 9, 5, 5))};
    const auto loops = found(1, 1);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_FALSE(loops[1].outer);
    EXPECT_TRUE(straight(loops[1]));
    expect_box(loops[1], {5, 5}, {10, 9});
    std::sort(tri.begin(), tri.end());
    EXPECT_THAT(loops[1].sources, ElementsAreArray(tri));
}

TEST_F(HatchBoundary, ACircleOnTheOuterBoundaryIsNoIsland) {
    const doc::Handle a = add(circle(0, 0, 5));
    add(circle(0, 0, 5));
    const auto loops = found(0, 0);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].outer);
    EXPECT_THAT(loops[0].sources, ::testing::Contains(a));
}

TEST_F(HatchBoundary, HiddenObjectsTakeNoPart) {
    const std::vector<doc::Handle> lines = rectangle_of_lines(0, 0, 10, 10);
    const doc::Handle island = add(circle(5, 5, 1));
    on_layer(island, "FROZEN", true, true);
    ASSERT_EQ(found(2, 2).size(), 1u) << "an island on a frozen layer is left out";

    on_layer(lines[0], "OFF", false, false);
    EXPECT_EQ(failure(2, 2), "Valid hatch boundary not found.");
    on_layer(lines[0], "0");
    drawing().hidden.insert(lines[1]);
    EXPECT_EQ(failure(2, 2), "Valid hatch boundary not found.");
}

TEST_F(HatchBoundary, TextsAndHatchesAreSeenThrough) {
    rectangle_of_lines(0, 0, 10, 10);
    doc::Text t;
    t.insert = {4, 4, 0};
    t.height = 1;
    t.value = "ROOM";
    add(t);
    doc::Hatch fill;
    fill.pattern = "SOLID";
    fill.solid = true;
    fill.loops = {doc::HatchLoop{square(2, 2, 6).vertices, true, {}}};
    add(fill);
    const auto loops = found(5, 5);
    ASSERT_EQ(loops.size(), 1u);
    expect_box(loops[0], {0, 0}, {10, 10});
}

TEST_F(HatchBoundary, NothingAroundThePointOrNoDrawing) {
    rectangle_of_lines(0, 0, 10, 10);
    EXPECT_EQ(failure(20, 5), "Valid hatch boundary not found.");
    Session none;
    auto loops = find_hatch_boundary(none, 0, 0);
    ASSERT_FALSE(loops);
    EXPECT_EQ(loops.error().message(), "no active document");
}

TEST_F(HatchBoundary, PaperSpaceUsesTheLayoutsObjects) {
    const doc::Handle in_model = add(square(0, 0, 10));
    entry().current_space = doc::Space::paper("Layout1");
    const doc::Handle sq = add(square(100, 100, 10));
    EXPECT_EQ(failure(5, 5), "Valid hatch boundary not found.");
    const auto loops = found(105, 105);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_THAT(loops[0].sources, ElementsAre(sq));

    // Inside an active floating viewport the search is in model space.
    doc::Viewport vp;
    vp.width = 8.0;
    vp.height = 5.0;
    entry().views.active_viewport = add(vp);
    EXPECT_EQ(failure(105, 105), "Valid hatch boundary not found.");
    const auto in_viewport = found(5, 5);
    ASSERT_EQ(in_viewport.size(), 1u);
    EXPECT_THAT(in_viewport[0].sources, ElementsAre(in_model));
}

TEST_F(HatchBoundary, AnIslandPointOnALevelEdgeOfTheOuterLoop) {
    // The walls stop 1 short of the middle of one side; the gap is bridged,
    // and a triangle's tip lies on the bridge, away from the loop's vertices.
    // A point level with a level edge counts as lying just above it: inside
    // below the top edge, outside above the bottom edge.
    for (const bool top : {true, false}) {
        SetUp();
        set("HPGAPTOL", HeaderValue::Real{2.5});
        const double y = top ? 10 : 0;
        add(line(0, 10 - y, 10, 10 - y));
        add(line(10, 0, 10, 10));
        add(line(0, 10, 0, 0));
        add(line(0, y, 4, y));
        add(line(6, y, 10, y));
        const double base = top ? 7 : 3;
        const doc::Handle tri = add(polygon({{3, base}, {7, base}, {5, y}}));
        const auto loops = found(1, top ? 1 : 9);
        ASSERT_FALSE(loops.empty());
        expect_box(loops[0], {0, 0}, {10, 10});
        if (top) {
            ASSERT_EQ(loops.size(), 2u);
            EXPECT_THAT(loops[1].sources, ElementsAre(tri));
        } else {
            EXPECT_EQ(loops.size(), 1u);
        }
    }
}

// Many unrelated objects make the space big enough for a spatial index: the
// search then looks in a window around the point and must find the same
// loops as in a small drawing, however far the area reaches.
class HatchBoundaryLargeDrawing : public HatchBoundary {
protected:
    void add_clutter(std::size_t count, double x0) {
        for (std::size_t i = 0; i < count; ++i) {
            const double x = x0 + static_cast<double>(i % 40) * 10.0;
            const double y = static_cast<double>(i / 40) * 10.0;
            add(line(x, y, x + 5, y + 5));
        }
        ASSERT_GE(model().model.len(), SpatialIndex::kMinObjects);
    }
};

TEST_F(HatchBoundaryLargeDrawing, SameLoopsAsInASmallDrawing) {
    std::vector<doc::Handle> lines = rectangle_of_lines(0, 0, 10, 10);
    const doc::Handle c = add(circle(5, 5, 2));
    const auto small = found(1, 1);
    add_clutter(600, 1000);
    const auto large = found(1, 1);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].sources, small[0].sources);
    expect_box(large[0], {0, 0}, {10, 10});
    EXPECT_THAT(large[1].sources, ElementsAre(c));
}

TEST_F(HatchBoundaryLargeDrawing, AnAreaReachingFarFromThePoint) {
    add_clutter(600, 5000);
    // A long thin strip picked at one end, bounded by lines that run across
    // most of the drawing, with an island of open curves at the far end.
    std::vector<doc::Handle> lines = rectangle_of_lines(0, 0, 4000, 3);
    add(line(3900, 1, 3910, 1));
    add(line(3910, 1, 3910, 2));
    add(line(3910, 2, 3900, 1));
    const auto loops = found(0.5, 0.5);
    ASSERT_EQ(loops.size(), 2u);
    expect_box(loops[0], {0, 0}, {4000, 3});
    std::sort(lines.begin(), lines.end());
    EXPECT_THAT(loops[0].sources, ElementsAreArray(lines));
    expect_box(loops[1], {3900, 1}, {3910, 2});
    // Outside everything: still no boundary.
    EXPECT_EQ(failure(-50, -50), "Valid hatch boundary not found.");
}

TEST_F(HatchBoundaryLargeDrawing, SpaceExtentsMatchTheDrawingsOwn) {
    add_clutter(400, 0);
    const doc::Space model_space = doc::Space::model();
    EXPECT_EQ(space_extents(model(), model_space), model().extents(model_space));
    const doc::Handle far = add(line(-500, -500, -400, -400));
    EXPECT_EQ(space_extents(model(), model_space), model().extents(model_space));
    // An object on a frozen layer does not count; on a layer that is off it does.
    on_layer(far, "FROZEN", true, true);
    EXPECT_EQ(space_extents(model(), model_space), model().extents(model_space));
    on_layer(far, "OFF", false, false);
    EXPECT_EQ(space_extents(model(), model_space), model().extents(model_space));
    drawing().hidden.insert(far);
    EXPECT_EQ(space_extents(model(), model_space), model().extents(model_space));
}

// The boundary a scan of the whole space gives: the curves of every shown
// object (these drawings hold no texts, dimensions or hatches) handed to the
// kernel at once, as in a drawing too small for a spatial index.
struct WholeScan {
    std::optional<geom::region::Boundary> boundary;
    std::vector<doc::Handle> owners;
};

WholeScan whole_space_scan(const doc::Document& d, doc::Vec2 p) {
    const doc::Space space = doc::Space::model();
    const geom::Extents ext = d.extents(space);
    const BoundaryTolerances tol = boundary_tolerances(extents_size(ext), d.header);
    WholeScan out;
    std::vector<Curve> curves;
    for (const doc::Entity& e : d.model.iter()) {
        if (!d.is_shown(e)) continue;
        for (Curve& c : boundary_outline_curves(d, e, tol.flatten, ext)) {
            curves.push_back(std::move(c));
            out.owners.push_back(e.handle);
        }
    }
    const auto snapped = geom::region::boundary_loops(curves, tol.flatten, tol.eps);
    out.boundary = geom::region::hatch_boundary(snapped, p, tol.eps, tol.gap);
    return out;
}

bool close(const std::vector<doc::Vec2>& a, const std::vector<doc::Vec2>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).length() > 1e-9) return false;
    return true;
}

std::vector<doc::Handle> owners_of(const std::vector<std::size_t>& curves, const std::vector<doc::Handle>& owners) {
    std::vector<doc::Handle> out;
    for (std::size_t i : curves) out.push_back(owners[i]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST_F(HatchBoundaryLargeDrawing, OpenEndsSnappedAsInTheWholeSpace) {
    // The left wall is a long line whose far end, well outside the first
    // window, stops 0.02 short of a post and is snapped onto it: the wall
    // turns a little, and where it meets the top and the bottom wall moves.
    // An end of a second line that stops short of the wall's far part puts a
    // vertex into the wall there, which keeps the wall's near part where it
    // was.
    for (const bool with_vertex : {false, true}) {
        SetUp();
        add(line(-8, -5, 5, -5));
        add(line(5, -5, 5, 5));
        add(line(5, 5, -8, 5));
        add(line(-5, 8, -2, -40));
        add(line(-1.98, -45, -1.98, -35));
        if (with_vertex) add(line(-2.6, -30, 0, -30));
        add_clutter(300, 200);
        const WholeScan whole = whole_space_scan(model(), {0, 0});
        ASSERT_TRUE(whole.boundary.has_value());
        const auto loops = found(0, 0);
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_TRUE(close(corners(loops[0]), whole.boundary->outer)) << with_vertex;
        EXPECT_EQ(loops[0].sources, owners_of(whole.boundary->sources, whole.owners));
    }
}

TEST_F(HatchBoundaryLargeDrawing, IslandsJoinedToTheOuterLoopFarAway) {
    // A triangle inside the room has a tail whose loose end is bridged
    // across the wall to a line that leaves the first window; far outside
    // it, a post joins that line to one that starts on the wall. The
    // triangle thus belongs to the room's outline and is no island.
    set("HPGAPTOL", HeaderValue::Real{1});
    add(square(0, 0, 20));
    add(line(14, 8, 17, 8));
    add(line(17, 8, 15.5, 12));
    add(line(15.5, 12, 14, 8));
    add(line(17, 8, 19.8, 8));
    add(line(20.2, 8, 40, 8));
    add(line(20, 4, 40, 4));
    add(line(35, 2, 35, 12));
    add_clutter(300, 200);
    const WholeScan whole = whole_space_scan(model(), {5, 10});
    ASSERT_TRUE(whole.boundary.has_value());
    EXPECT_TRUE(whole.boundary->islands.empty());
    const auto loops = found(5, 10);
    EXPECT_EQ(loops.size(), 1u);
}

TEST_F(HatchBoundaryLargeDrawing, GapsBridgedAsInTheWholeSpace) {
    // Loose ends are bridged in turn from the left, each to the nearest end
    // still free. A row of loose ends 0.95 apart reaches from beyond the
    // first window to the open corner of a room: the end outside that window
    // decides whether the last end of the row takes the room's corner, which
    // then no longer closes the room's 0.8 gap.
    set("HPGAPTOL", HeaderValue::Real{1});
    add(line(-5, -5, 5, -5));
    add(line(5, -5, 5, 5));
    add(line(5, 5, -5, 5));
    add(line(-5, 5, -5, -4.2));
    add(line(-17.5, -10, -5.9, -10));
    for (double x = -5.9; x > -17.5; x -= 0.95) add(line(x, -10, x, -5));
    add_clutter(300, 200);
    const WholeScan whole = whole_space_scan(model(), {0, 0});
    EXPECT_FALSE(whole.boundary.has_value());
    EXPECT_EQ(failure(0, 0), "Valid hatch boundary not found.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
