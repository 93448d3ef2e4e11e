#include "engine/cmd/modify/trim.hpp"

#include <cmath>
#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

constexpr double kPi = std::numbers::pi;

class TrimTest : public ModifyTest {};

TEST_F(TrimTest, LinePickedBetweenTwoEdgesSplitsKeepingPropertiesAndHandleOrder) {
    const doc::Handle target = add(doc::Line{{0, 0, 5}, {10, 0, 5}});
    writable().entity_for_edit(target, [](doc::Entity& e) {
        e.common.layer = "Walls";
        e.common.xdata = {{1001, "APP"}};
    });
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    const auto seed = model().handle_seed;
    auto left = trim_object(session, target, {5, 0.1}, {});
    ASSERT_TRUE(left) << left.error().message();
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ((*left)[0], target);
    EXPECT_EQ((*left)[1].value, seed);
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{0, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(kind<doc::Line>((*left)[1]), (doc::Line{{7, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(entity((*left)[1]).common.layer, "Walls");
    EXPECT_EQ(entity((*left)[1]).common.xdata, entity(target).common.xdata);
}

TEST_F(TrimTest, DimensionsFollowThePiecesAndConstraintsGo) {
    const doc::Handle target = line(0, 0, 10, 0);
    const doc::Handle other = line(0, 5, 10, 5);
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    doc::Dimension dim;
    dim.assoc = {{"defpt", target, {doc::DimSnap::Start{}}},
                 {"p13", target, {doc::DimSnap::End{}}},
                 {"p14", target, {doc::DimSnap::Mid{}}},
                 {"p10", other, {doc::DimSnap::End{}}}};
    const doc::Handle measured = add(dim);
    const auto constraint = [](std::uint64_t h) {
        doc::Constraint c;
        c.refs = {{h, {}}};
        return c;
    };
    writable().constraints = {constraint(target.value), constraint(other.value), constraint(target.value)};
    auto pieces = trim_object(session, target, {5, 0}, {});
    ASSERT_TRUE(pieces) << pieces.error().message();
    ASSERT_EQ(pieces->size(), 2u);
    const auto& assoc = kind<doc::Dimension>(measured).assoc;
    EXPECT_EQ(assoc[0].handle, target);       // the start is still the kept part's
    EXPECT_EQ(assoc[1].handle, (*pieces)[1]);  // the end went with the new piece
    EXPECT_TRUE(std::holds_alternative<doc::DimSnap::End>(assoc[1].snap.value));
    EXPECT_EQ(assoc[2].handle, target);  // no piece has that midpoint
    EXPECT_EQ(assoc[3].handle, other);
    ASSERT_EQ(model().constraints.size(), 1u);
    EXPECT_EQ(model().constraints[0].refs[0].handle, other.value);
    EXPECT_EQ(session.history_lines.back(), "2 constraint(s) of the broken or trimmed object removed.");
    // Without constraints naming it, no line is written.
    const std::size_t lines = session.history_lines.size();
    const doc::Handle free = line(0, -0.5, 10, -0.5);
    ASSERT_TRUE(trim_object(session, free, {5, -0.5}, {}));
    EXPECT_EQ(session.history_lines.size(), lines);
}

TEST_F(TrimTest, LinePickedBeyondLastCrossingKeepsOnlyTheStartPart) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto left = trim_object(session, target, {9, 0}, {});
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, std::vector<doc::Handle>{target});
    EXPECT_EQ(kind<doc::Line>(target).b.x, 7.0);
}

TEST_F(TrimTest, RefusalsLeaveTheDrawingUnchanged) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(10, -1, 10, 1);                 // touches the end only
    line(1e-10 * 10, -1, 1e-10 * 10, 1);  // within 1e-9 of the start
    const auto before = session.current_document()->model;
    auto r = trim_object(session, target, {5, 0}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Object does not intersect a cutting edge.");
    EXPECT_EQ(session.current_document()->model, before);
    EXPECT_EQ(trim_object(session, doc::Handle{0x999999}, {0, 0}, {}).error().message(), "no such object");
    const std::vector<doc::Handle> none;
    EXPECT_EQ(trim_object(session, target, {5, 0}, {.handles = none}).error().message(),
              "Object does not intersect a cutting edge.");
}

TEST_F(TrimTest, OnlyShownObjectsCutAndLockedObjectsAreRefused) {
    const doc::Handle target = line(0, 0, 10, 0);
    const doc::Handle hidden = line(2, -1, 2, 1);
    const doc::Handle off = line(4, -1, 4, 1);
    const doc::Handle locked_edge = line(6, -1, 6, 1);
    writable().hidden.insert(hidden);
    writable().entity_for_edit(off, [](doc::Entity& e) { e.common.layer = "Off"; });
    writable().entity_for_edit(locked_edge, [](doc::Entity& e) { e.common.layer = "Locked"; });
    writable().ensure_layer("Off");
    writable().ensure_layer("Locked");
    for (doc::Layer& l : writable().layers) {
        if (l.name == "Off") l.on = false;
    }
    lock_layer("Locked");
    auto left = trim_object(session, target, {1, 0}, {});
    ASSERT_TRUE(left);
    // Only the edge on the locked layer cut: the part before it went.
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{6, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(trim_object(session, locked_edge, {6, 0.5}, {}).error().message(), "The object is on a locked layer.");
}

TEST_F(TrimTest, ExtendedEdgesCutWhereTheirExtensionCrosses) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(5, 2, 5, 4);  // stops short of the target
    EXPECT_FALSE(trim_object(session, target, {8, 0}, {}));
    auto left = trim_object(session, target, {8, 0}, {.handles = std::nullopt, .extend = true});
    ASSERT_TRUE(left);
    EXPECT_EQ(kind<doc::Line>(target).b.x, 5.0);
}

TEST_F(TrimTest, RayCutsOnlyAheadOfItsBase) {
    const doc::Handle target = line(0, 0, 10, 0);
    add(doc::Ray{{{3, 1, 0}, {0, 1, 0}}});  // points away from the line
    EXPECT_FALSE(trim_object(session, target, {8, 0}, {}));
    add(doc::XLine{{{6, 1, 0}, {0, 1, 0}}});
    ASSERT_TRUE(trim_object(session, target, {8, 0}, {}));
    EXPECT_EQ(kind<doc::Line>(target).b.x, 6.0);
}

TEST_F(TrimTest, CircleBecomesTheArcLeftOfThePickedSpan) {
    const doc::Handle target = add(doc::Circle{{0, 0, 0}, 5});
    line(0, 0, 10, 0);  // crossing at angle 0
    line(0, 0, 0, 10);  // crossing at π/2
    auto left = trim_object(session, target, {-5, 0}, {});
    ASSERT_TRUE(left) << left.error().message();
    const auto& arc = kind<doc::Arc>(target);
    EXPECT_NEAR(arc.start, 0.0, 1e-12);
    EXPECT_NEAR(arc.end, kPi / 2, 1e-12);
}

TEST_F(TrimTest, CircleTouchedOnceIsRefused) {
    const doc::Handle target = add(doc::Circle{{0, 0, 0}, 5});
    line(5, -1, 5, 1);  // tangent at angle 0
    EXPECT_EQ(trim_object(session, target, {-5, 0}, {}).error().message(),
              "Circle must intersect cutting edges at two or more points.");
}

TEST_F(TrimTest, ArcPickOutsideItsSweepCountsAtTheNearerEnd) {
    struct Case {
        double pick_angle;
        double start;
        double end;
    };
    // An arc from 0 to π/2 crossed at π/4.
    const Case cases[] = {
        {kPi, 0.0, kPi / 4},          // nearer the end: the end part goes
        {-0.1, kPi / 4, kPi / 2},     // just before the start: the start part goes
        {kPi / 8, kPi / 4, kPi / 2},  // inside the sweep
    };
    for (const Case& c : cases) {
        session.new_document(false);
        const doc::Handle target = add(doc::Arc{{0, 0, 0}, 5, 0.0, kPi / 2});
        line(0, 0, 10, 10);
        ASSERT_TRUE(trim_object(session, target, {5 * std::cos(c.pick_angle), 5 * std::sin(c.pick_angle)}, {}));
        const auto& arc = kind<doc::Arc>(target);
        EXPECT_NEAR(arc.start, c.start, 1e-9) << c.pick_angle;
        EXPECT_NEAR(arc.end, c.end, 1e-9) << c.pick_angle;
    }
}

TEST_F(TrimTest, OpenPolylineKeepsItsElevationAndDropsWidths) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 1, 1}, {{10, 0}, 0, 1, 1}, {{10, 10}, 0, 1, 1}};
    pl.elevation = 3;
    pl.const_width = 0.5;
    const doc::Handle target = add(pl);
    line(5, -1, 5, 1);
    line(9, 5, 11, 5);
    auto left = trim_object(session, target, {7, 0}, {});
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 2u);
    const auto& first = kind<doc::LwPolyline>(target);
    const auto& second = kind<doc::LwPolyline>((*left)[1]);
    EXPECT_EQ(first.vertices, (std::vector<geom::PolyVertex>{{{0, 0}, 0, 0, 0}, {{5, 0}, 0, 0, 0}}));
    EXPECT_EQ(second.vertices, (std::vector<geom::PolyVertex>{{{10, 5}, 0, 0, 0}, {{10, 10}, 0, 0, 0}}));
    EXPECT_EQ(first.elevation, 3.0);
    EXPECT_EQ(second.elevation, 3.0);
    EXPECT_EQ(first.const_width, 0.0);
}

TEST_F(TrimTest, PolylineArcPieceKeepsTheBulgeOfWhatIsLeft) {
    doc::LwPolyline pl;
    // A half circle from (10,0) over the top to (-10,0): bulge 1.
    pl.vertices = {{{10, 0}, 1.0, 0, 0}, {{-10, 0}, 0, 0, 0}};
    const doc::Handle target = add(pl);
    line(0, 0, 0, 20);  // crosses at the top, halfway along
    ASSERT_TRUE(trim_object(session, target, {-9, 4}, {}));
    const auto& left = kind<doc::LwPolyline>(target);
    ASSERT_EQ(left.vertices.size(), 2u);
    EXPECT_NEAR(left.vertices[0].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_NEAR(left.vertices[1].p.x, 0.0, 1e-9);
    EXPECT_NEAR(left.vertices[1].p.y, 10.0, 1e-9);
}

TEST_F(TrimTest, ClosedPolylineOpensFromTheCrossingAfterThePick) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    pl.closed = true;
    const doc::Handle target = add(pl);
    line(5, -1, 5, 1);    // bottom side at x 5
    line(9, 5, 11, 5);    // right side at y 5
    ASSERT_TRUE(trim_object(session, target, {10, 2}, {}));  // the corner part goes
    const auto& left = kind<doc::LwPolyline>(target);
    EXPECT_FALSE(left.closed);
    std::vector<doc::Vec2> pts;
    for (const auto& v : left.vertices) pts.push_back(v.p);
    EXPECT_EQ(pts, (std::vector<doc::Vec2>{{10, 5}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
}

TEST_F(TrimTest, ClosedPolylineCrossedOnceIsRefusedUnchanged) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    pl.closed = true;
    const doc::Handle target = add(pl);
    line(5, -1, 5, 1);
    auto r = trim_object(session, target, {10, 2}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Polyline must intersect cutting edges at two or more points.");
    EXPECT_TRUE(kind<doc::LwPolyline>(target).closed);
}

TEST_F(TrimTest, FullEllipseLosesThePickedSpan) {
    // Major axis 10 along x, minor 5: crossed by the axes' positive halves.
    const doc::Handle target = add(doc::Ellipse{{0, 0, 2}, {10, 0, 0}, 0.5, 0.0, 2 * kPi});
    line(0, 0, 20, 0);
    EXPECT_EQ(trim_object(session, target, {-10, 0}, {}).error().message(),
              "Ellipse must intersect cutting edges at two or more points.");
    line(0, 0, 0, 20);
    ASSERT_TRUE(trim_object(session, target, {-10, 0}, {}));
    const auto& e = kind<doc::Ellipse>(target);
    EXPECT_NEAR(e.start, 0.0, 1e-9);
    EXPECT_NEAR(e.end, kPi / 2, 1e-9);
    EXPECT_EQ(e.center.z, 0.0);
}

TEST_F(TrimTest, EllipticalArcSplitsAroundThePick) {
    const doc::Handle target = add(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, kPi});
    line(0, 0, 0, 20);                    // crosses at parameter π/2
    line(-20, 2.5, 0, 2.5);               // crosses at parameter 5π/6
    auto left = trim_object(session, target, {-8, 3}, {});  // between the two
    ASSERT_TRUE(left) << left.error().message();
    ASSERT_EQ(left->size(), 2u);
    EXPECT_NEAR(kind<doc::Ellipse>(target).end, kPi / 2, 1e-9);
    EXPECT_NEAR(kind<doc::Ellipse>((*left)[1]).start, 5 * kPi / 6, 1e-9);
    EXPECT_NEAR(kind<doc::Ellipse>((*left)[1]).end, kPi, 1e-12);
}

TEST_F(TrimTest, OtherKindsCannotBeTrimmed) {
    const doc::Handle target = add(doc::Point{{1, 1, 0}});
    line(0, 0, 2, 2);
    EXPECT_EQ(trim_object(session, target, {1, 1}, {}).error().message(), "Cannot trim that object.");
}

TEST_F(TrimTest, PiecesOfABlockObjectStayInTheBlock) {
    doc::Block block;
    block.name = "Part";
    const doc::Handle inner{0x5000};
    block.entities.insert(doc::Entity{inner, {}, doc::Line{{0, 0, 0}, {10, 0, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto left = trim_object(session, inner, {5, 0}, {});
    ASSERT_TRUE(left) << left.error().message();
    ASSERT_EQ(left->size(), 2u);
    const doc::Shared<doc::Block> after = model().find_block("Part");
    EXPECT_TRUE(after->entities.contains((*left)[1]));
    EXPECT_EQ(model().entity((*left)[1]), nullptr);  // not in model space
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
