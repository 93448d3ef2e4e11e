#include "engine/cmd/draw/text.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/header.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::draw {
namespace {

using doc::TextHAlign;
using doc::TextVAlign;
using nlohmann::json;
using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

TEST(TextJustification, NamesAndCodesIgnoringCase) {
    struct Case {
        const char* text;
        TextHAlign h;
        TextVAlign v;
    };
    const std::vector<Case> cases = {
        {"L", TextHAlign::Left, TextVAlign::Baseline},      {"left", TextHAlign::Left, TextVAlign::Baseline},
        {"c", TextHAlign::Center, TextVAlign::Baseline},    {"Center", TextHAlign::Center, TextVAlign::Baseline},
        {"R", TextHAlign::Right, TextVAlign::Baseline},     {"RIGHT", TextHAlign::Right, TextVAlign::Baseline},
        {"a", TextHAlign::Aligned, TextVAlign::Baseline},   {"Align", TextHAlign::Aligned, TextVAlign::Baseline},
        {"M", TextHAlign::Middle, TextVAlign::Baseline},    {"middle", TextHAlign::Middle, TextVAlign::Baseline},
        {"F", TextHAlign::Fit, TextVAlign::Baseline},       {"Fit", TextHAlign::Fit, TextVAlign::Baseline},
        {"TL", TextHAlign::Left, TextVAlign::Top},          {"tc", TextHAlign::Center, TextVAlign::Top},
        {"Tr", TextHAlign::Right, TextVAlign::Top},         {"ML", TextHAlign::Left, TextVAlign::Middle},
        {"mc", TextHAlign::Center, TextVAlign::Middle},     {"MR", TextHAlign::Right, TextVAlign::Middle},
        {"BL", TextHAlign::Left, TextVAlign::Bottom},       {"bc", TextHAlign::Center, TextVAlign::Bottom},
        {"BR", TextHAlign::Right, TextVAlign::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_text_justification(c.text), (TextJustification{c.h, c.v}));
    }
    for (const char* bad : {"", "CENTRE", "T", "L ", " L", "LEFTX", "B", "MM"}) {
        EXPECT_EQ(parse_text_justification(bad), std::nullopt) << '"' << bad << '"';
    }
}

class TextTest : public ::testing::Test {
protected:
    void open(bool metric) { session.new_document(metric); }
    doc::Document& model() { return doc::make_mut(session.current_document()->model); }
    const doc::Store& store() { return session.current_document()->model->model; }
    std::vector<doc::Text> texts() {
        std::vector<doc::Text> out;
        for (const doc::Entity& e : store().iter()) {
            if (const auto* t = doc::get_if<doc::Text>(&e.kind)) out.push_back(*t);
        }
        return out;
    }
    std::string prompt_line() { return session.prompt() ? session.prompt()->line_text() : std::string(); }
    void input(Input in) { ASSERT_TRUE(session.handle_input(std::move(in))); }
    void typed(std::string text) { input(Input::Text{std::move(text)}); }
    void point(double x, double y) { input(Input::Point{{x, y}}); }
    std::string last_history() { return session.history_lines.empty() ? "" : session.history_lines.back(); }

    Session session;
};

// --- JSON ---------------------------------------------------------------------

TEST_F(TextTest, RunMakesOneTextWithTheDrawingDefaults) {
    open(true);
    auto r = session.run_command_json("text", json{{"at", {0, 0}}, {"text", "A"}});
    ASSERT_TRUE(r) << r.error().message();
    const auto all = texts();
    ASSERT_EQ(all.size(), 1u);
    const doc::Text& t = all[0];
    EXPECT_EQ(t.insert, (doc::Vec3{0, 0, 0}));
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.rotation, 0.0);
    EXPECT_EQ(t.value, "A");
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.width_factor, 1.0);
    EXPECT_EQ(t.halign, TextHAlign::Left);
    EXPECT_EQ(t.valign, TextVAlign::Baseline);
    EXPECT_FALSE(t.align_pt);
    const doc::Handle h = (*store().iter().begin()).handle;
    EXPECT_EQ(*r, (json{{"handle", h.to_hex()}}));
    ASSERT_EQ(session.current_document()->undo.steps.size(), 1u);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Single Line Text");
}

TEST_F(TextTest, RunOptionalParameters) {
    open(false);
    model().header.set("TEXTSTYLE", doc::HeaderValue::Text{"Notes"});
    struct Case {
        json params;
        double height;
        double rotation;
        TextHAlign h;
        TextVAlign v;
    };
    const std::vector<Case> cases = {
        // A height of another type is ignored; a justify that is no text is L.
        {{{"at", {1, 2}}, {"text", "x"}, {"height", "5"}, {"justify", 3}}, 0.2, 0.0, TextHAlign::Left,
         TextVAlign::Baseline},
        {{{"at", {1, 2}}, {"text", "x"}, {"height", 4}, {"rotation", 90}}, 4.0, kPi / 2, TextHAlign::Left,
         TextVAlign::Baseline},
        {{{"at", {1, 2}}, {"text", "x"}, {"rotation", "90"}, {"justify", "mc"}}, 0.2, 0.0, TextHAlign::Center,
         TextVAlign::Middle},
        {{{"at", "1,2"}, {"text", ""}, {"justify", "F"}}, 0.2, 0.0, TextHAlign::Fit, TextVAlign::Baseline},
        {{{"at", {1, 2}}, {"text", "x"}, {"justify", "br"}}, 0.2, 0.0, TextHAlign::Right, TextVAlign::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        const std::size_t before = texts().size();
        auto r = session.run_command_json("text", c.params);
        ASSERT_TRUE(r) << r.error().message();
        const auto all = texts();
        ASSERT_EQ(all.size(), before + 1);
        const doc::Text& t = all.back();
        EXPECT_EQ(t.height, c.height);
        EXPECT_DOUBLE_EQ(t.rotation, c.rotation);
        EXPECT_EQ(t.halign, c.h);
        EXPECT_EQ(t.valign, c.v);
        EXPECT_EQ(t.style, "Notes");
        EXPECT_EQ(t.insert, (doc::Vec3{1, 2, 0}));
        if (c.h == TextHAlign::Left && c.v == TextVAlign::Baseline) {
            EXPECT_FALSE(t.align_pt);
        } else {
            EXPECT_EQ(t.align_pt, t.insert);
        }
    }
}

TEST_F(TextTest, RunErrorsNameTheCommand) {
    open(false);
    const std::vector<std::pair<json, std::string>> cases = {
        {json{{"text", "x"}}, "`at` ([x, y]) is required"},
        {json{{"at", {1}}, {"text", "x"}}, "`at` ([x, y]) is required"},
        {json::array({1, 2}), "`at` ([x, y]) is required"},
        {json{{"at", {0, 0}}}, "`text` is required"},
        {json{{"at", {0, 0}}, {"text", 7}}, "`text` is required"},
        {json{{"at", {0, 0}}, {"text", "x"}, {"height", 0}}, "height must be positive"},
        {json{{"at", {0, 0}}, {"text", "x"}, {"height", -1.5}}, "height must be positive"},
        {json{{"at", {0, 0}}, {"text", "x"}, {"justify", "centre"}}, "unknown justification"},
        {json{{"at", {0, 0}}, {"text", "x"}, {"justify", ""}}, "unknown justification"},
    };
    for (const auto& [params, message] : cases) {
        SCOPED_TRACE(params.dump());
        auto r = session.run_command_json("text", params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), CommandError::invalid_params("text", message));
    }
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(session.current_document()->undo.steps.empty());

    // A TEXTSIZE of zero is no height either.
    model().header.set("TEXTSIZE", doc::HeaderValue::Real{0.0});
    EXPECT_EQ(session.run_command_json("text", json{{"at", {0, 0}}, {"text", "x"}}).error(),
              CommandError::invalid_params("text", "height must be positive"));
    // An infinite height cannot be measured or drawn.
    EXPECT_EQ(text_run(session, json{{"at", {0, 0}}, {"text", "x"},
                                     {"height", std::numeric_limits<double>::infinity()}})
                  .error(),
              CommandError::invalid_params("text", "height must be positive"));
}

TEST_F(TextTest, WithoutADrawing) {
    EXPECT_EQ(session.run_command_json("text", json{{"at", {0, 0}}, {"text", "x"}}).error().message(),
              "command `text` is not available right now: no drawing open");
    EXPECT_EQ(session.start_command("text").error().message(),
              "command `text` is not available right now: no drawing open");
    // The run itself checks its parameters before the drawing.
    EXPECT_EQ(text_run(session, json{{"text", "x"}}).error(), CommandError::invalid_params("text", "`at` ([x, y]) is required"));
    EXPECT_EQ(text_run(session, json{{"at", {0, 0}}, {"text", "x"}}).error(), CommandError::no_document());
}

// --- Typed ----------------------------------------------------------------------

TEST_F(TextTest, TypedLinesGoOnePitchDownUntilAnEmptyLine) {
    open(false);
    ASSERT_TRUE(session.start_command("dt"));
    EXPECT_EQ(last_history(), "Current text style:  \"Standard\"  Text height:  0.2000  Annotative:  No  Justify:  Left");
    EXPECT_EQ(prompt_line(), "Specify start point of text or [Justify/Style]:");
    point(0, 0);
    EXPECT_EQ(prompt_line(), "Specify height <0.2000>:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{0, 0}));
    typed("1");
    EXPECT_EQ(prompt_line(), "Specify rotation angle of text <0>:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{0, 0}));
    input(Input::Enter{});
    EXPECT_EQ(prompt_line(), "Enter text:");
    typed("one");
    typed("two");
    typed("three");
    EXPECT_EQ(prompt_line(), "Enter text:");
    input(Input::Enter{});
    EXPECT_FALSE(session.active);

    const auto all = texts();
    ASSERT_EQ(all.size(), 3u);
    const double ys[] = {0.0, -5.0 / 3.0, -10.0 / 3.0};
    const char* values[] = {"one", "two", "three"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(all[i].insert.x, 0.0, 1e-12);
        EXPECT_NEAR(all[i].insert.y, ys[i], 1e-12);
        EXPECT_EQ(all[i].value, values[i]);
        EXPECT_EQ(all[i].height, 1.0);
    }
    // All lines and the TEXTSIZE change make one undo step.
    const auto& steps = session.current_document()->undo.steps;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.back().label, "Single Line Text");
    EXPECT_EQ(steps.back().model->header.get_f64("TEXTSIZE", -1), 0.2);
    EXPECT_EQ(session.current_document()->model->header.get_f64("TEXTSIZE", -1), 1.0);
}

TEST_F(TextTest, DefaultsAndARotatedColumn) {
    open(true);
    model().header.set("TEXTSTYLE", doc::HeaderValue::Text{"Labels"});
    doc::TextStyle labels;
    labels.name = "LABELS";
    labels.annotative = true;
    model().text_styles.push_back(labels);
    ASSERT_TRUE(session.start_command("text"));
    EXPECT_EQ(last_history(), "Current text style:  \"Labels\"  Text height:  2.5000  Annotative:  Yes  Justify:  Left");
    point(1, 1);
    input(Input::Enter{});  // the TEXTSIZE default
    typed("90");
    typed("a");
    typed("b");
    ASSERT_TRUE(session.handle_input(Input::Cancel{}));
    EXPECT_FALSE(session.active);
    // Esc keeps what was placed.
    const auto all = texts();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].height, 2.5);
    EXPECT_DOUBLE_EQ(all[0].rotation, kPi / 2);
    EXPECT_EQ(all[0].style, "Labels");
    EXPECT_NEAR(all[1].insert.x, 1.0 + 2.5 * 5.0 / 3.0, 1e-12);
    EXPECT_NEAR(all[1].insert.y, 1.0, 1e-12);
}

TEST_F(TextTest, HeightAnswers) {
    open(false);
    ASSERT_TRUE(session.start_command("text"));
    point(2, 2);
    for (const char* bad : {"0", "-3", "abc", " "}) {
        SCOPED_TRACE(bad);
        typed(bad);
        EXPECT_EQ(last_history(), "Requires a positive height.");
        EXPECT_EQ(prompt_line(), "Specify height <0.2000>:");
    }
    typed("3");
    EXPECT_EQ(session.current_document()->model->header.get_f64("TEXTSIZE", -1), 3.0);
    session.cancel();

    // A picked height is the distance from the start and leaves TEXTSIZE.
    ASSERT_TRUE(session.start_command("text"));
    EXPECT_EQ(last_history(), "Current text style:  \"Standard\"  Text height:  3.0000  Annotative:  No  Justify:  Left");
    point(2, 2);
    point(5, 6);
    EXPECT_EQ(prompt_line(), "Specify rotation angle of text <0>:");
    input(Input::Enter{});
    typed("x");
    EXPECT_EQ(texts().back().height, 5.0);
    EXPECT_EQ(session.current_document()->model->header.get_f64("TEXTSIZE", -1), 3.0);

    // A point on the start still gives a usable height.
    session.cancel();
    ASSERT_TRUE(session.start_command("text"));
    point(2, 2);
    point(2, 2);
    input(Input::Enter{});
    typed("y");
    EXPECT_EQ(texts().back().height, 1e-9);
}

TEST_F(TextTest, RotationAnswers) {
    open(false);
    struct Case {
        Input answer;
        double rotation;
    };
    const std::vector<Case> cases = {
        {Input::Point{{2, -5}}, 3 * kPi / 2},  // straight below the start (2, 0)
        {Input::Point{{3, 1}}, kPi / 4},
        {Input::Text{"45"}, kPi / 4},
        {Input::Text{"<<180"}, kPi},
        {Input::Enter{}, 0.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(session.start_command("text"));
        point(2, 0);
        input(Input::Enter{});
        input(c.answer);
        typed("t");
        session.cancel();
        EXPECT_NEAR(texts().back().rotation, c.rotation, 1e-12);
    }
    // Angles follow ANGBASE and ANGDIR.
    model().header.set("ANGDIR", doc::HeaderValue::Int{1});
    ASSERT_TRUE(session.start_command("text"));
    point(0, 0);
    input(Input::Enter{});
    typed("nonsense");
    EXPECT_EQ(last_history(), "Requires an angle.");
    EXPECT_EQ(prompt_line(), "Specify rotation angle of text <0>:");
    typed("90");
    typed("t");
    EXPECT_NEAR(texts().back().rotation, -kPi / 2, 1e-12);
}

TEST_F(TextTest, JustifyChoosesAndReturnsToTheStartPoint) {
    open(false);
    ASSERT_TRUE(session.start_command("text"));
    input(Input::Keyword{"Justify"});
    EXPECT_EQ(prompt_line(),
              "Enter an option [Left/Center/Right/Align/Middle/Fit/TL/TC/TR/ML/MC/MR/BL/BC/BR]:");
    // A point or Enter leaves the option prompt up.
    point(4, 4);
    input(Input::Enter{});
    EXPECT_EQ(prompt_line().substr(0, 15), "Enter an option");
    input(Input::Keyword{"MC"});
    EXPECT_EQ(prompt_line(), "Specify start point of text or [Justify/Style]:");
    // An unknown word changes nothing, silently.
    input(Input::Keyword{"Justify"});
    const std::size_t lines = session.history_lines.size();
    typed("centre");
    EXPECT_EQ(session.history_lines.size(), lines);
    EXPECT_EQ(prompt_line(), "Specify start point of text or [Justify/Style]:");
    // Style is offered but changes nothing.
    input(Input::Keyword{"Style"});
    EXPECT_EQ(prompt_line(), "Specify start point of text or [Justify/Style]:");
    point(3, 4);
    typed("2");
    input(Input::Enter{});
    typed("mid");
    const doc::Text t = texts().back();
    EXPECT_EQ(t.halign, TextHAlign::Center);
    EXPECT_EQ(t.valign, TextVAlign::Middle);
    EXPECT_EQ(t.align_pt, (doc::Vec3{3, 4, 0}));

    // Typed words reach the options by their keywords too.
    session.cancel();
    ASSERT_TRUE(session.start_command("text"));
    typed("j");
    typed("align");
    point(0, 0);
    typed("1");
    input(Input::Enter{});
    typed("a");
    EXPECT_EQ(texts().back().halign, TextHAlign::Aligned);
}

TEST_F(TextTest, StartedByLispEndsAfterTheFirstLine) {
    open(false);
    session.lisp_running = true;
    ASSERT_TRUE(session.start_command("text"));
    session.lisp_running = false;
    point(0, 0);
    input(Input::Enter{});
    input(Input::Enter{});
    typed("only");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(texts().size(), 1u);
}

}  // namespace
}  // namespace plandrix::engine::draw
