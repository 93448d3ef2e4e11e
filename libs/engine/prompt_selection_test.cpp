#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/select_objects.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three objects: A a line along the x axis, B a circle, C a slanted line.
class PromptSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        a = add(doc::Line{{0, 0, 0}, {4, 0, 0}});
        b = add(doc::Circle{{10, 0, 0}, 1.0});
        c = add(doc::Line{{20, 0, 0}, {24, 4, 0}});
    }
    doc::Handle add(doc::EntityKind kind) { return *session.add_entity(std::move(kind)); }
    void submit(std::string_view line) { ASSERT_TRUE(session.submit_line(line)) << line; }
    std::vector<std::string> history_since(std::size_t n) {
        return {session.history_lines.begin() + static_cast<std::ptrdiff_t>(n), session.history_lines.end()};
    }
    Session session;
    doc::Handle a, b, c;
};

TEST_F(PromptSelectionTest, EachSelectionModeSelectsItsObjects) {
    struct Case {
        const char* name;
        std::vector<const char*> answers;
        std::vector<doc::Handle> PromptSelectionTest::*unused = nullptr;
        std::vector<int> expected;  // 0 = A, 1 = B, 2 = C
    };
    const std::vector<Case> cases = {
        {"pick on A", {"2,0.01"}, nullptr, {0}},
        {"window", {"w", "-1,-1", "5,1"}, nullptr, {0}},
        {"window ignores the drag direction", {"w", "9.5,1", "-1,-1"}, nullptr, {0}},
        {"crossing", {"c", "3,-1", "9.5,1"}, nullptr, {0, 1}},
        {"box left to right is a window", {"box", "3,-1", "25,5"}, nullptr, {1, 2}},
        {"box right to left is a crossing", {"box", "25,5", "3,-1"}, nullptr, {0, 1, 2}},
        {"two empty clicks to the left cross", {"30,5", "9.5,-1"}, nullptr, {1, 2}},
        {"two empty clicks to the right enclose", {"-1,-2", "30,5"}, nullptr, {0, 1, 2}},
        {"fence", {"f", "2,-1", "2,1", "22,-1", "22,3", ""}, nullptr, {0, 1, 2}},
        {"fence with an undone point", {"f", "2,-1", "2,1", "22,-1", "u", ""}, nullptr, {0}},
        {"window polygon", {"wp", "8,-2", "12,-2", "10,3", ""}, nullptr, {1}},
        {"crossing polygon", {"cp", "3,-1", "5,-1", "4,1", ""}, nullptr, {0}},
        {"window polygon of two points", {"wp", "-10,-10", "30,30", ""}, nullptr, {}},
        {"all", {"all"}, nullptr, {0, 1, 2}},
        {"All as typed in capitals", {"ALL"}, nullptr, {0, 1, 2}},
        {"last", {"l"}, nullptr, {2}},
        {"underscore before window", {"_w", "-1,-1", "5,1"}, nullptr, {0}},
    };
    const doc::Handle by_index[] = {a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        session.cancel();
        session.set_selection({});
        submit("select");
        for (const char* answer : k.answers) submit(answer);
        if (session.active) submit("");
        std::vector<doc::Handle> want;
        for (int i : k.expected) want.push_back(by_index[i]);
        EXPECT_EQ(session.selection(), want);
        EXPECT_FALSE(session.active);
    }
}

TEST_F(PromptSelectionTest, ABlankAndAnUnderscoreBeforeAModeNameStillStartIt) {
    submit("select");
    ASSERT_TRUE(session.handle_input(Input::Text{" _window"}));
    ASSERT_TRUE(session.selection_subprompt);
    EXPECT_EQ(session.selection_subprompt->mode, SelectionMode::Window);
    EXPECT_FALSE(SelectionSubprompt::from_keyword("win"));
    EXPECT_FALSE(SelectionSubprompt::from_keyword("cross"));
    EXPECT_TRUE(SelectionSubprompt::from_keyword(" WINDOW "));
}

TEST_F(PromptSelectionTest, PreviousBringsBackTheLastFinishedSelection) {
    submit("select");
    submit("2,0");
    submit("");
    submit("select");
    submit("p");
    submit("");
    EXPECT_THAT(session.selection(), ElementsAre(a));
}

TEST_F(PromptSelectionTest, SubPromptMessagesAndRefusals) {
    submit("select");
    submit("f");
    EXPECT_EQ(session.prompt()->message, "Specify first fence point");
    submit("0,0");
    EXPECT_EQ(session.prompt()->line_text(), "Specify next fence point or [Undo]:");
    std::size_t n = session.history_lines.size();
    submit("hello");
    EXPECT_THAT(history_since(n), ElementsAre("Invalid point."));
    ASSERT_TRUE(session.selection_subprompt);
    EXPECT_EQ(session.selection_subprompt->points.size(), 1u);
    // Picked handles abandon the fence and reach the command.
    ASSERT_TRUE(session.handle_input(Input::Handles{{b}}));
    EXPECT_FALSE(session.selection_subprompt);
    EXPECT_THAT(session.selection(), ElementsAre(b));

    submit("g");
    EXPECT_EQ(session.prompt()->message, "Enter group name");
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 1}}));
    EXPECT_EQ(session.history_lines.back(), "Invalid group name.");
    n = session.history_lines.size();
    submit("  Doors ");
    EXPECT_THAT(history_since(n), ElementsAre("No group named \"Doors\"."));
    EXPECT_FALSE(session.selection_subprompt);
    EXPECT_EQ(session.prompt()->message, "Select objects");
}

TEST_F(PromptSelectionTest, SingleSelectionEndsOnTheFirstPickThatFindsSomething) {
    submit("select");
    submit("si");
    submit("50,50");  // nothing there: a window corner, not the end
    EXPECT_TRUE(session.active);
    session.window_corner_state = WindowCornerState::None;
    submit("2,0");
    EXPECT_FALSE(session.active);
    EXPECT_THAT(session.selection(), ElementsAre(a));
}

TEST_F(PromptSelectionTest, PickToleranceNeverFallsBelowOnePixel) {
    session.settings.pickbox = 0;
    // 10 drawing units over 800 pixels: one and a half pixels is 0.01875.
    submit("select");
    submit("2,0.018");
    EXPECT_THAT(session.selection(), ElementsAre(a));
    submit("2,0.5");  // far away: a window corner
    EXPECT_EQ(session.window_corner_state, WindowCornerState::Prompt);
}

TEST_F(PromptSelectionTest, TheSelectionMachine) {
    SelectObjects m;
    const std::size_t n = session.history_lines.size();
    m.step(session, Input::Handles{{a}});
    m.step(session, Input::Handles{{a, b}});
    m.step(session, Input::Text{"u"});
    m.step(session, Input::Text{" Remove "});
    m.step(session, Input::Handles{{a, c}});
    m.step(session, Input::Text{"re"});
    m.step(session, Input::Handles{});
    m.step(session, Input::Text{"undo"});
    EXPECT_THAT(history_since(n), ElementsAre("1 found, 1 total", "2 found, 2 total", "1 total", "2 found, 0 total",
                                              "*Invalid selection*", "0 found", "1 total"));
    EXPECT_THAT(m.selection_set, ElementsAre(a));
    EXPECT_EQ(m.prompt().message, "Remove objects");
    m.step(session, Input::Text{"ADD"});
    const SelectOutcome done = m.step(session, Input::Enter{});
    ASSERT_TRUE(std::holds_alternative<SelectOutcome::Selected>(done.value));
    EXPECT_THAT(session.current_document()->previous_selection, ElementsAre(a));

    SelectObjects empty;
    EXPECT_TRUE(std::holds_alternative<SelectOutcome::Nothing>(empty.step(session, Input::Enter{}).value));
    const std::size_t k = session.history_lines.size();
    empty.step(session, Input::Text{"u"});
    EXPECT_THAT(history_since(k), ElementsAre("Nothing to undo.", "0 total"));
}

TEST_F(PromptSelectionTest, PickfirstMakesTheMachineCompleteAtOnce) {
    session.set_selection({a, b});
    SelectObjects m = SelectObjects::make(session);
    EXPECT_TRUE(m.complete);
    EXPECT_THAT(m.selection_set, ElementsAre(a, b));
    session.settings.pickfirst = false;
    EXPECT_FALSE(SelectObjects::make(session).complete);
}

TEST_F(PromptSelectionTest, OnlyTheNewestThousandPicksCanBeUndone) {
    SelectObjects m;
    for (std::uint64_t i = 0; i < 1001; ++i) m.step(session, Input::Handles{{doc::Handle{1000 + i}}});
    for (int i = 0; i < 1001; ++i) m.step(session, Input::Text{"u"});
    EXPECT_THAT(m.selection_set, ElementsAre(doc::Handle{1000}));
}

// --- Canvas picking ------------------------------------------------------------

TEST_F(PromptSelectionTest, ClicksSelectByPickaddAndShift) {
    struct Case {
        const char* name;
        bool pickadd;
        bool shift;
        std::vector<doc::Handle> before;
        doc::Handle picked;
        std::vector<doc::Handle> after;
    };
    const std::vector<Case> cases = {
        {"replace", false, false, {b}, a, {a}},
        {"shift adds", false, true, {b}, a, {b, a}},
        {"shift removes", false, true, {a, b}, a, {b}},
        {"pickadd adds", true, false, {b}, a, {b, a}},
        {"pickadd keeps", true, false, {a, b}, a, {a, b}},
        {"pickadd shift removes", true, true, {a, b}, a, {b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        session.settings.pickadd = k.pickadd;
        session.set_selection(k.before);
        ASSERT_TRUE(session.click(k.picked == a ? doc::Vec2{2, 0} : doc::Vec2{10, 1}, k.shift));
        EXPECT_EQ(session.selection(), k.after);
    }
}

TEST_F(PromptSelectionTest, TwoClicksOpenAndCloseAWindow) {
    session.set_selection({c});
    ASSERT_TRUE(session.click({12, 3}, false));  // empty: the first corner
    EXPECT_EQ(session.window_corner_state, WindowCornerState::Idle);
    ASSERT_TRUE(session.click({3, -1}, false));  // to the lower left: crossing
    EXPECT_THAT(session.selection(), ElementsAre(c, a, b));
    ASSERT_TRUE(session.click({12, 3}, true));
    ASSERT_TRUE(session.click({3, -1}, true));  // shift takes the crossed ones out
    EXPECT_THAT(session.selection(), ElementsAre(c));
}

TEST_F(PromptSelectionTest, TwistedViewTurnsTheCrossingRule) {
    EXPECT_TRUE(session.drag_is_crossing({5, 5}, {0, 0}));
    EXPECT_FALSE(session.drag_is_crossing({0, 5}, {0, 0}));  // straight down, no twist
    // Twisted a quarter turn, a drag toward larger y runs toward smaller x
    // on the screen.
    session.current_document()->views.model.twist = 3.141592653589793 / 2;
    EXPECT_TRUE(session.drag_is_crossing({0, 0}, {0, 5}));
    EXPECT_FALSE(session.drag_is_crossing({0, 5}, {0, 0}));
}

TEST_F(PromptSelectionTest, CyclingNeedsTwoObjectsUnderTheCursor) {
    session.settings.selection_cycling = true;
    session.settings.selection_cycling_display = 2;
    EXPECT_THAT(session.cycling_candidates({2, 0}), IsEmpty());
    const doc::Handle d = add(doc::Line{{2, -1, 0}, {2, 1, 0}});
    EXPECT_THAT(session.cycling_candidates({2, 0}), ElementsAre(d, a));
}

TEST_F(PromptSelectionTest, PickForAPromptThatPicksByPoint) {
    submit("line");
    // "Specify first point" takes no object pick: the handle goes as it is,
    // which the line ignores.
    ASSERT_TRUE(session.pick_for_prompt(a, doc::Vec2{1, 0}));
    EXPECT_EQ(session.current_document()->model->model.len(), 3u);
}

}  // namespace
}  // namespace plandrix::engine
