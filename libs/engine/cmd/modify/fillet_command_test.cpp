#include "engine/cmd/modify/fillet_command.hpp"

#include <cmath>
#include <numbers>

#include "engine/cmd/modify/chamfer.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

class FilletCommandTest : public ModifyTest {
protected:
    void type(std::string text) { last = session.handle_input(Input::Text{std::move(text)}); }
    void key(std::string keyword) { last = session.handle_input(Input::Keyword{std::move(keyword)}); }
    void click(double x, double y) { last = session.handle_input(Input::Point{{x, y}}); }
    void enter() { last = session.handle_input(Input::Enter{}); }
    std::string prompt() { return session.prompt() ? session.prompt()->message : std::string("(none)"); }
    double number(std::string_view name) { return fillet::header_number(session, name); }
    bool has_line(std::string_view text) {
        return std::find(session.history_lines.begin(), session.history_lines.end(), text) !=
               session.history_lines.end();
    }

    std::expected<void, CommandError> last;
};

TEST_F(FilletCommandTest, OneCornerEndsTheCommandAsOneUndoStep) {
    const doc::Handle a = line(0, 0, 10, 0);
    line(10, 10, 10, -2);
    writable().header.set("FILLETRAD", doc::HeaderValue::Real{0.5});
    ASSERT_TRUE(session.start_command("f"));
    EXPECT_TRUE(has_line("Current settings: Mode = TRIM, Radius = 0.5000"));
    EXPECT_EQ(prompt(), "Select first object");
    click(2, 0);
    EXPECT_EQ(session.current_document()->selection, (std::vector<doc::Handle>{a}));
    EXPECT_EQ(prompt(), "Select second object or shift-select to apply corner");
    // Changing the radius keeps the first object.
    key("Radius");
    EXPECT_EQ(prompt(), "Specify fillet radius");
    type("-2");
    EXPECT_EQ(session.history_lines.back(), "Requires a non-negative distance.");
    type("2");
    EXPECT_EQ(number("FILLETRAD"), 2.0);
    EXPECT_EQ(prompt(), "Select second object or shift-select to apply corner");
    click(10, 6);
    ASSERT_TRUE(last) << last.error().message();
    EXPECT_FALSE(session.prompt());
    EXPECT_NEAR(kind<doc::Line>(a).b.x, 8.0, 1e-12);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Fillet");
}

TEST_F(FilletCommandTest, MultipleCornersAreTakenBackOneByOne) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(10, 10, 10, -2);
    const doc::Handle c = line(20, 0, 30, 0);
    const doc::Handle d = line(30, 10, 30, -2);
    ASSERT_TRUE(session.start_command("chamfer"));
    key("Undo");
    EXPECT_TRUE(has_line("Nothing to undo."));
    key("Multiple");
    key("Distance");
    type("1");
    EXPECT_EQ(prompt(), "Specify second chamfer distance");
    enter();  // the second distance takes the first
    EXPECT_EQ(number("CHAMFERB"), 1.0);
    click(2, 0);
    click(10, 6);
    click(22, 0);
    click(30, 6);
    EXPECT_EQ(prompt(), "Select first line");
    EXPECT_EQ(kind<doc::Line>(c).b.x, 29.0);
    key("Undo");
    EXPECT_EQ(kind<doc::Line>(c).b.x, 30.0);
    EXPECT_EQ(kind<doc::Line>(a).b.x, 9.0);
    key("Undo");
    EXPECT_EQ(kind<doc::Line>(a).b.x, 10.0);
    // Settings made during the run survive the undo.
    EXPECT_EQ(number("CHAMFERA"), 1.0);
    (void)b;
    (void)d;
    enter();
    EXPECT_FALSE(session.prompt());
}

TEST_F(FilletCommandTest, OptionsAndTheirRefusals) {
    ASSERT_TRUE(session.start_command("chamfer"));
    key("Angle");
    EXPECT_EQ(prompt(), "Specify chamfer length on the first line");
    type("2");
    EXPECT_EQ(prompt(), "Specify chamfer angle from the first line");
    type("45");
    EXPECT_EQ(number("CHAMFERC"), 2.0);
    EXPECT_NEAR(number("CHAMFERD"), std::numbers::pi / 4, 1e-12);
    auto mode = fillet::chamfer_settings(session);
    EXPECT_EQ(mode->kind, fillet::CornerMode::Kind::LengthAngle);
    key("Angle");
    type("");
    type("180");
    EXPECT_EQ(session.history_lines.back(), "Requires an angle from 0 to 180 degrees.");
    EXPECT_EQ(prompt(), "Select first line");
    key("Trim");
    type("x");
    EXPECT_EQ(session.history_lines.back(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Select first line");
    key("Trim");
    type("NO");
    EXPECT_FALSE(fillet::trim_mode(session));
    click(500, 500);
    EXPECT_TRUE(has_line("*Invalid selection*"));
}

TEST_F(FilletCommandTest, FailedCornersAreReportedAndPolylineModeAsksAgain) {
    line(0, 0, 10, 0);
    line(0, 5, 10, 5);
    const doc::Handle l = line(0, 20, 10, 20);
    ASSERT_TRUE(session.start_command("fillet"));
    click(2, 0);
    click(2, 5);
    EXPECT_TRUE(has_line("Lines are parallel."));
    EXPECT_EQ(prompt(), "Select first object");
    key("Polyline");
    click(5, 20);
    EXPECT_EQ(session.history_lines.back(), "Select a 2D polyline.");
    EXPECT_EQ(prompt(), "Select 2D polyline");
    (void)l;
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
