#include "engine/cmd/hatch/boundary.hpp"

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/hatch/test_support.hpp"
#include "engine/spatial.hpp"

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
    add(square(0, 0, 10));  // model space
    entry().current_space = doc::Space::paper("Layout1");
    const doc::Handle sq = add(square(100, 100, 10));
    EXPECT_EQ(failure(5, 5), "Valid hatch boundary not found.");
    const auto loops = found(105, 105);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_THAT(loops[0].sources, ElementsAre(sq));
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

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
