#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;

class TypedInputTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    const doc::Document& model() { return *session.current_document()->model; }
    template <class T>
    std::vector<T> all_of() {
        std::vector<T> out;
        for (const doc::Entity& e : model().model.iter()) {
            if (const auto* k = doc::get_if<T>(&e.kind)) out.push_back(*k);
        }
        return out;
    }
    std::vector<std::string> history_since(std::size_t n) {
        return {session.history_lines.begin() + static_cast<std::ptrdiff_t>(n), session.history_lines.end()};
    }
    void submit(std::string_view line) { ASSERT_TRUE(session.submit_line(line)) << line; }
    doc::Vec2 line_start(std::size_t i) { return all_of<doc::Line>().at(i).a.xy(); }
    doc::Vec2 line_end(std::size_t i) { return all_of<doc::Line>().at(i).b.xy(); }
    Session session;
};

void expect_near(doc::Vec2 got, doc::Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST_F(TypedInputTest, ScriptDrivesTheDrawCommandsEndToEnd) {
    const std::string script =
        "; a bracket outline\n"
        "line 0,0 @10<0 @0,10 u 10,5 c\n"
        "circle 20,0 5\n"
        "pline 30,0 @10,0 a 50,10 l 60,10\n"
        "\n"
        "  ; comments may be indented\n"
        "text 0,-10 2.5 0 Hello world\n"
        "\n"
        "hatch {\"points\": [[5, 1]]}\n";
    ASSERT_TRUE(session.run_script(script));
    EXPECT_FALSE(session.active);

    const auto lines = all_of<doc::Line>();
    ASSERT_EQ(lines.size(), 3u);  // the Undo inside LINE took @0,10 back
    expect_near(line_end(0), {10, 0});
    expect_near(line_end(1), {10, 5});
    expect_near(line_end(2), {0, 0});  // Close
    const auto circles = all_of<doc::Circle>();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0].radius, 5.0);
    const auto plines = all_of<doc::LwPolyline>();
    ASSERT_EQ(plines.size(), 1u);
    ASSERT_EQ(plines[0].vertices.size(), 4u);
    EXPECT_NE(plines[0].vertices[1].bulge, 0.0);  // the arc segment
    const auto texts = all_of<doc::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].value, "Hello world");  // the blanks of a text answer stay
    EXPECT_DOUBLE_EQ(texts[0].height, 2.5);
    ASSERT_EQ(all_of<doc::Hatch>().size(), 1u);

    std::vector<std::string> starts;
    for (const std::string& l : session.history_lines) {
        if (l.starts_with("Command: ")) starts.push_back(l);
    }
    EXPECT_THAT(starts, ElementsAre("Command: LINE", "Command: CIRCLE", "Command: PLINE", "Command: TEXT"));
    // The JSON run answers an object, written as compact JSON.
    EXPECT_TRUE(session.history_lines.back().starts_with("{")) << session.history_lines.back();
    // Each command is one undo step.
    EXPECT_EQ(session.current_document()->undo.steps.size(), 5u);
}

TEST_F(TypedInputTest, EscEndsTheCommandAndKeepsWhatItDrew) {
    submit("line 0,0 10,0 10,10");
    ASSERT_TRUE(session.active);
    session.cancel();
    EXPECT_FALSE(session.active);
    EXPECT_EQ(session.history_lines.back(), "*Cancel*");
    EXPECT_EQ(all_of<doc::Line>().size(), 2u);
}

TEST_F(TypedInputTest, ATypedLineDropsWhatIsLeftOnceItsCommandEnds) {
    submit("circle 0,0 5 line");
    EXPECT_FALSE(session.active);
    ASSERT_TRUE(session.run_script("circle 0,0 5 line"));
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.active->name, "line");
}

TEST_F(TypedInputTest, JsonLines) {
    auto bad = session.submit_line("LINE {\"points\": [");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message().starts_with("invalid parameters for `LINE`: ")) << bad.error().message();
    EXPECT_EQ(model().model.len(), 0u);

    submit("line {\"points\": [[0,0],[3,4]]}");
    EXPECT_EQ(all_of<doc::Line>().size(), 1u);
    EXPECT_TRUE(session.history_lines.back().starts_with("{\"handles"));
    // Without the space it is no JSON run but an unknown command.
    EXPECT_FALSE(session.submit_line("line{\"points\":[]}"));
}

TEST_F(TypedInputTest, NestedScriptsAreRefused) {
    session.script_running = true;
    auto nested = session.run_script("circle 0,0 1\n");
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().message(),
              "invalid parameters for `script`: a script is already running; nested scripts are not supported");
    EXPECT_TRUE(session.script_running);
}

TEST_F(TypedInputTest, LispLinesReportThatLispIsMissing) {
    submit("!(setq a 1)");
    EXPECT_EQ(session.history_lines.back(), "LISP is not available yet.");
    // A lone "!" is a command name.
    EXPECT_FALSE(session.submit_line("!"));
}

TEST_F(TypedInputTest, ObjectSnapOverrides) {
    submit("line 0,0 10,0");
    session.cancel();
    submit("line end 9.95,0.02");
    ASSERT_TRUE(session.active);
    submit("20,20");
    expect_near(line_start(1), {10, 0});

    const std::size_t n = session.history_lines.size();
    submit("end 50,50");
    EXPECT_THAT(history_since(n), ElementsAre("No Endpoint found for specified point."));
    submit("40,40");  // the override was used up
    expect_near(line_end(2), {40, 40});

    // A newer override replaces the pending one; "_end" and "'end" are "end".
    submit("_end");
    submit("'mid");
    ASSERT_EQ(session.point_modifiers.size(), 1u);
    EXPECT_EQ(std::get<PointModifier::SnapOverride>(session.point_modifiers[0].value).modes, 2u);
}

TEST_F(TypedInputTest, AngleOverrideThenDistanceOrPoint) {
    submit("line 0,0");
    const std::size_t n = session.history_lines.size();
    submit("<30");
    EXPECT_THAT(history_since(n), ElementsAre("Angle Override: 30"));
    submit("10");
    const double r = 30.0 * 3.141592653589793 / 180.0;
    expect_near(line_end(0), {10 * std::cos(r), 10 * std::sin(r)});

    submit("<45");
    submit("5,5");  // a coordinate form drops the override
    expect_near(line_end(1), {5, 5});
    EXPECT_TRUE(session.point_modifiers.empty());
}

TEST_F(TypedInputTest, FromMidBetweenFilterAndTracking) {
    struct Case {
        const char* name;
        std::vector<const char*> answers;
        doc::Vec2 end;
    };
    const std::vector<Case> cases = {
        {"from a base and an offset", {"from", "3,3", "@2,1"}, {5, 4}},
        {"mid between two points", {"m2p", "0,0", "4,2"}, {2, 1}},
        {"x from the first point", {".x", "5,7", "1,9"}, {5, 9}},
        {"tracking, Enter places the last point", {"tk", "5,2", "6,9", ""}, {5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.cancel();
        submit("line 100,100");
        for (const char* a : c.answers) submit(a);
        ASSERT_TRUE(session.active);
        expect_near(all_of<doc::Line>().back().b.xy(), c.end);
    }
}

TEST_F(TypedInputTest, TooManyModifiers) {
    submit("line 0,0");
    for (int i = 0; i < 32; ++i) submit(i % 2 == 0 ? "from" : "m2p");
    ASSERT_EQ(session.point_modifiers.size(), 32u);
    const std::size_t n = session.history_lines.size();
    submit("end");
    EXPECT_THAT(history_since(n), ElementsAre("Too many point modifiers."));
    EXPECT_EQ(session.point_modifiers.size(), 32u);
}

TEST_F(TypedInputTest, TrackingNeedsThreeLettersOrTk) {
    submit("line 0,0");
    for (const char* word : {"tra", "track", "tracking", "tk"}) {
        session.point_modifiers.clear();
        submit(word);
        ASSERT_EQ(session.point_modifiers.size(), 1u) << word;
        EXPECT_TRUE(std::holds_alternative<PointModifier::Tracking>(session.point_modifiers[0].value)) << word;
    }
    session.point_modifiers.clear();
    submit("tr");
    EXPECT_TRUE(session.point_modifiers.empty());
}

TEST_F(TypedInputTest, DirectDistanceFollowsTheCursor) {
    submit("line 5,5");
    session.cursor = doc::Vec2{0, 5};  // left of the base
    submit("10");
    expect_near(line_end(0), {-5, 5});
    session.cursor = doc::Vec2{-5, 5};  // exactly on the new base
    submit("3");
    expect_near(line_end(1), {-2, 5});
}

TEST_F(TypedInputTest, ANumberAtANumberPromptIsNoPoint) {
    submit("circle 0,0");
    submit("2.5");
    ASSERT_EQ(all_of<doc::Circle>().size(), 1u);
    EXPECT_DOUBLE_EQ(all_of<doc::Circle>()[0].radius, 2.5);
}

TEST_F(TypedInputTest, TextPromptTakesTheWholeSubmittedLine) {
    submit("text 0,0 1 0");
    submit("two words  \r\n");
    submit("");
    ASSERT_EQ(all_of<doc::Text>().size(), 1u);
    EXPECT_EQ(all_of<doc::Text>()[0].value, "two words");
}

TEST_F(TypedInputTest, AnAnswerThePromptCannotTakeLeavesItWaiting) {
    submit("line 0,0");
    const std::string prompt_line = session.ui_state();
    const auto model_before = session.current_document()->model;
    const std::size_t n = session.history_lines.size();
    submit("nonsense");
    EXPECT_EQ(history_since(n).size(), 1u);  // the command's own message
    EXPECT_EQ(session.ui_state(), prompt_line);
    EXPECT_EQ(session.current_document()->model, model_before);
}

}  // namespace
}  // namespace plandrix::engine
