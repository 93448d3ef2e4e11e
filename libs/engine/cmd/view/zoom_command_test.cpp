#include "engine/cmd/view/zoom_command.hpp"

#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/cmd/view/view_commands.hpp"
#include "engine/cmd/view/view_testing.hpp"
#include "engine/selection_subprompt.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view {
namespace {

using nlohmann::json;

using ZoomCommandTest = TypedViewTest;

TEST_F(ZoomCommandTest, OptionsAtTheFirstPrompt) {
    type("zoom");
    EXPECT_EQ(session.prompt()->line_text(),
              "Specify corner of window, enter a scale factor (nX or nXP) or "
              "[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>:");
    type("a");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{6, 4.5}));
    EXPECT_NEAR(view().height, 9.48, 1e-12);

    // A plain number is relative to the view of the limits (9 high on this
    // canvas), nX to the current view.
    type("z");
    type("2");
    EXPECT_FALSE(session.active);
    EXPECT_NEAR(view().height, 4.5, 1e-12);
    type("z");
    type("2x");
    EXPECT_NEAR(view().height, 2.25, 1e-12);

    type("z");
    type("foo");
    EXPECT_EQ(last_line(), "Requires a point, scale factor or option keyword.");
    EXPECT_TRUE(session.active);
    type("s");
    EXPECT_EQ(prompt(), "Enter a scale factor (nX or nXP)");
    type("abc");
    EXPECT_EQ(last_line(), "Requires a scale factor (n, nX or nXP).");
    type("0.5x");
    EXPECT_FALSE(session.active);
    EXPECT_NEAR(view().height, 4.5, 1e-12);

    // Previous walks back over every typed zoom.
    type("z");
    type("p");
    EXPECT_NEAR(view().height, 2.25, 1e-12);

    doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {100, 0, 0}}).value();
    type("z");
    type("e");
    EXPECT_NEAR(view().centre.x, 50.0, 1e-9);
}

TEST_F(ZoomCommandTest, WindowByTwoPointsAndZoomWindowRow) {
    type("zoom");
    type("0,0");
    const Prompt corner = *session.prompt();
    EXPECT_EQ(corner.message, "Specify opposite corner");
    EXPECT_EQ(corner.base, (doc::Vec2{0, 0}));
    EXPECT_TRUE(corner.rectangle);
    EXPECT_EQ(session.active->command->preview(session, {3, 3}).size(), 1u);
    type("10,5");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{5, 2.5}));
    EXPECT_NEAR(view().height, 10.0 / 1.5, 1e-12);

    const View before = view();
    ASSERT_TRUE(session.start_command("zoom.window"));
    EXPECT_EQ(prompt(), "Specify first corner");
    type("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view(), before);

    // The Window option asks for the corners the same way.
    type("zoom");
    type("w");
    EXPECT_EQ(prompt(), "Specify first corner");
    type("0,0");
    type("12,2");
    EXPECT_EQ(view().centre, (doc::Vec2{6, 1}));
    EXPECT_NEAR(view().height, 8.0, 1e-12);
}

TEST_F(ZoomCommandTest, CenterTakesAHeightOrAFactor) {
    const struct {
        std::string answer;
        View expected;
    } cases[] = {
        {"10", {{5, 5}, 10, 0}},
        {"0.5x", {{5, 5}, 20, 0}},
        {"", {{5, 5}, 10, 0}},  // Enter only recentres
    };
    for (const auto& c : cases) {
        entry().views.model = View{};
        type("zoom");
        type("c");
        EXPECT_EQ(prompt(), "Specify center point");
        type("5,5");
        EXPECT_EQ(session.prompt()->default_value, "10.0000");
        type("abc");
        EXPECT_EQ(last_line(), "Requires a scale factor (n, nX or nXP).");
        type(c.answer);
        EXPECT_FALSE(session.active) << c.answer;
        EXPECT_EQ(view(), c.expected) << c.answer;
    }
}

TEST_F(ZoomCommandTest, EnterStartsRealtimeAndDragsZoom) {
    type("zoom");
    type("");
    EXPECT_EQ(prompt(), kRealtimeZoomPrompt);
    EXPECT_EQ(entry().views.history, (std::vector<View>{View{}}));
    ASSERT_TRUE(session.realtime_zoom(-400));  // half the canvas up doubles the magnification
    EXPECT_DOUBLE_EQ(view().height, 5.0);
    EXPECT_EQ(entry().views.history.size(), 1u);
    type("");
    EXPECT_FALSE(session.active);
    ASSERT_TRUE(session.run_command_json("zoom.previous", json::object()));
    EXPECT_EQ(view(), View{});

    ASSERT_TRUE(session.start_command("zoom.realtime"));
    EXPECT_EQ(prompt(), kRealtimeZoomPrompt);
    EXPECT_EQ(entry().views.history.size(), 1u);
    session.cancel();
    EXPECT_FALSE(session.active);
}

TEST_F(ZoomCommandTest, DynamicPlacesAndSizesAViewBox) {
    // Enter without moving the box: back to the view from before, history
    // as it was.
    ASSERT_TRUE(session.run_command_json("zoom.in", json::object()));
    const View before = view();
    const auto history = entry().views.history;
    type("zoom");
    type("d");
    EXPECT_EQ(prompt(), "Specify center of view box");
    EXPECT_NE(view(), before);  // the overview
    EXPECT_EQ(session.active->command->preview(session, {0, 0}).size(), 4u);
    type("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view(), before);
    EXPECT_EQ(entry().views.history, history);

    // A moved box leaves the earlier view as the newest entry, once.
    ASSERT_TRUE(session.start_command("zoom.dynamic"));
    type("20,20");
    EXPECT_EQ(prompt(), "Specify size of view box");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{20 - 5 * 1.5 / 2, 20}));
    type("-100,20");  // left of the box's left edge: the least width
    type("");
    EXPECT_NEAR(view().height, 0.001 * 5, 1e-12);
    EXPECT_NEAR(view().centre.x, 20 - 3.75 + 0.001 * 7.5 / 2, 1e-12);
    ASSERT_EQ(entry().views.history.size(), history.size() + 1);
    EXPECT_EQ(entry().views.history.back(), before);

    ASSERT_TRUE(session.start_command("zoom.dynamic"));
    ASSERT_TRUE(session.handle_input(Input::Text{"x"}));
    EXPECT_EQ(last_line(), "Requires a point, or Enter to accept the view.");
}

TEST_F(ZoomCommandTest, ObjectZoomsToTheSelection) {
    const doc::Handle h =
        doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {0, 100, 0}}).value();
    session.set_selection({h});
    type("zoom");
    type("o");
    EXPECT_NEAR(view().height, 110.0, 1e-9);

    entry().views.model = View{};
    session.set_selection({});
    ASSERT_TRUE(session.start_command("zoom.object"));
    EXPECT_EQ(session.active->command->name(), "ZOOM");
    ASSERT_TRUE(session.handle_input(Input::Handles{{h}}));
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{0, 50}));
}

TEST_F(ZoomCommandTest, RunsTransparentlyInsideAnotherCommand) {
    type("line");
    type("0,0");
    type("'zoom");
    EXPECT_EQ(prompt(), "Specify corner of window, enter a scale factor (nX or nXP)");
    type("2x");
    EXPECT_DOUBLE_EQ(view().height, 5.0);
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.active->name, "line");
    type("10,0");
    type("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(entry().model->model.len(), 1u);
}

TEST_F(ZoomCommandTest, ScriptOfViewCommands) {
    ASSERT_TRUE(session.run_script("z\nw\n0,0\n12,2\n; a comment\ndview\n\ntw\n90\nz\n2\n\n'z c 1,1 3\n"));
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{1, 1}));
    EXPECT_DOUBLE_EQ(view().height, 3.0);
    EXPECT_NEAR(view().twist, std::numbers::pi / 2, 1e-12);
    ASSERT_TRUE(session.run_command_json("zoom.previous", json::object()));
    EXPECT_DOUBLE_EQ(view().height, 4.0);  // DVIEW's zoom halved the window's 8
}

TEST(ScaleFactorText, FormsAndRefusals) {
    const struct {
        const char* text;
        json expected;
    } cases[] = {
        {"2", {{"factor", 2.0}, {"xp", false}, {"limits", true}}},
        {" 2X ", {{"factor", 2.0}, {"xp", false}, {"limits", false}}},
        {"0.5xp", {{"factor", 0.5}, {"xp", true}, {"limits", false}}},
        {"1/4x", {{"factor", 0.25}, {"xp", false}, {"limits", false}}},
        {"0x", nullptr},
        {"-2x", nullptr},
        {"x", nullptr},
        {"xp", nullptr},
        {"abc", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<json> got = scale_factor_text(c.text);
        EXPECT_EQ(got.value_or(json(nullptr)), c.expected) << c.text;
    }
}

TEST(SelectionSubpromptPrompt, OppositeCornerDragsARectangle) {
    SelectionSubprompt sub = *SelectionSubprompt::from_keyword("c");
    EXPECT_FALSE(selection_subprompt(sub).rectangle);
    sub.add_point({1, 2});
    const Prompt p = selection_subprompt(sub);
    EXPECT_EQ(p.message, "Specify opposite corner");
    EXPECT_TRUE(p.rectangle);
    EXPECT_EQ(p.base, (doc::Vec2{1, 2}));
    SelectionSubprompt fence = *SelectionSubprompt::from_keyword("f");
    fence.add_point({1, 2});
    EXPECT_FALSE(selection_subprompt(fence).rectangle);
}

}  // namespace
}  // namespace plandrix::engine::cmd::view
