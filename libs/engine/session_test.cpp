#include "engine/session.hpp"

#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include "doc/document.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

PromptAccept point_accept() {
    PromptAccept a;
    a.point = true;
    a.enter = true;
    return a;
}

// A small LINE: a first point, then next points (each adds a line), the
// keyword Undo takes the last line back, Enter ends.
class TestLine : public InteractiveCommand {
public:
    std::string_view name() const override { return "tline"; }
    Prompt prompt(const Session&) const override {
        if (!last_) return Prompt("Specify first point", point_accept());
        Prompt p("Specify next point", point_accept());
        p.base = last_;
        if (!added_.empty()) p.keywords = {"Undo"};
        return p;
    }
    StepResult step(Session& session, const Input& input) override {
        if (const auto* p = std::get_if<Input::Point>(&input.value)) {
            if (last_) {
                auto h = session.add_entity(doc::Line{{last_->x, last_->y, 0}, {p->point.x, p->point.y, 0}});
                if (!h) return std::unexpected(h.error());
                added_.push_back(*h);
            }
            last_ = p->point;
            return StepOutcome::Continue;
        }
        if (const auto* k = std::get_if<Input::Keyword>(&input.value); k && k->text == "Undo" && !added_.empty()) {
            doc::make_mut(session.current_document()->model).remove_entity(added_.back());
            added_.pop_back();
            return StepOutcome::Continue;
        }
        if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
        return std::unexpected(CommandError::invalid_params("tline", "expected a point"));
    }

private:
    std::optional<doc::Vec2> last_;
    std::vector<doc::Handle> added_;
};

// One point, then done; changes nothing. Used as a transparent command.
class TestPick : public InteractiveCommand {
public:
    explicit TestPick(std::string_view name) : name_(name) {}
    std::string_view name() const override { return name_; }
    Prompt prompt(const Session&) const override { return Prompt("Specify first point", point_accept()); }
    StepResult step(Session&, const Input& input) override {
        if (std::holds_alternative<Input::Point>(input.value)) return StepOutcome::Done;
        return StepOutcome::Continue;
    }

private:
    std::string_view name_;
};

// Faults where it is told to: "step" adds a line at the first point and
// throws at the second; "switch-step" does the same after making the other
// document current; "preview" faults in its preview; "prompt" in its prompt.
class TestFault : public InteractiveCommand {
public:
    explicit TestFault(std::string_view where) : where_(where) {}
    std::string_view name() const override { return where_ == "preview" ? "TPREVIEW" : "tfault"; }
    Prompt prompt(const Session&) const override {
        if (where_ == "prompt") throw std::runtime_error("prompt broke");
        return Prompt("Specify point", point_accept());
    }
    StepResult step(Session& session, const Input& input) override {
        if (!std::holds_alternative<Input::Point>(input.value)) return StepOutcome::Continue;
        if (points_++ == 0) {
            auto h = session.add_entity(doc::Line{{0, 0, 0}, {1, 1, 0}});
            if (!h) return std::unexpected(h.error());
            return StepOutcome::Continue;
        }
        if (where_ == "switch-step") session.current = session.current == 0 ? 1 : 0;
        throw std::runtime_error("step broke");
    }
    std::vector<doc::EntityKind> preview(const Session&, doc::Vec2) const override {
        if (where_ == "preview") throw std::out_of_range("index 7");
        return {};
    }

private:
    std::string_view where_;
    int points_ = 0;
};

// An object-selection prompt that takes picks until Enter.
class TestSelect : public InteractiveCommand {
public:
    std::string_view name() const override { return "tselect"; }
    Prompt prompt(const Session&) const override {
        PromptAccept a;
        a.select = true;
        a.enter = true;
        return Prompt("Select objects", a);
    }
    StepResult step(Session&, const Input& input) override {
        if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
        return StepOutcome::Continue;
    }
};

// Shows a unit circle at the cursor.
class TestFeedback : public TestPick {
public:
    TestFeedback() : TestPick("tfeedback") {}
    std::optional<CursorFeedback> cursor_feedback(const Session&, doc::Vec2 at) const override {
        return CursorFeedback{{doc::Circle{{at.x, at.y, 0}, 1}}};
    }
};

// The prompt the ZOOM-like command below shows.
std::string zoom_drag_prompt = "Drag up to zoom in or down to zoom out; press Esc or Enter to exit";

class TestZoomDrag : public InteractiveCommand {
public:
    std::string_view name() const override { return "zoomdrag"; }
    Prompt prompt(const Session&) const override { return Prompt(zoom_drag_prompt, point_accept()); }
    StepResult step(Session&, const Input&) override { return StepOutcome::Continue; }
};

template <class C, class... A>
CommandFactory make_factory(A... args) {
    return [=](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<C>(args...);
    };
}

CommandSpec row(std::string name, std::string label, CommandFactory factory = nullptr, bool records_undo = false,
                bool transparent = false) {
    CommandSpec s;
    s.name = std::move(name);
    s.label = std::move(label);
    s.guard = require_document;
    s.factory = std::move(factory);
    s.run = [](Session&, const json&) -> std::expected<json, CommandError> { return json(); };
    s.records_undo = records_undo;
    s.transparent = transparent;
    return s;
}

CommandSpec json_row(std::string name, std::string label, json result, bool transparent = false) {
    CommandSpec s = row(std::move(name), std::move(label), nullptr, false, transparent);
    s.run = [result](Session&, const json&) -> std::expected<json, CommandError> { return result; };
    return s;
}

CommandList session_test_rows() {
    CommandList rows = {
        row("tline", "Line", make_factory<TestLine>(), true),
        row("ttline", "Line", make_factory<TestLine>(), true, true),
        row("-tplain", "Plain", make_factory<TestPick>("-tplain")),
        row("tdist", "Distance", make_factory<TestPick>("tdist"), false, true),
        row("tid", "Identify", make_factory<TestPick>("tid"), false, true),
        json_row("tsay", "Say Hello", json{{"message", "hello\r\nworld\n"}}, true),
        json_row("ttext", "Text Result", json("one line")),
        row("tfault", "Fault", make_factory<TestFault>("step"), true),
        row("tswitch", "Fault Elsewhere", make_factory<TestFault>("switch-step"), true),
        row("tpreview", "Preview Fault", make_factory<TestFault>("preview"), true),
        row("tprompt", "Prompt Fault", make_factory<TestFault>("prompt")),
        row("tfactory", "Factory Fault",
            [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                throw std::logic_error("no state");
            }),
        row("tselect", "Select", make_factory<TestSelect>()),
        row("tfeedback", "Feedback", make_factory<TestFeedback>()),
        row("zoomdrag", "Zoom Drag", make_factory<TestZoomDrag>()),
        row("tidle", "Idle", make_factory<TestPick>("tidle")),
    };
    // Creatable without a drawing, to reach the document check of the start.
    rows.back().guard = nullptr;
    return rows;
}

const bool registered = add_command_family(CommandFamily::Utility, &session_test_rows);

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registered || find_command("tline") != nullptr);
        session.new_document(false);
    }
    DocumentEntry& doc() { return *session.current_document(); }
    std::size_t entities() { return doc().model->model.len(); }
    void type(std::string_view name) { ASSERT_TRUE(session.start_command(name)); }
    void point(double x, double y) { ASSERT_TRUE(session.handle_input(Input::Point{{x, y}})); }
    std::vector<std::string> history_since(std::size_t n) {
        return {session.history_lines.begin() + static_cast<std::ptrdiff_t>(n), session.history_lines.end()};
    }

    Session session;
};

// --- The record and its history --------------------------------------------

TEST(SessionRecord, NewSessionStartsIdleWithDefaults) {
    Session s;
    EXPECT_EQ(s.ui_state(), "Command:");
    EXPECT_EQ(s.current_document(), nullptr);
    EXPECT_EQ(s.lastpoint, (doc::Vec2{0, 0}));
    EXPECT_EQ(s.settings.osmode, 4133u);
    EXPECT_EQ(s.viewport_width, 1200.0);
    EXPECT_EQ(s.viewport_height, 800.0);
    EXPECT_FALSE(s.prompt());
    EXPECT_TRUE(s.history_lines.empty());
}

TEST(SessionRecord, HistoryDropsItsOldestThousandLinesPastFiveThousand) {
    Session s;
    for (int i = 1; i <= 5000; ++i) s.history("line " + std::to_string(i));
    EXPECT_EQ(s.history_lines.size(), 5000u);
    s.message("line 5001");
    ASSERT_EQ(s.history_lines.size(), 4001u);
    EXPECT_EQ(s.history_lines.front(), "line 1001");
    EXPECT_EQ(s.history_lines.back(), "line 5001");
}

TEST(SessionRecord, OwnedAndBorrowedLinesGiveTheSameLineAndLogRecord) {
    Session s;
    s.message("warm-up");
    auto logger = spdlog::get("plandrix_engine");
    ASSERT_TRUE(logger);
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
    sink->set_formatter(
        std::make_unique<spdlog::pattern_formatter>("%n %l %v", spdlog::pattern_time_type::local, ""));
    logger->sinks().push_back(sink);
    const auto level = logger->level();
    logger->set_level(spdlog::level::debug);

    s.history(std::string("Resuming LINE command."));
    s.message("Resuming LINE command.");

    logger->set_level(level);
    logger->sinks().pop_back();
    EXPECT_THAT(sink->last_formatted(), ElementsAre("plandrix_engine debug Resuming LINE command.",
                                                    "plandrix_engine debug Resuming LINE command."));
    EXPECT_EQ(s.history_lines[1], s.history_lines[2]);
}

TEST(SessionRecord, IndexZeroWithoutDocumentsTakesTheNoDocumentPath) {
    Session s;
    EXPECT_EQ(s.current_document(), nullptr);
    EXPECT_TRUE(s.selection().empty());
    s.set_selection({doc::Handle{5}});
    EXPECT_EQ(s.zoom_at(2.0, {0, 0}).error(), CommandError::no_document());
    EXPECT_EQ(s.zoom_extents().error(), CommandError::no_document());
    // The guard refuses before the document check of the interactive start.
    EXPECT_EQ(s.start_command("tline").error().message(),
              "command `tline` is not available right now: no drawing open");
    // A command without a guard is created and then dropped for want of a
    // document.
    EXPECT_EQ(s.start_command("tidle").error(), CommandError::no_document());
    EXPECT_FALSE(s.active);
}

TEST_F(SessionTest, SetSelectionDropsRepeatsKeepingTheFirst) {
    session.set_selection({doc::Handle{5}, doc::Handle{3}, doc::Handle{5}, doc::Handle{7}, doc::Handle{3}});
    EXPECT_THAT(session.selection(), ElementsAre(doc::Handle{5}, doc::Handle{3}, doc::Handle{7}));
}

// --- Starting commands --------------------------------------------------------

TEST_F(SessionTest, TypedNamesStartTheCommandWithOneEcho) {
    for (std::string_view typed : {"tline", "_tline", ".TLINE", "  TLine  ", "-tline"}) {
        SCOPED_TRACE(typed);
        const std::size_t n = session.history_lines.size();
        type(typed);
        ASSERT_TRUE(session.active);
        EXPECT_EQ(session.active->name, "tline");
        EXPECT_THAT(history_since(n), ElementsAre("Command: TLINE"));
        EXPECT_EQ(session.last_command, "tline");
        session.cancel();
    }
    // A name that exists with its minus is taken with it.
    type("-tplain");
    EXPECT_EQ(session.active->name, "-tplain");
}

TEST_F(SessionTest, UnknownNamesKeepTheTextAsTyped) {
    EXPECT_EQ(session.start_command("  'NoSuch_Thing ").error().message(), "unknown command `NoSuch_Thing`");
    EXPECT_EQ(session.start_command("-nosuch").error().message(), "unknown command `-nosuch`");
}

TEST_F(SessionTest, PromptLineShowsTheCommandAndItsPrompt) {
    type("tline");
    EXPECT_EQ(session.ui_state(), "TLINE Specify first point:");
    point(0, 0);
    EXPECT_EQ(session.ui_state(), "TLINE Specify next point:");
    point(10, 0);
    EXPECT_EQ(session.ui_state(), "TLINE Specify next point or [Undo]:");
}

TEST_F(SessionTest, LineCommandDrawsAndRecordsOneUndoStep) {
    const doc::Shared<doc::Document> before = doc().model;
    session.set_selection({doc::Handle{1}});
    const std::uint64_t revision = doc().revision;
    type("tline");
    point(0, 0);
    point(10, 0);
    point(10, 5);
    EXPECT_EQ(entities(), 2u);
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_FALSE(session.active);
    ASSERT_EQ(doc().undo.steps.size(), 1u);
    EXPECT_EQ(doc().undo.steps[0].label, "Line");
    EXPECT_EQ(doc().undo.steps[0].model, before);
    EXPECT_THAT(doc().undo.steps[0].selection, ElementsAre(doc::Handle{1}));
    // Every step from the first change on counts, and so does the step
    // recorded at the end.
    EXPECT_EQ(doc().revision, revision + 4);
    EXPECT_EQ(session.lastpoint, (doc::Vec2{10, 5}));
    EXPECT_EQ(session.last_segment, (std::pair{doc::Vec2{10, 0}, doc::Vec2{10, 5}}));
    EXPECT_EQ(session.ui_state(), "Command:");
}

TEST_F(SessionTest, PointAtTheBasePointKeepsTheLastSegment) {
    type("tline");
    point(0, 0);
    point(5, 0);
    point(5, 1e-13);
    EXPECT_EQ(session.lastpoint, (doc::Vec2{5, 1e-13}));
    EXPECT_EQ(session.last_segment, (std::pair{doc::Vec2{0, 0}, doc::Vec2{5, 0}}));
}

TEST_F(SessionTest, EnterAtCommandRepeatsTheLastCommand) {
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_FALSE(session.active);
    EXPECT_TRUE(session.history_lines.empty());

    type("tline");
    session.cancel();
    const std::size_t n = session.history_lines.size();
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.active->name, "tline");
    EXPECT_THAT(history_since(n), ElementsAre("Command: TLINE"));
    // Other inputs at "Command:" are dropped.
    session.cancel();
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 1}}));
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, UndoTypedWhileTheCommandListsUndoGoesToTheCommand) {
    type("tline");
    point(0, 0);
    point(10, 0);
    point(20, 0);
    ASSERT_EQ(entities(), 2u);
    const std::size_t n = session.history_lines.size();
    type("u");
    EXPECT_THAT(history_since(n), ElementsAre("Command: U"));
    EXPECT_EQ(entities(), 1u);
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.active->name, "tline");
}

TEST_F(SessionTest, UndoTypedWhileThePromptLacksUndoCancelsTheCommand) {
    type("tline");
    point(0, 0);
    const std::size_t n = session.history_lines.size();
    type("u");
    EXPECT_THAT(history_since(n), ElementsAre("*Cancel*", "Command: U", "Everything has been undone"));
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, ATypedCommandCancelsTheRunningOne) {
    type("tline");
    point(0, 0);
    point(3, 0);
    const std::size_t n = session.history_lines.size();
    type("tselect");
    EXPECT_THAT(history_since(n), ElementsAre("*Cancel*", "Command: TSELECT"));
    // The cancelled command keeps its line, with an undo step.
    EXPECT_EQ(entities(), 1u);
    EXPECT_EQ(doc().undo.steps.size(), 1u);
}

TEST_F(SessionTest, CommandsWithoutFactoryRunAtOnceAndPrintTheirResult) {
    std::size_t n = session.history_lines.size();
    type("tsay");
    EXPECT_THAT(history_since(n), ElementsAre("Command: TSAY", "hello", "world"));
    n = session.history_lines.size();
    type("ttext");
    EXPECT_THAT(history_since(n), ElementsAre("Command: TTEXT", "one line"));
    EXPECT_FALSE(session.active);
}

// --- Transparent commands -----------------------------------------------------

TEST_F(SessionTest, TransparentCommandParksAndResumesTheOuterOne) {
    type("tline");
    point(0, 0);
    std::size_t n = session.history_lines.size();
    type("'tdist");
    EXPECT_THAT(history_since(n), ElementsAre(">>TDIST"));
    ASSERT_TRUE(session.parked);
    EXPECT_EQ(session.parked->name, "tline");
    EXPECT_EQ(session.ui_state(), ">>TDIST Specify first point:");
    // The outer command's last command is not replaced by a transparent one.
    EXPECT_EQ(session.last_command, "tline");

    n = session.history_lines.size();
    type("'tid");
    EXPECT_THAT(history_since(n), ElementsAre("A transparent command is already in progress."));
    EXPECT_EQ(session.active->name, "tdist");

    n = session.history_lines.size();
    point(4, 4);
    EXPECT_THAT(history_since(n), ElementsAre("Resuming TLINE command."));
    EXPECT_FALSE(session.parked);
    EXPECT_EQ(session.active->name, "tline");
    EXPECT_EQ(session.ui_state(), "TLINE Specify next point:");
    point(10, 0);
    EXPECT_EQ(entities(), 1u);
}

TEST_F(SessionTest, TransparentCommandWithoutFactoryEchoesItsLabel) {
    type("tline");
    const std::size_t n = session.history_lines.size();
    type("'tsay");
    EXPECT_THAT(history_since(n), ElementsAre(">>Say Hello"));
    EXPECT_EQ(session.active->name, "tline");
    EXPECT_FALSE(session.parked);
}

TEST_F(SessionTest, ApostropheWithoutAnActiveCommandStartsNormally) {
    const std::size_t n = session.history_lines.size();
    type("'tdist");
    EXPECT_THAT(history_since(n), ElementsAre("Command: TDIST"));
    EXPECT_FALSE(session.parked);
}

TEST_F(SessionTest, EscDuringATransparentCommandEndsBothWithOneCancel) {
    type("tline");
    point(0, 0);
    point(5, 0);
    type("'tdist");
    const std::size_t n = session.history_lines.size();
    session.cancel();
    EXPECT_THAT(history_since(n), ElementsAre("*Cancel*"));
    EXPECT_FALSE(session.active);
    EXPECT_FALSE(session.parked);
    EXPECT_EQ(doc().undo.steps.size(), 1u);
}

TEST_F(SessionTest, TransparentCommandRecordsNoStepOfItsOwn) {
    type("tline");
    point(0, 0);
    type("'ttline");
    ASSERT_TRUE(session.parked);
    point(1, 0);
    point(2, 0);
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_TRUE(doc().undo.steps.empty());
    EXPECT_EQ(session.active->name, "tline");
    point(3, 0);
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    ASSERT_EQ(doc().undo.steps.size(), 1u);
    EXPECT_EQ(entities(), 2u);
}

// --- Steps, errors, Esc -------------------------------------------------------

TEST_F(SessionTest, StepErrorIsPrintedAndTheCommandStays) {
    type("tline");
    const std::size_t n = session.history_lines.size();
    ASSERT_TRUE(session.handle_input(Input::Text{"abc"}));
    EXPECT_THAT(history_since(n), ElementsAre("invalid parameters for `tline`: expected a point"));
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.ui_state(), "TLINE Specify first point:");
}

TEST_F(SessionTest, EscWhenIdleEmptiesTheSelection) {
    session.set_selection({doc::Handle{7}});
    session.cancel();
    EXPECT_TRUE(session.selection().empty());
    EXPECT_TRUE(session.history_lines.empty());
}

TEST_F(SessionTest, SingleSelectionEndsAfterOnePick) {
    type("tselect");
    session.single_selection = true;
    ASSERT_TRUE(session.handle_input(Input::Handles{{doc::Handle{1}}}));
    EXPECT_FALSE(session.single_selection);
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, SnappedPointBecomesAPlainPoint) {
    type("tline");
    ASSERT_TRUE(session.handle_input(Input::SnappedPoint{SnapResult{{2, 3}}}));
    EXPECT_EQ(session.lastpoint, (doc::Vec2{2, 3}));
}

TEST_F(SessionTest, CanvasClickKeepsTheSessionTrackingAlignment) {
    type("tline");
    const TrackingAlignment kept{{9, 9}, {1, 0}};
    session.tracking_alignment = kept;
    CursorSnap click;
    click.point = {1, 2};
    click.match = TrackMatch{{AlignmentPath{PathGeometry{PathGeometry::Ray{{0, 0}, {0, 1}}}, "Polar", {0, 0}}},
                             {0, 2},
                             std::nullopt};
    ASSERT_TRUE(session.canvas_point(click));
    EXPECT_EQ(session.lastpoint, (doc::Vec2{1, 2}));
    EXPECT_EQ(session.tracking_alignment, kept);
}

TEST_F(SessionTest, PointModifierRoutingTable) {
    type("tline");
    // Text at a pending modifier is no point.
    session.point_modifiers = {PointModifier{PointModifier::From{}}};
    std::size_t n = session.history_lines.size();
    ASSERT_TRUE(session.handle_input(Input::Text{"x"}));
    EXPECT_THAT(history_since(n), ElementsAre("Invalid point."));
    EXPECT_EQ(session.point_modifiers.size(), 1u);
    // Enter drops the modifiers.
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_TRUE(session.point_modifiers.empty());
    ASSERT_TRUE(session.active);
    // An angle override gives way to anything but a point, which is then
    // handled as usual.
    session.point_modifiers = {PointModifier{PointModifier::AngleOverride{{0, 0}, {1, 0}}}};
    n = session.history_lines.size();
    ASSERT_TRUE(session.handle_input(Input::Text{"x"}));
    EXPECT_TRUE(session.point_modifiers.empty());
    EXPECT_THAT(history_since(n), ElementsAre("invalid parameters for `tline`: expected a point"));
    // Enter ends tracking at its last point.
    session.point_modifiers = {PointModifier{PointModifier::Tracking{doc::Vec2{4, 2}}}};
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_TRUE(session.point_modifiers.empty());
    EXPECT_EQ(session.lastpoint, (doc::Vec2{4, 2}));
    // Esc empties the stack and cancels the command.
    session.point_modifiers = {PointModifier{PointModifier::TempTrack{}}};
    ASSERT_TRUE(session.handle_input(Input::Cancel{}));
    EXPECT_TRUE(session.point_modifiers.empty());
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, StartingACommandEmptiesThePointModifiers) {
    session.point_modifiers = {PointModifier{PointModifier::TempTrack{}}};
    type("tline");
    EXPECT_TRUE(session.point_modifiers.empty());
}

TEST_F(SessionTest, PickCursorFollowsThePromptAndSelectionPreview) {
    EXPECT_TRUE(session.pick_cursor_wanted());
    session.settings.pickfirst = false;
    EXPECT_FALSE(session.pick_cursor_wanted());
    type("tselect");
    EXPECT_TRUE(session.pick_cursor_wanted());
    session.settings.selectionpreview = 1;
    EXPECT_FALSE(session.pick_cursor_wanted());
    session.settings.selectionpreview = 3;
    type("tline");
    EXPECT_FALSE(session.pick_cursor_wanted());
}

TEST_F(SessionTest, CursorFeedbackTakesTheCurrentProperties) {
    EXPECT_FALSE(session.cursor_feedback({0, 0}));
    type("tfeedback");
    doc::make_mut(doc().model).header.set_str("CLAYER", "Marks");
    auto shown = session.cursor_feedback({2, 3});
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].common.layer, "Marks");
    EXPECT_EQ((*shown)[0].kind, (doc::EntityKind{doc::Circle{{2, 3, 0}, 1}}));
}

TEST_F(SessionTest, PendingLispRequestTakesInputBeforeTheCommand) {
    type("tline");
    session.lisp_run = std::make_unique<LispRun>();
    session.lisp_run->waiting = LispRun::Waiting::Input;
    session.lisp_run->request.message = "Pick a spot";
    EXPECT_EQ(session.ui_state(), input_request_prompt(session.lisp_run->request).line_text());
    EXPECT_EQ(session.prompt(), input_request_prompt(session.lisp_run->request));

    const std::size_t n = session.history_lines.size();
    ASSERT_TRUE(session.handle_input(Input::Cancel{}));
    EXPECT_THAT(history_since(n), ElementsAre("*Cancel*"));
    EXPECT_FALSE(session.lisp_run);
    // The command did not see the Esc.
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.ui_state(), "TLINE Specify first point:");
}

TEST_F(SessionTest, LispRunWaitingForOneCommandInputResumesAfterIt) {
    type("tline");
    session.lisp_run = std::make_unique<LispRun>();
    session.lisp_run->waiting = LispRun::Waiting::CommandInput;
    point(1, 1);
    EXPECT_EQ(session.lastpoint, (doc::Vec2{1, 1}));
    EXPECT_FALSE(session.lisp_run);
}

// --- Faults -------------------------------------------------------------------

TEST_F(SessionTest, FaultInAStepRestoresTheDrawingAndEndsTheCommand) {
    const doc::Shared<doc::Document> before = doc().model;
    type("tfault");
    point(0, 0);
    EXPECT_EQ(entities(), 1u);
    const std::size_t n = session.history_lines.size();
    auto r = session.handle_input(Input::Point{{1, 0}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "internal error in `tfault` (the drawing was kept as it was): step broke");
    EXPECT_THAT(history_since(n), ElementsAre("Internal error in tfault: step broke"));
    EXPECT_EQ(doc().model, before);
    EXPECT_FALSE(session.active);
    EXPECT_TRUE(doc().undo.steps.empty());
}

TEST_F(SessionTest, FaultRestoresTheDocumentTheCommandStartedIn) {
    session.new_document(false);
    session.current = 0;
    const doc::Shared<doc::Document> first_before = session.documents[0].model;
    type("tswitch");
    point(0, 0);
    const doc::Shared<doc::Document> second_before = session.documents[1].model;
    auto r = session.handle_input(Input::Point{{1, 0}});
    ASSERT_FALSE(r);
    EXPECT_EQ(session.current, 1u);
    EXPECT_EQ(session.documents[0].model, first_before);
    EXPECT_EQ(session.documents[1].model, second_before);
}

TEST_F(SessionTest, FaultInPreviewAsksForEnterThenEndsWithTheInternalError) {
    const doc::Shared<doc::Document> before = doc().model;
    type("tpreview");
    point(0, 0);
    ASSERT_EQ(entities(), 1u);
    ASSERT_TRUE(session.active);
    EXPECT_TRUE(session.active->command->preview(session, {0, 0}).empty());
    EXPECT_EQ(session.ui_state(), "TPREVIEW Internal error; press Enter to end the command:");
    // The command is no longer called.
    EXPECT_TRUE(session.active->command->preview(session, {0, 0}).empty());

    const std::size_t n = session.history_lines.size();
    auto r = session.handle_input(Input::Enter{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::internal("tpreview", "panic in preview"));
    EXPECT_THAT(history_since(n), ElementsAre("Internal error in tpreview: panic in preview"));
    EXPECT_EQ(doc().model, before);
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, EscOnAFaultedCommandKeepsItsChangesWithAnUndoStep) {
    type("tpreview");
    point(0, 0);
    (void)session.active->command->preview(session, {0, 0});
    const std::size_t n = session.history_lines.size();
    session.cancel();
    EXPECT_THAT(history_since(n), ElementsAre("*Cancel*"));
    EXPECT_EQ(entities(), 1u);
    ASSERT_EQ(doc().undo.steps.size(), 1u);
    EXPECT_EQ(doc().undo.steps[0].label, "Preview Fault");
}

TEST_F(SessionTest, FaultInPromptShowsTheFaultPrompt) {
    type("tprompt");
    EXPECT_EQ(session.ui_state(), "TPROMPT Internal error; press Enter to end the command:");
    auto r = session.handle_input(Input::Text{"anything"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::internal("tfault", "panic in prompt"));
}

TEST_F(SessionTest, FaultInAFactoryIsAnInternalError) {
    auto r = session.start_command("tfactory");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::internal("tfactory", "no state"));
    EXPECT_FALSE(session.active);
}

TEST_F(SessionTest, FaultInATransparentCommandResumesTheOuterOne) {
    type("tline");
    point(0, 0);
    point(1, 0);
    type("'tdist");
    // Swap in a faulting command under the transparent one's name.
    session.active->command = std::make_unique<FaultGuard>(std::make_unique<TestFault>("step"));
    point(5, 5);
    const std::size_t n = session.history_lines.size();
    ASSERT_FALSE(session.handle_input(Input::Point{{6, 6}}));
    EXPECT_THAT(history_since(n), ElementsAre("Internal error in tfault: step broke", "Resuming TLINE command."));
    EXPECT_EQ(session.active->name, "tline");
    // The outer command's own line is still there.
    EXPECT_EQ(entities(), 1u);
}

// --- Documents and views --------------------------------------------------------

TEST(SessionDocs, NewDrawingsAreNumberedAndFramed) {
    Session s;
    EXPECT_EQ(s.new_document(false), 0u);
    EXPECT_EQ(s.new_document(true), 1u);
    EXPECT_EQ(s.current, 1u);
    EXPECT_EQ(s.documents[0].title, "Drawing1");
    EXPECT_EQ(s.documents[1].title, "Drawing2");
    EXPECT_NE(s.documents[0].identity, s.documents[1].identity);
    EXPECT_EQ(s.documents[0].views.model, (View{{6, 4.5}, 10, 0}));
    EXPECT_EQ(s.documents[1].views.model, (View{{210, 148.5}, 297, 0}));
    EXPECT_EQ(s.document_list_generation, 2u);
    EXPECT_EQ(s.documents[0].revision, 1u);
    EXPECT_EQ(s.documents[0].model, s.documents[0].saved_model);
    EXPECT_FALSE(s.documents[0].path);
    s.documents.pop_back();
    s.current = 0;
    s.new_document(false);
    EXPECT_EQ(s.documents.back().title, "Drawing3");
}

TEST(SessionDocs, NewDrawingCancelsTheRunningCommand) {
    Session s;
    s.new_document(false);
    ASSERT_TRUE(s.start_command("tline"));
    s.new_document(false);
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.history_lines.back(), "*Cancel*");
}

TEST(SessionDocs, OpenedDrawingTakesItsFirstView) {
    struct Case {
        const char* what;
        bool stored;
        bool lines;
        View expected;
    };
    // Entities spanning (0, 0)–(100, 20) on a 1200 × 800 canvas: the width
    // needs 100 × 800 / 1200 of height, with a tenth added.
    const Case cases[] = {
        {"stored view", true, true, View{{50, 50}, 40, 0}},
        {"framed entities", false, true, View{{50, 10}, 100.0 * 800.0 / 1200.0 * 1.1, 0}},
        {"empty drawing", false, false, View{{6, 4.5}, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d;
        if (c.stored) {
            d.header.set("VIEWCTR", doc::HeaderValue::Point{{50, 50, 0}});
            d.header.set("VIEWSIZE", doc::HeaderValue::Real{40});
        }
        if (c.lines) {
            ASSERT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {100, 20, 0}}));
        }
        Session s;
        EXPECT_EQ(s.open_document(std::move(d), "site", "/plans/site.dxf"), 0u);
        const DocumentEntry& e = s.documents[0];
        EXPECT_EQ(e.title, "site");
        EXPECT_EQ(e.path, "/plans/site.dxf");
        EXPECT_EQ(e.views.model.centre, c.expected.centre);
        EXPECT_DOUBLE_EQ(e.views.model.height, c.expected.height);
    }
}

TEST(SessionDocs, ViewTwistIsReducedIntoOneTurn) {
    EXPECT_DOUBLE_EQ(reduce_view_twist(7.0), 7.0 - 2.0 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(reduce_view_twist(-1.0), 2.0 * std::numbers::pi - 1.0);
    EXPECT_EQ(reduce_view_twist(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(reduce_view_twist(-1e-18), 0.0);
}

TEST(SessionDocs, TwistedBoxMeasuresAlongTheViewAxes) {
    geom::Extents box;
    box.add(doc::Vec2{0, 0});
    box.add(doc::Vec2{4, 2});
    const TwistedBox quarter = twisted_box(box, std::numbers::pi / 2);
    EXPECT_EQ(quarter.centre, (doc::Vec2{2, 1}));
    EXPECT_NEAR(quarter.width, 2, 1e-12);
    EXPECT_NEAR(quarter.height, 4, 1e-12);
}

TEST(SessionDocs, GuardedOpenUndoesTheListAfterAFault) {
    Session s;
    s.new_document(false);
    const std::uint64_t generation = s.document_list_generation;
    auto r = s.open_document_guarded([](Session& session) -> std::expected<std::size_t, CommandError> {
        session.open_document(doc::Document{}, "half", std::nullopt);
        session.open_document(doc::Document{}, "broken", std::nullopt);
        throw std::runtime_error("truncated file");
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "internal error in `open` (the drawing was kept as it was): panic");
    ASSERT_EQ(s.documents.size(), 1u);
    EXPECT_EQ(s.current, 0u);
    EXPECT_EQ(s.document_list_generation, generation + 3);

    auto ok = s.open_document_guarded([](Session& session) -> std::expected<std::size_t, CommandError> {
        return session.open_document(doc::Document{}, "fine", std::nullopt);
    });
    EXPECT_EQ(ok, 1u);
}

TEST(SessionDocs, ExtentsOrLimitsReadsTheLimits) {
    Session s;
    EXPECT_EQ(s.extents_or_limits().error(), CommandError::no_document());
    s.new_document(false);
    doc::Document& d = doc::make_mut(s.current_document()->model);
    d.header.set("LIMMIN", doc::HeaderValue::Point{{10, 8, 0}});
    d.header.set("LIMMAX", doc::HeaderValue::Point{{-2, 20, 0}});
    auto box = s.extents_or_limits();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min, (doc::Vec2{-2, 8}));
    EXPECT_EQ(box->max, (doc::Vec2{10, 20}));
    d.header.set("LIMMAX", doc::HeaderValue::Text{"12,9"});
    box = s.extents_or_limits();
    EXPECT_EQ(box->min, (doc::Vec2{10, 8}));
    EXPECT_EQ(box->max, (doc::Vec2{12, 9}));
}

TEST(SessionDocs, ZoomExtentsFramesTheDrawingOrItsLimits) {
    Session s;
    s.new_document(false);
    doc::make_mut(s.current_document()->model).header = doc::Header{};
    ASSERT_TRUE(s.zoom_extents());
    EXPECT_EQ(s.current_document()->views.model.centre, (doc::Vec2{6, 4.5}));
    EXPECT_DOUBLE_EQ(s.current_document()->views.model.height, 9 * 1.05);

    ASSERT_TRUE(s.add_entity(doc::Line{{0, 0, 0}, {300, 10, 0}}));
    ASSERT_TRUE(s.zoom_extents());
    EXPECT_EQ(s.current_document()->views.model.centre, (doc::Vec2{150, 5}));
    EXPECT_DOUBLE_EQ(s.current_document()->views.model.height, 300.0 / 1.5 * 1.05);
}

TEST(SessionDocs, ZoomAtKeepsThePointUnderTheCursor) {
    Session s;
    s.new_document(false);
    DocumentEntry& e = *s.current_document();
    ASSERT_TRUE(s.zoom_at(2.0, {6, 4.5}));
    EXPECT_EQ(e.views.model, (View{{6, 4.5}, 5, 0}));
    ASSERT_TRUE(s.zoom_at(0.5, {0, 0}));
    EXPECT_EQ(e.views.model, (View{{12, 9}, 10, 0}));
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity()}) {
        ASSERT_TRUE(s.zoom_at(bad, {0, 0}));
        EXPECT_EQ(e.views.model, (View{{12, 9}, 10, 0}));
    }
    ASSERT_TRUE(s.zoom_at(1e30, {12, 9}));
    EXPECT_EQ(e.views.model.height, 1e-9);
}

TEST(SessionDocs, RealtimeZoomOnlyAtZoomsDragPrompt) {
    Session s;
    s.new_document(false);
    DocumentEntry& e = *s.current_document();
    const std::uint64_t revision = e.revision;
    ASSERT_TRUE(s.realtime_zoom(-400));
    EXPECT_EQ(e.views.model.height, 10);

    ASSERT_TRUE(s.start_command("zoomdrag"));
    ASSERT_TRUE(s.realtime_zoom(-400));
    EXPECT_DOUBLE_EQ(e.views.model.height, 5);
    EXPECT_EQ(e.views.model.centre, (doc::Vec2{6, 4.5}));
    EXPECT_EQ(e.revision, revision + 1);
    ASSERT_TRUE(s.realtime_zoom(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(e.views.model.height, 5);

    const std::string kept = zoom_drag_prompt;
    zoom_drag_prompt = "Specify corner";
    ASSERT_TRUE(s.realtime_zoom(-400));
    zoom_drag_prompt = kept;
    EXPECT_DOUBLE_EQ(e.views.model.height, 5);
}

}  // namespace
}  // namespace plandrix::engine
