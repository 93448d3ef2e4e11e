#include "engine/cmd/hatch/loops.hpp"

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/hatch/test_support.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using ::testing::ElementsAre;
using testing::HatchDrawing;

constexpr double kPi = std::numbers::pi;

doc::PolyVertex v(double x, double y, double bulge = 0.0) { return doc::PolyVertex{{x, y}, bulge, 0.0, 0.0}; }

doc::LwPolyline open_polyline(std::vector<doc::PolyVertex> vertices) {
    doc::LwPolyline pl;
    pl.vertices = std::move(vertices);
    return pl;
}

TEST(HatchEdgesOf, CircleIsTwoHalfCircles) {
    EXPECT_THAT(*hatch_edges_of(doc::Circle{{5, 5, 0}, 2}), ElementsAre(v(3, 5, 1), v(7, 5, 1)));
}

TEST(HatchEdgesOf, LightPolylines) {
    // Ends meeting within 1e-9 close an open polyline; its last vertex stays.
    const doc::LwPolyline meets = open_polyline({v(0, 0), v(4, 0, 0.5), v(4, 4), v(0, 1e-10)});
    EXPECT_EQ(hatch_edges_of(meets), meets.vertices);
    EXPECT_FALSE(hatch_edges_of(open_polyline({v(0, 0), v(4, 0), v(4, 4), v(0, 1e-6)})));
    EXPECT_FALSE(hatch_edges_of(open_polyline({v(0, 0)})));
    doc::LwPolyline closed_one = open_polyline({v(1, 1, 0.3)});
    closed_one.closed = true;
    EXPECT_EQ(hatch_edges_of(closed_one), closed_one.vertices);  // as it is, however few
}

TEST(HatchEdgesOf, OnlyWholeEllipses) {
    EXPECT_FALSE(hatch_edges_of(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, kPi}));
    for (const auto& [start, end] : {std::pair{0.0, 2 * kPi}, std::pair{1.0, 1.0}, std::pair{-kPi, kPi}}) {
        const auto edges = hatch_edges_of(doc::Ellipse{{1, 2, 0}, {4, 0, 0}, 0.5, start, end});
        ASSERT_TRUE(edges) << start;
        ASSERT_GE(edges->size(), 8u);
        EXPECT_GT((edges->front().p - edges->back().p).length(), 1e-3) << "the repeated end point is dropped";
        for (const doc::PolyVertex& e : *edges) {
            const double dx = (e.p.x - 1) / 4;
            const double dy = (e.p.y - 2) / 2;
            EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9);
            EXPECT_EQ(e.bulge, 0.0);
        }
    }
}

TEST(HatchEdgesOf, OnlyClosedSplinesAndNoOtherKinds) {
    doc::Spline s;
    s.degree = 1;
    s.control = {{0, 0}, {4, 0}, {4, 4}, {0, 0}};
    s.knots = {0, 0, 1, 2, 3, 3};
    EXPECT_FALSE(hatch_edges_of(s)) << "open, even with its ends meeting";
    s.closed = true;
    const auto edges = hatch_edges_of(s);
    ASSERT_TRUE(edges);
    EXPECT_GE(edges->size(), 4u);
    EXPECT_EQ(edges->front().p, (doc::Vec2{0, 0}));

    EXPECT_FALSE(hatch_edges_of(doc::Line{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(hatch_edges_of(doc::Arc{{0, 0, 0}, 1, 0, 1}));
    EXPECT_FALSE(hatch_edges_of(doc::Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}));
    EXPECT_FALSE(hatch_edges_of(doc::Text{}));
    EXPECT_FALSE(hatch_edges_of(doc::Hatch{}));
}

using HatchLoopsFromObjects = HatchDrawing;

TEST_F(HatchLoopsFromObjects, OneLoopPerClosedObjectTheFirstOuter) {
    const doc::Handle l = add(line(0, 0, 9, 9));
    const doc::Handle c = add(circle(5, 5, 2));
    const doc::Handle p = add(square(0, 0, 10));
    const auto loops = hatch_boundaries_from_objects(session, std::vector{l, doc::Handle{0xABCDE}, c, p});
    ASSERT_TRUE(loops) << loops.error().message();
    ASSERT_EQ(loops->size(), 2u);
    EXPECT_TRUE((*loops)[0].outer);
    EXPECT_THAT((*loops)[0].sources, ElementsAre(c));
    EXPECT_THAT((*loops)[0].vertices, ElementsAre(v(3, 5, 1), v(7, 5, 1)));
    EXPECT_FALSE((*loops)[1].outer);
    EXPECT_THAT((*loops)[1].sources, ElementsAre(p));
}

TEST_F(HatchLoopsFromObjects, ObjectsOfABlockDefinitionAreFound) {
    doc::Block block = doc::Block::named("PART");
    block.entities.insert(doc::Entity{doc::Handle{0x9000}, {}, circle(0, 0, 1)});
    drawing().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    const auto loops = hatch_boundaries_from_objects(session, std::vector{doc::Handle{0x9000}});
    ASSERT_TRUE(loops) << loops.error().message();
    EXPECT_THAT(loops->front().sources, ElementsAre(doc::Handle{0x9000}));
}

TEST_F(HatchLoopsFromObjects, NothingClosedOrNoDrawing) {
    const doc::Handle l = add(line(0, 0, 9, 9));
    const doc::Handle a = add(doc::Arc{{0, 0, 0}, 1, 0, 2});
    auto loops = hatch_boundaries_from_objects(session, std::vector{l, a});
    ASSERT_FALSE(loops);
    EXPECT_EQ(loops.error().message(), "No closed boundary objects selected.");
    Session none;
    loops = hatch_boundaries_from_objects(none, std::vector{l});
    ASSERT_FALSE(loops);
    EXPECT_EQ(loops.error().message(), "no active document");
}

using HatchOutlineCurves = HatchDrawing;

TEST_F(HatchOutlineCurves, InfiniteLinesBecomeSegmentsAcrossTheSpace) {
    add(line(0, 0, 10, 5));
    const geom::Extents extents = model().extents(doc::Space::model());
    ASSERT_EQ(extents_size(extents), 15.0);

    const doc::Entity xline{doc::Handle{1}, {}, doc::XLine{{{0.5, 0, 0}, {1, 0, 0}}}};
    EXPECT_THAT(boundary_outline_curves(model(), xline, 0.01, extents),
                ElementsAre(ElementsAre(doc::Vec2{-59.5, 0}, doc::Vec2{60.5, 0})));
    // A ray starts at its base and runs the same reach onwards.
    const doc::Entity ray{doc::Handle{2}, {}, doc::Ray{{{2, 1, 0}, {0, 2, 0}}}};
    EXPECT_THAT(boundary_outline_curves(model(), ray, 0.01, extents),
                ElementsAre(ElementsAre(doc::Vec2{2, 1}, doc::Vec2{2, 61})));
    // Without a direction the line shrinks to its base.
    const doc::Entity flat{doc::Handle{3}, {}, doc::XLine{{{3, 3, 0}, {0, 0, 0}}}};
    EXPECT_THAT(boundary_outline_curves(model(), flat, 0.01, extents),
                ElementsAre(ElementsAre(doc::Vec2{3, 3}, doc::Vec2{3, 3})));
    // In an empty space the reach is 4.
    EXPECT_THAT(boundary_outline_curves(model(), xline, 0.01, geom::Extents{}),
                ElementsAre(ElementsAre(doc::Vec2{-3.5, 0}, doc::Vec2{4.5, 0})));
}

TEST_F(HatchOutlineCurves, OtherObjectsKeepTheirOutline) {
    const doc::Entity l{doc::Handle{1}, {}, line(1, 2, 3, 4)};
    EXPECT_THAT(boundary_outline_curves(model(), l, 0.01, geom::Extents{}),
                ElementsAre(ElementsAre(doc::Vec2{1, 2}, doc::Vec2{3, 4})));
}

TEST(HatchExtentsSize, WidthPlusHeightWithoutOverflow) {
    EXPECT_EQ(extents_size(geom::Extents{}), 0.0);
    EXPECT_EQ(extents_size(geom::Extents{{0, 0}, {10, 5}}), 15.0);
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(extents_size(geom::Extents{{-big, -big}, {big, big}}), big);
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
