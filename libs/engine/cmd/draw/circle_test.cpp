#include "engine/cmd/draw/circle.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/header.hpp"
#include "engine/cmd/draw/draw_test_support.hpp"

namespace plandrix::engine::draw {
namespace {

using nlohmann::json;

class CircleTest : public DrawCommandTest {
protected:
    std::vector<doc::Circle> circles() { return all_of<doc::Circle>(); }
    std::optional<double> circlerad() {
        const doc::HeaderValue* v = model().header.get("CIRCLERAD");
        if (v == nullptr) return std::nullopt;
        return v->as_f64();
    }
    void set_circlerad(double r) { doc::make_mut(entry().model).header.set("CIRCLERAD", doc::HeaderValue::Real{r}); }
    void start() { DrawCommandTest::start("circle"); }
};

// --- Typed ----------------------------------------------------------------------

TEST_F(CircleTest, CentreAndPointDrawsRemembersTheRadiusAndRecordsOneStep) {
    start();
    EXPECT_EQ(prompt_line(), "Specify center point for circle or [3P/2P/Ttr (tan tan radius)]:");
    point(1, 1);
    EXPECT_EQ(prompt_line(), "Specify radius of circle or [Diameter]:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{1, 1}));
    point(4, 5);
    EXPECT_FALSE(running());
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0], (doc::Circle{{1, 1, 0}, 5}));
    EXPECT_EQ(circlerad(), 5.0);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "Circle");
    EXPECT_EQ(entry().undo.steps.back().model->model.len(), 0u);

    // The next radius prompt offers the remembered radius.
    start();
    point(0, 0);
    EXPECT_EQ(prompt_line(), "Specify radius of circle or [Diameter] <5.0000>:");
}

TEST_F(CircleTest, TypedRadiusAndDiameter) {
    start();
    point(0, 0);
    typed("2.5");
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0].radius, 2.5);

    // Diameter 10 draws radius 5 and remembers 5.
    start();
    point(10, 0);
    keyword("Diameter");
    EXPECT_EQ(prompt_line(), "Specify diameter of circle:");
    typed("10");
    ASSERT_EQ(circles().size(), 2u);
    EXPECT_EQ(circles()[1], (doc::Circle{{10, 0, 0}, 5}));
    EXPECT_EQ(circlerad(), 5.0);

    // A picked diameter point is halved too.
    start();
    point(0, 10);
    keyword("Diameter");
    point(0, 16);
    EXPECT_EQ(circles().back(), (doc::Circle{{0, 10, 0}, 3}));
}

TEST_F(CircleTest, EnterAtTheRadiusPromptUsesCircleRad) {
    set_circlerad(2.5);
    start();
    point(3, 3);
    enter();
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0].radius, 2.5);

    // At the diameter prompt CIRCLERAD is still the radius.
    start();
    point(0, 0);
    keyword("Diameter");
    enter();
    EXPECT_EQ(circles().back().radius, 2.5);
}

TEST_F(CircleTest, EnterWithoutCircleRadWaitsAtTheRadiusPrompt) {
    set_circlerad(0);
    start();
    point(0, 0);
    enter();
    EXPECT_TRUE(running());
    EXPECT_EQ(prompt_line(), "Specify radius of circle or [Diameter]:");
    EXPECT_TRUE(circles().empty());
}

TEST_F(CircleTest, RefusedRadiiKeepTheCommandAtItsPrompt) {
    start();
    point(2, 2);
    struct Case {
        Input input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Input::Point{{2, 2}}, "Value must be positive and nonzero."},
        {Input::Text{"0"}, "Value must be positive and nonzero."},
        {Input::Text{"-3"}, "Value must be positive and nonzero."},
        {Input::Text{"wide"}, "Requires numeric distance or second point."},
    };
    for (const Case& c : cases) {
        input(c.input);
        EXPECT_EQ(last_history(), c.message);
        EXPECT_TRUE(running());
        EXPECT_EQ(prompt_line(), "Specify radius of circle or [Diameter]:");
    }
    EXPECT_TRUE(circles().empty());
}

TEST_F(CircleTest, TypedTextOutsideTheRadiusPrompt) {
    start();
    typed("abc");
    EXPECT_EQ(last_history(), "Point or option keyword required.");
    keyword("3P");
    typed("abc");
    EXPECT_EQ(last_history(), "Invalid point.");
    EXPECT_TRUE(running());
}

TEST_F(CircleTest, TwoPointAndThreePointForms) {
    start();
    keyword("2P");
    EXPECT_EQ(prompt_line(), "Specify first end point of circle's diameter:");
    point(0, 0);
    EXPECT_EQ(prompt_line(), "Specify second end point of circle's diameter:");
    point(4, 0);
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0], (doc::Circle{{2, 0, 0}, 2}));
    EXPECT_EQ(circlerad(), 2.0);

    start();
    keyword("3P");
    EXPECT_EQ(prompt_line(), "Specify first point on circle:");
    point(1, 0);
    EXPECT_EQ(prompt_line(), "Specify second point on circle:");
    point(0, 1);
    EXPECT_EQ(prompt_line(), "Specify third point on circle:");
    point(-1, 0);
    ASSERT_EQ(circles().size(), 2u);
    EXPECT_NEAR(circles()[1].center.x, 0.0, 1e-12);
    EXPECT_NEAR(circles()[1].center.y, 0.0, 1e-12);
    EXPECT_NEAR(circles()[1].radius, 1.0, 1e-12);
}

TEST_F(CircleTest, CollinearThirdPointIsAskedForAgain) {
    start();
    keyword("3P");
    point(0, 0);
    point(1, 1);
    point(2, 2);
    EXPECT_EQ(last_history(), "Circle does not exist.");
    EXPECT_EQ(prompt_line(), "Specify third point on circle:");
    point(2, 0);
    EXPECT_FALSE(running());
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_NEAR(circles()[0].center.x, 1.0, 1e-12);
    EXPECT_NEAR(circles()[0].center.y, 0.0, 1e-12);
    EXPECT_NEAR(circles()[0].radius, 1.0, 1e-12);
}

TEST_F(CircleTest, EnterCancelsOutsideTheRadiusPrompt) {
    for (const char* mode : {"", "3P", "2P"}) {
        SCOPED_TRACE(mode);
        start();
        if (*mode) keyword(mode);
        enter();
        EXPECT_FALSE(running());
        EXPECT_EQ(last_history(), "*Cancel*");
    }
    EXPECT_TRUE(circles().empty());
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(CircleTest, EscLeavesTheDrawingAsItWas) {
    start();
    point(0, 0);
    session.cancel();
    EXPECT_FALSE(running());
    EXPECT_TRUE(circles().empty());
    EXPECT_FALSE(circlerad().has_value());
}

TEST_F(CircleTest, FailedAddDropsThePointAndAsksAgain) {
    // New entities cannot go into a layout that does not exist.
    entry().current_space = doc::Space::paper("Missing");
    start();
    point(0, 0);
    point(3, 0);
    EXPECT_THAT(last_history(), ::testing::HasSubstr("no such space"));
    EXPECT_TRUE(running());
    EXPECT_EQ(prompt_line(), "Specify radius of circle or [Diameter]:");

    // Once the space exists again the same prompt takes the radius.
    entry().current_space = doc::Space::model();
    point(3, 0);
    EXPECT_FALSE(running());
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0].radius, 3.0);
}

TEST_F(CircleTest, FailedTwoPointAddAsksForTheSecondPointAgain) {
    entry().current_space = doc::Space::paper("Missing");
    start();
    keyword("2P");
    point(0, 0);
    point(4, 0);
    EXPECT_TRUE(running());
    EXPECT_EQ(prompt_line(), "Specify second end point of circle's diameter:");
    entry().current_space = doc::Space::model();
    point(6, 0);
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_EQ(circles()[0], (doc::Circle{{3, 0, 0}, 3}));
}

TEST_F(CircleTest, PreviewFollowsTheForm) {
    CircleCommand cmd;
    EXPECT_TRUE(cmd.preview(session, {1, 1}).empty());
    ASSERT_TRUE(cmd.step(session, Input::Point{{0, 0}}));
    auto shapes = cmd.preview(session, {3, 4});
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(std::get<doc::Circle>(shapes[0]), (doc::Circle{{0, 0, 0}, 5}));
    EXPECT_EQ(std::get<doc::Line>(shapes[1]), (doc::Line{{0, 0, 0}, {3, 4, 0}}));

    CircleCommand three;
    ASSERT_TRUE(three.step(session, Input::Keyword{"3P"}));
    ASSERT_TRUE(three.step(session, Input::Point{{0, 0}}));
    shapes = three.preview(session, {4, 0});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(std::get<doc::Circle>(shapes[0]), (doc::Circle{{2, 0, 0}, 2}));
    ASSERT_TRUE(three.step(session, Input::Point{{4, 0}}));
    EXPECT_TRUE(three.preview(session, {8, 0}).empty());
    ASSERT_EQ(three.preview(session, {2, 2}).size(), 1u);
}

TEST_F(CircleTest, TtrHandsOverToTheTangentCircleCommand) {
    set_circlerad(1.5);
    start();
    keyword("Ttr (tan tan radius)");
    EXPECT_EQ(prompt_line(), "Specify point on object for first tangent of circle:");
    // Nothing under the point.
    point(50, 50);
    EXPECT_EQ(last_history(), "*Invalid selection*");
    EXPECT_TRUE(running());
}

TEST(CircleNoDocument, TypedAndJsonAreNotAvailable) {
    Session session;
    auto typed = session.start_command("circle");
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error().message(), "command `circle` is not available right now: no drawing open");
    auto run = session.run_command_json("circle", json{{"center", {0, 0}}, {"radius", 1}});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().message(), "command `circle` is not available right now: no drawing open");
}

TEST(CircleNoDocument, AddRememberingRadiusNeedsADocument) {
    Session session;
    auto r = add_circle_remembering_radius(session, {0, 0}, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no active document");
    EXPECT_EQ(circle_radius_default(session), 0.0);
}

TEST_F(CircleTest, CircleRadReadsNumbersAndNumericText) {
    struct Case {
        doc::HeaderValue value;
        double expected;
    };
    const std::vector<Case> cases = {
        {doc::HeaderValue::Int{3}, 3.0},
        {doc::HeaderValue::Real{1.25}, 1.25},
        {doc::HeaderValue::Text{" 2.5 "}, 2.5},
        {doc::HeaderValue::Text{"wide"}, 0.0},
        {doc::HeaderValue::Real{std::numeric_limits<double>::infinity()}, 0.0},
        {doc::HeaderValue::Point{{1, 2, 3}}, 0.0},
    };
    for (const Case& c : cases) {
        doc::make_mut(entry().model).header.set("CIRCLERAD", c.value);
        EXPECT_EQ(circle_radius_default(session), c.expected);
    }
}

// --- JSON -----------------------------------------------------------------------

TEST_F(CircleTest, JsonFormsDrawTheCircleAndLeaveCircleRadAlone) {
    struct Case {
        json params;
        doc::Circle expected;
    };
    const std::vector<Case> cases = {
        {json{{"center", {1, 2}}, {"radius", 3}}, {{1, 2, 0}, 3}},
        {json{{"center", {1, 2}}, {"diameter", 3}}, {{1, 2, 0}, 1.5}},
        {json{{"center", "1,2"}, {"radius", nullptr}, {"diameter", 4}}, {{1, 2, 0}, 2}},
        {json{{"center", {1, 2, 9}}, {"radius", 1}, {"p1", {0, 0}}, {"p2", {8, 0}}}, {{1, 2, 0}, 1}},
        {json{{"p1", {0, 0}}, {"p2", {4, 0}}}, {{2, 0, 0}, 2}},
        {json{{"p1", {1, 0}}, {"p2", {-1, 0}}, {"p3", {0, 1}}}, {{0, 0, 0}, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        auto r = session.run_command_json("circle", c.params);
        ASSERT_TRUE(r) << r.error().message();
        const doc::Handle h{*doc::Handle::parse_hex(r->at("handle").get<std::string>())};
        const doc::Entity* e = model().entity(h);
        ASSERT_NE(e, nullptr);
        const auto& got = std::get<doc::Circle>(e->kind);
        EXPECT_NEAR(got.center.x, c.expected.center.x, 1e-12);
        EXPECT_NEAR(got.center.y, c.expected.center.y, 1e-12);
        EXPECT_EQ(got.center.z, 0.0);
        EXPECT_NEAR(got.radius, c.expected.radius, 1e-12);
    }
    EXPECT_FALSE(circlerad().has_value());
    EXPECT_EQ(entry().undo.steps.back().label, "Circle");
}

TEST_F(CircleTest, JsonErrors) {
    struct Case {
        json params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {json(), "give {center, radius} or {p1, p2[, p3]}"},
        {json::object(), "give {center, radius} or {p1, p2[, p3]}"},
        {json::array({1, 2}), "give {center, radius} or {p1, p2[, p3]}"},
        {json{{"radius", 1}}, "give {center, radius} or {p1, p2[, p3]}"},
        {json{{"p1", {0, 0}}}, "give {center, radius} or {p1, p2[, p3]}"},
        {json{{"center", {0, 0}}, {"radius", -1}}, "`radius` must be positive"},
        {json{{"center", {0, 0}}, {"radius", 0}, {"diameter", 2}}, "`radius` must be positive"},
        {json{{"center", {0, 0}}, {"radius", "2"}}, "`radius` must be positive"},
        {json{{"center", {0, 0}}, {"diameter", -2}}, "`diameter` must be positive"},
        {json{{"center", {0, 0}}}, "`radius` or `diameter` is required"},
        {json{{"center", {0, 0}}, {"radius", 1e-13}}, "radius must be positive"},
        {json{{"p1", {0, 0}}, {"p2", {0, 0}}}, "radius must be positive"},
        {json{{"p1", {0, 0}}, {"p2", {1, 1}}, {"p3", {2, 2}}}, "points are collinear"},
        // A malformed point is an error of its own, never another form.
        {json{{"center", "x"}, {"radius", 1}, {"p1", {0, 0}}, {"p2", {2, 0}}}, "`center` must be a point [x, y]"},
        {json{{"p1", {0, 0}}, {"p2", {2, 0}}, {"p3", "x"}}, "`p3` must be a point [x, y]"},
        {json{{"p1", {0}}, {"p2", {2, 0}}}, "`p1` must be a point [x, y]"},
        {json{{"p1", {0, 0}}, {"p2", true}}, "`p2` must be a point [x, y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        auto r = session.run_command_json("circle", c.params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "invalid parameters for `circle`: " + c.message);
    }
    EXPECT_TRUE(circles().empty());
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(CircleTest, JsonAddErrorPassesThroughUnchanged) {
    entry().current_space = doc::Space::paper("Missing");
    auto r = session.run_command_json("circle", json{{"center", {0, 0}}, {"radius", 1}});
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().message(), ::testing::HasSubstr("no such space"));
    EXPECT_TRUE(circles().empty());
}

}  // namespace
}  // namespace plandrix::engine::draw
