#include "engine/cmd/modify/trimextend_command.hpp"

#include "engine/cmd/modify/typed_modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

class TrimExtendCommandTest : public TypedModifyTest {
protected:
    void set_int(std::string_view name, std::int64_t v) { writable().header.set(name, doc::HeaderValue::Int{v}); }
    std::int64_t get_int(std::string_view name) { return model().header.get_i64(name, -99); }
    // A line from 0 to 10 on the x axis crossed by two posts at x = 3 and 7.
    doc::Handle crossed_line() {
        const doc::Handle target = line(0, 0, 10, 0);
        line(3, -1, 3, 1);
        line(7, -1, 7, 1);
        return target;
    }
};

TEST_F(TrimExtendCommandTest, QuickModeStartsOnTheMainPromptAndUndoesItsOwnSteps) {
    const doc::Handle target = crossed_line();
    ASSERT_TRUE(session.start_command("tr"));
    EXPECT_EQ(last_line(), "Current settings: Projection=UCS, Edge=None, Mode=Quick");
    const Prompt p = *session.prompt();
    EXPECT_EQ(p.message, "Select object to trim or shift-select to extend");
    EXPECT_EQ(p.keywords,
              (std::vector<std::string>{"cuTting edges", "Fence", "Crossing", "mOde", "Project", "eRase", "Undo"}));
    point(5, 0);  // the middle part goes
    EXPECT_EQ(kind<doc::Line>(target).b.x, 3.0);
    const std::size_t after_first = count();
    point(1, 0);  // quick mode: nothing cuts the short piece, so it goes
    EXPECT_FALSE(exists(target));
    input(Input::Handles{{target}});  // ignored on the main prompt
    keyword("Undo");
    ASSERT_TRUE(exists(target));
    EXPECT_EQ(kind<doc::Line>(target).b.x, 3.0);
    EXPECT_EQ(count(), after_first);
    keyword("Undo");
    EXPECT_EQ(kind<doc::Line>(target).b.x, 10.0);
    EXPECT_EQ(count(), after_first - 1);
    keyword("Undo");
    EXPECT_EQ(last_line(), "Nothing to undo.");
    enter();
    EXPECT_FALSE(session.active.has_value());
}

TEST_F(TrimExtendCommandTest, StandardModeGathersTheEdgesFirst) {
    const doc::Handle target = line(0, 0, 10, 0);
    const doc::Handle a = line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    set_int("TRIMEXTENDMODE", 0);
    set_int("EDGEMODE", 1);
    set_int("PROJMODE", 2);
    ASSERT_TRUE(session.start_command("trim"));
    EXPECT_EQ(session.history_lines[session.history_lines.size() - 2],
              "Current settings: Projection=View, Edge=Extend, Mode=Standard");
    EXPECT_EQ(last_line(), "Select cutting edges ...");
    EXPECT_EQ(session.prompt()->message, "Select objects or");
    EXPECT_EQ(session.prompt()->default_value, "select all");
    input(Input::Handles{{a}});
    input(Input::Handles{{a}});  // no repeats
    EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{a}));
    enter();
    EXPECT_TRUE(session.current_document()->selection.empty());
    const Prompt main = *session.prompt();
    EXPECT_NE(std::ranges::find(main.keywords, "Edge"), main.keywords.end());
    // Only the post at 3 is an edge: the pick at 8 takes everything right of it.
    point(8, 0);
    EXPECT_EQ(kind<doc::Line>(target).b.x, 3.0);
    // Enter with nothing gathered makes every shown object an edge again; the
    // extended posts reach a line above them.
    keyword("cuTting edges");
    enter();
    const doc::Handle above = line(0, 5, 10, 5);
    point(8, 5);
    EXPECT_EQ(kind<doc::Line>(above).b.x, 7.0);
}

TEST_F(TrimExtendCommandTest, EdgeModeCountsOnlyInStandardMode) {
    for (const std::int64_t mode : {1, 0}) {
        session.new_document(false);
        const doc::Handle target = line(0, 0, 10, 0);
        line(5, 2, 5, 4);  // reaches the line only when extended
        set_int("TRIMEXTENDMODE", mode);
        set_int("EDGEMODE", 1);
        ASSERT_TRUE(session.start_command("trim"));
        if (mode == 0) enter();
        point(8, 0);
        if (mode == 0) {
            EXPECT_EQ(kind<doc::Line>(target).b.x, 5.0);
        } else {
            // Quick mode: nothing cuts, so the picked object is erased.
            EXPECT_FALSE(exists(target));
        }
        enter();
    }
}

TEST_F(TrimExtendCommandTest, FailedPicksGoToTheHistoryAndLeaveNoStep) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(20, -1, 20, 1);  // an edge ahead of the line's end
    writable().entity_for_edit(target, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    ASSERT_TRUE(session.start_command("ex"));
    const Prompt main = *session.prompt();
    EXPECT_EQ(main.message, "Select object to extend or shift-select to trim");
    EXPECT_EQ(main.keywords.front(), "Boundary edges");
    EXPECT_EQ(std::ranges::find(main.keywords, "eRase"), main.keywords.end());
    lock_layer("L");
    point(9, 0);
    EXPECT_EQ(last_line(), "The object is on a locked layer.");
    EXPECT_TRUE(session.active.has_value());
    keyword("Undo");
    EXPECT_EQ(last_line(), "Nothing to undo.");
    for (doc::Layer& l : writable().layers) l.locked = false;
    point(9, 0);
    EXPECT_EQ(kind<doc::Line>(target).b.x, 20.0);
}

TEST_F(TrimExtendCommandTest, FenceAndImpliedCrossing) {
    const doc::Handle target = crossed_line();
    ASSERT_TRUE(session.start_command("trim"));
    keyword("Fence");
    EXPECT_EQ(session.prompt()->message, "Specify first fence point");
    keyword("Undo");  // nothing to drop
    point(5, 1);
    EXPECT_EQ(session.prompt()->message, "Specify next fence point");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{5, 1}));
    const auto preview = session.active->command->preview(session, {5, -1});
    ASSERT_EQ(preview.size(), 1u);
    enter();  // one point: nothing happens
    EXPECT_EQ(kind<doc::Line>(target).b.x, 10.0);
    // A pick on empty space starts a crossing rectangle there.
    point(5, 5);
    EXPECT_EQ(session.prompt()->message, "Specify opposite corner");
    const auto box = session.active->command->preview(session, {6, -5});
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(doc::get<doc::LwPolyline>(box[0]).vertices.size(), 4u);
    point(6, -5);
    EXPECT_EQ(kind<doc::Line>(target).b.x, 3.0);
    EXPECT_EQ(session.prompt()->message, "Select object to trim or shift-select to extend");
}

TEST_F(TrimExtendCommandTest, OptionPrompts) {
    ASSERT_TRUE(session.start_command("trim"));
    keyword("mOde");
    EXPECT_EQ(session.prompt()->message, "Enter a trim mode option");
    EXPECT_EQ(session.prompt()->default_value, "Quick");
    text("xyz");
    EXPECT_EQ(last_line(), "Invalid option keyword.");
    EXPECT_EQ(session.prompt()->message, "Enter a trim mode option");
    text(" Standardish");  // only the first letter counts
    EXPECT_EQ(get_int("TRIMEXTENDMODE"), 0);
    EXPECT_EQ(session.prompt()->message, "Select objects or");
    enter();
    keyword("Project");
    EXPECT_EQ(session.prompt()->default_value, "Ucs");
    enter();  // stores the current value again, 1 when missing
    EXPECT_EQ(get_int("PROJMODE"), 1);
    keyword("Edge");
    text("e");
    EXPECT_EQ(get_int("EDGEMODE"), 1);
    keyword("mOde");
    text("Q");
    EXPECT_EQ(get_int("TRIMEXTENDMODE"), 1);
    EXPECT_EQ(session.prompt()->message, "Select object to trim or shift-select to extend");
}

TEST_F(TrimExtendCommandTest, UndoKeepsSettingsChangedSince) {
    const doc::Handle target = crossed_line();
    ASSERT_TRUE(session.start_command("trim"));
    point(5, 0);
    keyword("mOde");
    text("s");
    enter();
    keyword("Undo");
    EXPECT_EQ(kind<doc::Line>(target).b.x, 10.0);
    EXPECT_EQ(get_int("TRIMEXTENDMODE"), 0);
}

TEST_F(TrimExtendCommandTest, EraseSkipsLockedObjectsAndAlwaysLeavesAStep) {
    const doc::Handle a = line(0, 0, 1, 0);
    const doc::Handle b = line(0, 5, 1, 5);
    writable().entity_for_edit(b, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    ASSERT_TRUE(session.start_command("trim"));
    keyword("eRase");
    EXPECT_EQ(session.prompt()->message, "Select objects to erase or");
    EXPECT_EQ(session.prompt()->default_value, "exit");
    input(Input::Handles{{a, b}});
    enter();
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    keyword("eRase");
    enter();  // nothing gathered, still a step: the first Undo restores the same drawing
    keyword("Undo");
    EXPECT_FALSE(exists(a));
    EXPECT_NE(last_line(), "Nothing to undo.");
    keyword("Undo");
    EXPECT_TRUE(exists(a));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
