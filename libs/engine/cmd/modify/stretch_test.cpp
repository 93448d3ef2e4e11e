#include "engine/cmd/modify/stretch.hpp"

#include "engine/cmd/modify/typed_modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
using stretch::StretchRegion;

class StretchTest : public TypedModifyTest {};

TEST(StretchEntity, PerKindRules) {
    const std::vector<StretchRegion> window{StretchRegion::rectangle({0, 0}, {10, 10})};
    // A line with one end inside: only that end moves (z stays).
    doc::EntityKind line = doc::Line{{5, 5, 2}, {20, 5, 2}};
    stretch::stretch_entity(line, window, 1, 2);
    EXPECT_EQ(doc::get<doc::Line>(line), (doc::Line{{6, 7, 2}, {20, 5, 2}}));
    // An arc moves by its centre only, radius and angles unchanged.
    doc::EntityKind outside_arc = doc::Arc{{20, 20, 0}, 15.0, 3.5, 4.5};  // ends inside, centre outside
    stretch::stretch_entity(outside_arc, window, 1, 0);
    EXPECT_EQ(doc::get<doc::Arc>(outside_arc).center.x, 20.0);
    doc::EntityKind inside_arc = doc::Arc{{5, 5, 0}, 15.0, 0.0, 1.0};
    stretch::stretch_entity(inside_arc, window, 1, 0);
    EXPECT_EQ(doc::get<doc::Arc>(inside_arc), (doc::Arc{{6, 5, 0}, 15.0, 0.0, 1.0}));
    // A circle moves whole only when its centre is inside; the border counts.
    doc::EntityKind circle = doc::Circle{{10, 10, 0}, 30.0};
    stretch::stretch_entity(circle, window, 1, 1);
    EXPECT_EQ(doc::get<doc::Circle>(circle).center, (doc::Vec3{11, 11, 0}));
    doc::EntityKind far_circle = doc::Circle{{11, 10, 0}, 1.0};
    stretch::stretch_entity(far_circle, window, 1, 1);
    EXPECT_EQ(doc::get<doc::Circle>(far_circle).center, (doc::Vec3{11, 10, 0}));
    // A dimension moves its defining points inside and drops its graphics.
    doc::Dimension dim;
    dim.defpt = {50, 50, 0};
    dim.p13 = {1, 1, 0};
    dim.p14 = {2, 2, 0};
    dim.p15 = {3, 3, 0};
    dim.block = "*D1";
    doc::EntityKind dk = dim;
    stretch::stretch_entity(dk, window, 1, 0);
    const auto& moved = doc::get<doc::Dimension>(dk);
    EXPECT_EQ(moved.p13.x, 2.0);
    EXPECT_EQ(moved.p14.x, 3.0);
    EXPECT_EQ(moved.p15.x, 3.0);
    EXPECT_EQ(moved.defpt.x, 50.0);
    EXPECT_FALSE(moved.block.has_value());
}

TEST(StretchEntity, PolygonRegions) {
    const StretchRegion triangle{StretchRegion::Polygon{{{0, 0}, {10, 0}, {0, 10}}}};
    EXPECT_TRUE(triangle.contains({1, 1}));
    EXPECT_FALSE(triangle.contains({6, 6}));
    const StretchRegion two{StretchRegion::Polygon{{{0, 0}, {10, 10}}}};
    EXPECT_FALSE(two.contains({5, 5}));
    doc::EntityKind pl = doc::LwPolyline{{{{1, 1}, 0.5, 0, 0}, {{8, 8}, 0, 0, 0}}, false, 0.0, 0.0, false};
    stretch::stretch_entity(pl, {triangle}, 0, 1);
    const auto& v = doc::get<doc::LwPolyline>(pl).vertices;
    EXPECT_EQ(v[0].p, (doc::Vec2{1, 2}));
    EXPECT_EQ(v[0].bulge, 0.5);
    EXPECT_EQ(v[1].p, (doc::Vec2{8, 8}));
}

TEST_F(StretchTest, JsonWindowPolygonAndFence) {
    const doc::Handle a = line(5, 5, 20, 5);
    const doc::Handle b = line(30, 30, 40, 40);
    auto r = run("stretch", {{"window", {{0, 0}, {10, 10}}}, {"delta", {1, 0}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"stretched", 1}}));
    EXPECT_EQ(kind<doc::Line>(a), (doc::Line{{6, 5, 0}, {20, 5, 0}}));
    ASSERT_EQ(session.current_document()->undo.steps.back().label, "Stretch");
    r = run("stretch", {{"polygon", {{0, 0}, {10, 0}, {10, 10}}}, {"from", {0, 0}}, {"to", {0, 2}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(kind<doc::Line>(a).a, (doc::Vec3{6, 7, 0}));
    // A fence wins over a window and moves what it crosses whole.
    r = run("stretch", {{"fence", {{35, 30}, {35, 40}}}, {"window", {{0, 0}, {10, 10}}}, {"delta", {0, -1}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"stretched", 1}}));
    EXPECT_EQ(kind<doc::Line>(b), (doc::Line{{30, 29, 0}, {40, 39, 0}}));
    EXPECT_EQ(kind<doc::Line>(a).a, (doc::Vec3{6, 7, 0}));
    // Nothing in the window.
    EXPECT_EQ(*run("stretch", {{"window", {{100, 100}, {110, 110}}}, {"delta", {1, 1}}}), (json{{"stretched", 0}}));
}

TEST_F(StretchTest, JsonRefusals) {
    const doc::Handle a = line(5, 5, 20, 5);
    writable().entity_for_edit(a, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    EXPECT_EQ(*run("stretch", {{"window", {{0, 0}, {10, 10}}}, {"delta", {1, 0}}}), (json{{"stretched", 0}}));
    EXPECT_EQ(kind<doc::Line>(a).a.x, 5.0);
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {{{"window", {{0, 0}, {1, 1}}}}, "invalid parameters for `stretch`: `from` ([x, y]) is required"},
        {{{"window", {{0, 0}, {1, 1}}}, {"from", {0, 0}}}, "invalid parameters for `stretch`: `to` ([x, y]) is required"},
        {{{"delta", {1, 1}}}, "invalid parameters for `stretch`: `window` [[x,y],[x,y]], `polygon` or `fence` is required"},
        {{{"delta", {1, 1}}, {"window", {{0, 0}}}}, "invalid parameters for `stretch`: window needs 2 corners"},
        {{{"delta", {1, 1}}, {"fence", {{0, 0}}}}, "invalid parameters for `stretch`: `fence` needs 2 to 10000 finite points"},
        {{{"delta", {1, 1}}, {"polygon", {{0, 0}, {1, 1}}}},
         "invalid parameters for `stretch`: `polygon` needs 3 to 10000 finite points"},
    };
    for (const auto& c : cases) {
        auto r = run("stretch", c.params);
        ASSERT_FALSE(r) << c.params.dump();
        EXPECT_EQ(r.error().message(), c.message) << c.params.dump();
    }
}

TEST_F(StretchTest, TypedCrossingWindowThenBaseAndSecondPoint) {
    const doc::Handle a = line(5, 5, 20, 5);
    const doc::Handle picked = line(50, 50, 60, 50);
    ASSERT_TRUE(session.start_command("s"));
    EXPECT_EQ(last_line(), "Select objects to stretch by crossing-window or crossing-polygon...");
    EXPECT_EQ(session.prompt()->message, "Select objects");
    point(10, 10);  // nothing there: first corner
    EXPECT_EQ(session.prompt()->message, "Specify opposite corner");
    EXPECT_EQ(session.active->command->preview(session, {0, 0}).size(), 4u);
    point(0, 0);  // right to left: crossing
    EXPECT_EQ(last_line(), "1 found, 1 total");
    point(55, 50);  // a pick moves its object whole
    EXPECT_EQ(last_line(), "1 found, 2 total");
    text("bogus");
    EXPECT_EQ(last_line(), "*Invalid selection*");
    enter();
    EXPECT_EQ(session.prompt()->message, "Specify base point");
    EXPECT_EQ(session.current_document()->previous_selection, (std::vector<doc::Handle>{a, picked}));
    point(1, 1);
    EXPECT_EQ(session.prompt()->message, "Specify second point or <use first point as displacement>");
    EXPECT_EQ(session.active->command->preview(session, {3, 1}).size(), 3u);
    point(3, 1);
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(kind<doc::Line>(a), (doc::Line{{7, 5, 0}, {20, 5, 0}}));
    EXPECT_EQ(kind<doc::Line>(picked), (doc::Line{{52, 50, 0}, {62, 50, 0}}));
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Stretch");
}

TEST_F(StretchTest, TypedSubModesRemoveModeAndEnterAsDisplacement) {
    const doc::Handle a = line(5, 5, 20, 5);
    const doc::Handle b = line(5, 8, 20, 8);
    ASSERT_TRUE(session.start_command("stretch"));
    text("cp");
    point(0, 0);
    point(10, 0);
    text("u");  // drops the last point
    point(10, 0);
    point(10, 10);
    point(0, 10);
    enter();
    EXPECT_EQ(last_line(), "2 found, 2 total");
    text("r");
    EXPECT_EQ(session.prompt()->message, "Remove objects");
    text("c");
    point(0, 7);
    point(10, 10);  // crossing over b only: removed, no region added
    EXPECT_EQ(last_line(), "1 found, 1 total");
    text("add");
    enter();
    enter();  // base point prompt: Enter asks for a displacement
    EXPECT_EQ(session.prompt()->message, "Specify displacement");
    point(0, -1);
    EXPECT_EQ(kind<doc::Line>(a).a, (doc::Vec3{5, 4, 0}));
    EXPECT_EQ(kind<doc::Line>(b).a, (doc::Vec3{5, 8, 0}));

    // Enter at the second point uses the base point as the displacement.
    ASSERT_TRUE(session.start_command("stretch"));
    point(10, 10);
    point(0, 0);
    enter();
    point(3, 4);
    enter();
    EXPECT_EQ(kind<doc::Line>(a).a, (doc::Vec3{8, 8, 0}));
    // Enter at "Specify displacement" ends without change; nothing selected ends at once.
    ASSERT_TRUE(session.start_command("stretch"));
    enter();
    EXPECT_FALSE(session.active.has_value());
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
