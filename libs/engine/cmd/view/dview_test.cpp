#include "engine/cmd/view/dview.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/cmd/view/view_testing.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

// `enter_viewport` makes a floating viewport of the first layout active
// (centre (5, 5) on paper, 8 × 4, showing (100, 100) 40 high).
class DviewTest : public TypedViewTest {
protected:
    std::string layout() { return entry().model->layouts.front().name; }
    void enter_layout() { ASSERT_TRUE(session.run_command_json("layout.set", {{"name", layout()}})); }
    doc::Handle enter_viewport(bool locked = false) {
        doc::Viewport vp;
        vp.center = {5, 5, 0};
        vp.width = 8;
        vp.height = 4;
        vp.view_center = {100, 100};
        vp.view_height = 40;
        vp.id = 2;
        vp.locked = locked;
        const doc::Handle h = doc::make_mut(entry().model).add_entity(doc::Space::paper(layout()), {}, vp).value();
        enter_layout();
        entry().views.active_viewport = h;
        entry().undo = UndoStack{};
        return h;
    }
    const doc::Viewport& viewport(doc::Handle h) {
        return doc::get<doc::Viewport>(entry().model->entity(h)->kind);
    }
    // DVIEW started with no objects picked: at the options prompt.
    void start_at_options() {
        type("dview");
        type("");
        ASSERT_EQ(prompt(), "Enter option");
    }
};

TEST_F(DviewTest, RefusedInPaperSpaceUntilAViewportIsActive) {
    enter_layout();
    auto started = session.start_command("dview");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), "This command is not available in Paper space.");
    EXPECT_EQ(error("dview", {{"twist", 30}}), "This command is not available in Paper space.");
    EXPECT_EQ(error("view.set", {{"center", {0, 0}}, {"height", 10}, {"twist", 30}}),
              "This command is not available in Paper space.");

    enter_viewport();
    ASSERT_TRUE(session.start_command("dv"));
    EXPECT_EQ(session.prompt()->line_text(), "Select objects or <use DVIEWBLOCK>:");
}

TEST_F(DviewTest, EmptyPickShowsTheFigureAndPickedObjectsShowThemselves) {
    start_at_options();
    const auto& state = dynamic_cast<const DviewCommand&>(session.active->command->command()).state();
    EXPECT_TRUE(state.figure);
    EXPECT_DOUBLE_EQ(state.figure_size, 5.0);
    EXPECT_EQ(state.figure_corner, (doc::Vec2{3.5, 2.0}));
    EXPECT_FALSE(session.active->command->preview(session, {0, 0}).empty());
    EXPECT_EQ(session.prompt()->keywords,
              (std::vector<std::string>{"CAmera", "TArget", "Distance", "POints", "PAn", "Zoom", "TWist", "CLip",
                                        "Hide", "Off", "Undo"}));
    type("");
    EXPECT_FALSE(session.active);

    const doc::Handle line =
        doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 1, 0}}).value();
    type("dview");
    ASSERT_TRUE(session.handle_input(Input::Handles{{line}}));
    type("");
    EXPECT_EQ(prompt(), "Enter option");
    EXPECT_TRUE(entry().selection.empty());
    const auto extra = session.active->command->preview_extra(session, {0, 0});
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra.front().handle, line);
    EXPECT_TRUE(session.active->command->preview(session, {0, 0}).empty());
}

TEST_F(DviewTest, DviewblockFillsTheFigureSquare) {
    doc::Block block = doc::Block::named("DVIEWBLOCK");
    doc::Entity content;
    content.handle = doc::Handle{0x5000};
    content.kind = doc::Line{{0, 0, 0}, {2, 1, 0}};
    block.entities.insert(content);
    doc::make_mut(entry().model).insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    start_at_options();
    EXPECT_TRUE(session.active->command->preview(session, {0, 0}).empty());  // no house
    const auto extra = session.active->command->preview_extra(session, {0, 0});
    ASSERT_EQ(extra.size(), 1u);
    const auto& shown = doc::get<doc::Insert>(extra.front().kind);
    // The 2 × 1 block scaled to the 5-unit square centred on the view.
    EXPECT_DOUBLE_EQ(shown.scale.x, 2.5);
    EXPECT_EQ(shown.insert, (doc::Vec3{3.5, 3.25, 0}));
}

TEST_F(DviewTest, TwistPanZoomAndTheirUndo) {
    start_at_options();
    type("tw");
    EXPECT_EQ(prompt(), "Specify view twist angle");
    EXPECT_EQ(session.prompt()->default_value, "0");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{6, 4.5}));
    type("6,4.5");  // the centre itself
    EXPECT_EQ(last_line(), "Requires a valid angle.");
    type("abc");
    EXPECT_EQ(last_line(), "Requires a valid angle.");
    type("90");
    EXPECT_EQ(prompt(), "Enter option");
    EXPECT_NEAR(view().twist, kPi / 2, 1e-12);

    type("pa");
    EXPECT_EQ(prompt(), "Specify displacement base point");
    type("0,0");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{0, 0}));
    type("10,0");
    EXPECT_EQ(view().centre, (doc::Vec2{-4, 4.5}));

    type("z");
    EXPECT_EQ(session.prompt()->default_value, "1");
    for (const char* bad : {"0", "abc", "-2"}) {
        type(bad);
        EXPECT_EQ(last_line(), "Requires a positive number.") << bad;
    }
    type("1");  // no change, back to the options
    EXPECT_EQ(prompt(), "Enter option");
    EXPECT_DOUBLE_EQ(view().height, 10.0);
    type("z");
    type("2");
    EXPECT_DOUBLE_EQ(view().height, 5.0);

    // Undo walks back through the three views in reverse order.
    type("u");
    EXPECT_EQ(view().centre, (doc::Vec2{-4, 4.5}));
    EXPECT_DOUBLE_EQ(view().height, 10.0);
    type("u");
    EXPECT_EQ(view().centre, (doc::Vec2{6, 4.5}));
    EXPECT_NEAR(view().twist, kPi / 2, 1e-12);
    type("u");
    EXPECT_EQ(view(), View{});
    type("u");  // nothing left
    EXPECT_EQ(view(), View{});

    type("ca");
    EXPECT_EQ(last_line(), "DVIEW CAmera is not available yet.");
    type("off");
    type("bogus");
    EXPECT_EQ(last_line(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Enter option");
    type("");
    EXPECT_FALSE(session.active);
    EXPECT_TRUE(entry().undo.steps.empty());  // model-space views are no drawing edits
}

TEST_F(DviewTest, TwistByPointNegativeAngleAndClockwiseDrawing) {
    start_at_options();
    type("tw");
    type("6,10");  // straight above the centre
    EXPECT_NEAR(view().twist, kPi / 2, 1e-12);
    type("tw");
    type("-90");
    EXPECT_NEAR(view().twist, 3 * kPi / 2, 1e-12);
    type("");

    doc::make_mut(entry().model).header.set("ANGDIR", doc::HeaderValue::Int{1});
    start_at_options();
    type("tw");
    EXPECT_EQ(session.prompt()->default_value, "90");  // 3π/2 counter-clockwise shown clockwise
    type("90");
    EXPECT_NEAR(view().twist, 3 * kPi / 2, 1e-12);
}

TEST_F(DviewTest, InAViewportTheCommandIsOneUndoableEdit) {
    const doc::Handle h = enter_viewport();
    const doc::Viewport before = viewport(h);
    const auto model_before = entry().model;
    start_at_options();
    type("tw");
    type("30");
    type("z");
    type("2");
    EXPECT_NEAR(viewport(h).twist, kPi / 6, 1e-12);
    EXPECT_DOUBLE_EQ(viewport(h).view_height, 20.0);
    type("");
    EXPECT_FALSE(session.active);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "DView");

    ASSERT_TRUE(session.undo());
    EXPECT_EQ(entry().model, model_before);
    EXPECT_EQ(viewport(h), before);

    // Esc ends the same way.
    start_at_options();
    type("tw");
    type("45");
    session.cancel();
    EXPECT_FALSE(session.active);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_NEAR(viewport(h).twist, kPi / 4, 1e-12);
}

TEST_F(DviewTest, LockedViewportRefusesATwist) {
    const doc::Handle h = enter_viewport(true);
    start_at_options();
    type("tw");
    type("30");
    EXPECT_EQ(last_line(), "The viewport is locked.");
    EXPECT_EQ(prompt(), "Specify view twist angle");
    EXPECT_EQ(viewport(h).twist, 0.0);
    session.cancel();
    EXPECT_TRUE(entry().undo.steps.empty());
    EXPECT_EQ(error("dview", {{"twist", 30}}), "The viewport is locked.");
    EXPECT_EQ(error("view.set", {{"center", {0, 0}}, {"height", 10}, {"twist", 30}}), "The viewport is locked.");
}

TEST_F(DviewTest, ZoomInAViewportEditsItWithoutAnUndoStep) {
    const doc::Handle h = enter_viewport();
    // 2 paper units per model unit in a viewport 4 high on paper.
    ASSERT_TRUE(session.run_command_json("zoom", {{"mode", "scale"}, {"factor", 2}, {"xp", true}}));
    EXPECT_DOUBLE_EQ(viewport(h).view_height, 2.0);
    // A window fits the viewport's own proportions (2:1).
    ASSERT_TRUE(session.run_command_json("zoom", {{"mode", "w"}, {"p1", {0, 0}}, {"p2", {10, 1}}}));
    EXPECT_DOUBLE_EQ(viewport(h).view_height, 5.0);
    EXPECT_EQ(viewport(h).view_center, (doc::Vec2{5, 0.5}));
    EXPECT_TRUE(entry().undo.steps.empty());
    ASSERT_TRUE(session.run_command_json("zoom.previous", json::object()));
    EXPECT_DOUBLE_EQ(viewport(h).view_height, 2.0);
}

TEST_F(DviewTest, ZoomingALockedViewportMovesThePaperViewInstead) {
    const doc::Handle h = enter_viewport(true);
    const doc::Viewport before = viewport(h);
    entry().views.layouts[layout()] = View{{5, 5}, 4, 0};  // the paper view shows the viewport whole
    EXPECT_EQ(view(), (View{{100, 100}, 40, 0}));
    ASSERT_TRUE(session.run_command_json("zoom.in", json::object()));
    EXPECT_EQ(viewport(h), before);
    EXPECT_EQ(entry().views.layouts[layout()], (View{{5, 5}, 2, 0}));
    EXPECT_EQ(view(), (View{{100, 100}, 20, 0}));
    ASSERT_TRUE(session.run_command_json("pan", {{"delta", {10, 0}}}));
    EXPECT_EQ(entry().views.layouts[layout()].centre, (doc::Vec2{4, 5}));
    ASSERT_TRUE(session.run_command_json("zoom.previous", json::object()));
    ASSERT_TRUE(session.run_command_json("zoom.previous", json::object()));
    EXPECT_EQ(entry().views.layouts[layout()], (View{{5, 5}, 4, 0}));
    EXPECT_EQ(viewport(h), before);
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(DviewTest, JsonRunSetsTheTwist) {
    auto r = session.run_command_json("dview", {{"twist", -90}});
    ASSERT_TRUE(r);
    EXPECT_NEAR((*r)["twist"].get<double>(), 270.0, 1e-9);
    EXPECT_NEAR(view().twist, 3 * kPi / 2, 1e-12);
    EXPECT_EQ(entry().views.history, (std::vector<View>{View{}}));
    EXPECT_TRUE(entry().undo.steps.empty());
    EXPECT_EQ(error("dview", json::object()), "invalid parameters for `dview`: `twist` (number) is required");
    EXPECT_EQ(error("dview", {{"twist", "30"}}), "invalid parameters for `dview`: `twist` (number) is required");

    const doc::Handle h = enter_viewport();
    const doc::Viewport before = viewport(h);
    r = session.run_command_json("dview", {{"twist", 450}});
    ASSERT_TRUE(r);
    EXPECT_NEAR((*r)["twist"].get<double>(), 90.0, 1e-9);
    EXPECT_NEAR(viewport(h).twist, kPi / 2, 1e-12);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "DView");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(viewport(h), before);

    // The same twist again changes nothing and records nothing.
    ASSERT_TRUE(session.run_command_json("dview", {{"twist", 0}}));
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(DviewTest, ViewSetInAViewportIsOneUndoableEdit) {
    const doc::Handle h = enter_viewport();
    const doc::Viewport before = viewport(h);
    ASSERT_TRUE(session.run_command_json("view.set", {{"center", {1, 2}}, {"height", 20}, {"twist", 90}}));
    EXPECT_EQ(viewport(h).view_center, (doc::Vec2{1, 2}));
    EXPECT_DOUBLE_EQ(viewport(h).view_height, 20.0);
    EXPECT_NEAR(viewport(h).twist, kPi / 2, 1e-12);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "DView");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(viewport(h), before);

    // A refused view keeps no twist.
    EXPECT_EQ(error("view.set", {{"center", {0, 0}}, {"height", 1e-13}, {"twist", 45}}),
              "invalid parameters for `view.set`: the view is too large to show. Nothing was changed");
    EXPECT_EQ(viewport(h), before);
    EXPECT_TRUE(entry().undo.steps.empty());
}

}  // namespace
}  // namespace plandrix::engine::cmd::view
