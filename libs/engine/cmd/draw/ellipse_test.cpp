#include "engine/cmd/draw/ellipse.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.hpp"

namespace plandrix::engine::draw {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

class EllipseTest : public DrawCommandTest {
protected:
    std::vector<doc::Ellipse> ellipses() { return all_of<doc::Ellipse>(); }
    doc::Ellipse only() {
        auto all = ellipses();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? doc::Ellipse{} : all.front();
    }
    void start() { DrawCommandTest::start("ellipse"); }
};

void expect_vec(doc::Vec3 got, double x, double y) {
    EXPECT_NEAR(got.x, x, 1e-12);
    EXPECT_NEAR(got.y, y, 1e-12);
    EXPECT_EQ(got.z, 0.0);
}

// --- Shape functions -------------------------------------------------------------

TEST(EllipseShapes, AxisFormsAndTheOtherAxis) {
    EllipseState s;
    s.points = {{0, 0}, {10, 0}};
    auto axis = ellipse_axis(s);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->first, (doc::Vec2{5, 0}));
    EXPECT_EQ(axis->second, (doc::Vec2{-5, 0}));
    EXPECT_EQ(ellipse_from_other_axis_point(s, {5, 3}), (EllipseShape{{5, 0}, {-5, 0}, 0.6}));

    // The other axis longer: it becomes the major axis.
    s.points = {{0, 0}, {2, 0}};
    EXPECT_EQ(ellipse_from_other_axis_point(s, {1, 4}), (EllipseShape{{1, 0}, {0, -4}, 0.25}));

    s.center_first = true;
    s.points = {{1, 1}, {4, 1}};
    axis = ellipse_axis(s);
    EXPECT_EQ(axis->first, (doc::Vec2{1, 1}));
    EXPECT_EQ(axis->second, (doc::Vec2{3, 0}));

    // No shape: a zero axis, a point on the centre, fewer than two points.
    s.points = {{1, 1}, {1, 1}};
    EXPECT_EQ(ellipse_from_other_axis_point(s, {2, 2}), std::nullopt);
    s.points = {{0, 0}, {3, 0}};
    EXPECT_EQ(ellipse_from_other_axis_point(s, {0, 0}), std::nullopt);
    s.points = {{0, 0}};
    EXPECT_EQ(ellipse_axis(s), std::nullopt);
}

TEST(EllipseShapes, RotationGivesTheCosineAsRatio) {
    EllipseState s;
    s.points = {{0, 0}, {4, 0}};
    struct Case {
        double degrees;
        std::optional<double> ratio;
    };
    const std::vector<Case> cases = {{60, 0.5}, {-60, 0.5}, {0, 1.0}, {89.4, std::cos(89.4 * kPi / 180)},
                                     {89.5, std::nullopt}, {90, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto shape = ellipse_from_rotation(s, c.degrees * kPi / 180.0);
        ASSERT_EQ(shape.has_value(), c.ratio.has_value());
        if (shape) {
            EXPECT_NEAR(shape->ratio, *c.ratio, 1e-12);
        }
    }
}

// --- Typed ---------------------------------------------------------------------

TEST_F(EllipseTest, AxisEndsThenTypedDistance) {
    start();
    EXPECT_EQ(prompt_line(), "Specify axis endpoint of ellipse or [Arc/Center]:");
    point(0, 0);
    EXPECT_EQ(prompt_line(), "Specify other endpoint of axis:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{0, 0}));
    point(10, 0);
    EXPECT_EQ(prompt_line(), "Specify distance to other axis or [Rotation]:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{5, 0}));
    typed("3");
    EXPECT_FALSE(running());
    const doc::Ellipse e = only();
    expect_vec(e.center, 5, 0);
    expect_vec(e.major, -5, 0);
    EXPECT_NEAR(e.ratio, 0.6, 1e-12);
    EXPECT_EQ(e.start, 0.0);
    EXPECT_EQ(e.end, kTwoPi);
    EXPECT_EQ(entry().undo.steps.back().label, "Ellipse");
}

TEST_F(EllipseTest, LongerOtherAxisBecomesTheMajorAxis) {
    start();
    point(0, 0);
    point(2, 0);
    typed("4");
    const doc::Ellipse e = only();
    expect_vec(e.major, 0, -4);
    EXPECT_NEAR(e.ratio, 0.25, 1e-12);
}

TEST_F(EllipseTest, CenterFormWithPickedOtherAxis) {
    start();
    keyword("Center");
    EXPECT_EQ(prompt_line(), "Specify center of ellipse:");
    point(1, 1);
    EXPECT_EQ(prompt_line(), "Specify endpoint of axis:");
    point(5, 1);
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{1, 1}));
    // A point on the centre admits no ellipse and is passed over.
    point(1, 1);
    EXPECT_TRUE(running());
    point(1, 3);
    const doc::Ellipse e = only();
    expect_vec(e.center, 1, 1);
    expect_vec(e.major, 4, 0);
    EXPECT_NEAR(e.ratio, 0.5, 1e-12);
}

TEST_F(EllipseTest, RotationTypedAndRefused) {
    start();
    keyword("Rotation");  // needs two points: ignored here
    point(0, 0);
    point(4, 0);
    keyword("Rotation");
    EXPECT_EQ(prompt_line(), "Specify rotation around major axis:");
    for (const char* bad : {"89.5", "steep"}) {
        typed(bad);
        EXPECT_EQ(last_history(), "Requires an angle between 0 and 89.4 degrees.");
        EXPECT_TRUE(running());
    }
    typed("-60");
    EXPECT_NEAR(only().ratio, 0.5, 1e-12);
}

TEST_F(EllipseTest, DistanceTextThatIsNoDistance) {
    start();
    point(0, 0);
    point(4, 0);
    typed("far");
    EXPECT_EQ(last_history(), "Requires a distance.");
    EXPECT_TRUE(running());
    // Text before two points is passed over.
    ASSERT_TRUE(session.start_command("ellipse"));
    typed("3");
    EXPECT_TRUE(running());
    EXPECT_EQ(prompt_line(), "Specify axis endpoint of ellipse or [Arc/Center]:");
}

TEST_F(EllipseTest, EnterCancelsTheAxisPhase) {
    start();
    point(0, 0);
    enter();
    EXPECT_FALSE(running());
    EXPECT_EQ(last_history(), "*Cancel*");
    EXPECT_TRUE(ellipses().empty());
}

TEST_F(EllipseTest, EscInTheArcPhaseDrawsNothing) {
    start();
    keyword("Arc");
    point(0, 0);
    point(4, 0);
    typed("1");
    typed("0");
    EXPECT_EQ(prompt_line(), "Specify end angle or [Parameter/Included angle]:");
    session.cancel();
    EXPECT_FALSE(running());
    EXPECT_TRUE(ellipses().empty());
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(EllipseTest, ArcByStartAndEndAngles) {
    start();
    keyword("Arc");
    point(-4, 0);
    point(4, 0);
    typed("2");
    EXPECT_EQ(prompt_line(), "Specify start angle or [Parameter]:");
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{0, 0}));
    typed("0");
    EXPECT_EQ(prompt_line(), "Specify end angle or [Parameter/Included angle]:");
    typed("90");
    EXPECT_FALSE(running());
    const doc::Ellipse e = only();
    // The major half-axis points at the first axis end, (-4, 0): angle 0 runs
    // along it.
    expect_vec(e.major, -4, 0);
    EXPECT_NEAR(e.start, 0.0, 1e-12);
    EXPECT_NEAR(e.end, kPi / 2, 1e-12);
}

TEST_F(EllipseTest, ArcAnglesAreDirectionsAndParametersAreParameters) {
    start();
    keyword("Arc");
    point(0, 0);
    point(4, 0);
    typed("1");  // centre (2, 0), major (-2, 0), ratio 0.5
    // A picked point gives the parameter of its direction from the centre.
    point(2, -1);  // straight down: the end of the minor axis, parameter π/2
    keyword("Parameter");
    EXPECT_EQ(prompt_line(), "Specify end parameter or [Angle]:");
    typed("270");
    const doc::Ellipse e = only();
    EXPECT_NEAR(e.start, kPi / 2, 1e-12);
    EXPECT_NEAR(e.end, 1.5 * kPi, 1e-12);
}

TEST_F(EllipseTest, TypedAngleOffTheAxesFollowsTheDirection) {
    start();
    keyword("Arc");
    point(-2, 0);
    point(2, 0);
    typed("1");  // major (-2, 0), ratio 0.5
    typed("45");  // the direction 45° from the major axis
    typed("180");
    const doc::Ellipse e = only();
    // Direction 45° from (-1, 0) is (-1, -1)/√2; in ellipse axes x = 1/2,
    // y = 1: parameter atan2(1, 0.5).
    EXPECT_NEAR(e.start, std::atan2(1.0, 0.5), 1e-12);
    EXPECT_NEAR(e.end, kPi, 1e-12);
}

TEST_F(EllipseTest, IncludedAngleDefaultsToAHalfEllipse) {
    start();
    keyword("Arc");
    point(0, 0);
    point(10, 0);
    typed("3");
    typed("0");
    keyword("Included angle");
    EXPECT_EQ(prompt_line(), "Specify included angle for arc <180>:");
    enter();
    EXPECT_FALSE(running());
    const doc::Ellipse e = only();
    EXPECT_NEAR(e.start, 0.0, 1e-12);
    EXPECT_NEAR(e.end, kPi, 1e-12);
}

TEST_F(EllipseTest, IncludedAngleTyped) {
    start();
    keyword("Arc");
    point(-1, 0);
    point(1, 0);
    typed("1");  // a circle of radius 1 as an ellipse
    typed("0");
    keyword("Included angle");
    typed("nope");
    EXPECT_EQ(last_history(), "Requires an angle.");
    typed("90");
    const doc::Ellipse e = only();
    EXPECT_NEAR(e.end, kPi / 2, 1e-12);
}

TEST_F(EllipseTest, ArcPhaseRefusesTextAndIgnoresEnter) {
    start();
    keyword("Arc");
    point(0, 0);
    point(4, 0);
    typed("1");
    typed("north-ish");
    EXPECT_EQ(last_history(), "Requires an angle.");
    enter();
    EXPECT_TRUE(running());
    // Included angle is only offered once the start is given.
    keyword("Included angle");
    EXPECT_EQ(prompt_line(), "Specify start angle or [Parameter]:");
}

TEST_F(EllipseTest, ArcEntryStartsWithTheArcWish) {
    EllipseCommand cmd(true);
    ASSERT_TRUE(cmd.step(session, Input::Point{{0, 0}}));
    ASSERT_TRUE(cmd.step(session, Input::Point{{4, 0}}));
    ASSERT_TRUE(cmd.step(session, Input::Point{{2, 1}}));
    EXPECT_EQ(cmd.prompt(session).message, "Specify start angle");
    EXPECT_TRUE(ellipses().empty());
}

TEST_F(EllipseTest, IsocircleOnlyWhileIsometricDraftingAndBeforeAPoint) {
    start();
    EXPECT_EQ(prompt_line(), "Specify axis endpoint of ellipse or [Arc/Center]:");
    session.cancel();

    session.settings.isodraft = true;
    session.settings.isoplane = IsoPlane::Top;
    start();
    EXPECT_EQ(prompt_line(), "Specify axis endpoint of ellipse or [Arc/Center/Isocircle]:");
    keyword("Isocircle");
    EXPECT_EQ(prompt_line(), "Specify center of isocircle:");
    point(0, 0);
    EXPECT_EQ(prompt_line(), "Specify radius of isocircle or [Diameter]:");
    typed("2");
    EXPECT_FALSE(running());
    const doc::Ellipse e = only();
    EXPECT_NEAR(e.major.x, -2 * 1.224744871391589, 1e-12);
    EXPECT_NEAR(e.major.y, 0.0, 1e-12);
    EXPECT_EQ(e.ratio, 0.5773502691896258);
    EXPECT_EQ(e.end, kTwoPi);

    // After a point the keyword does nothing.
    EllipseCommand cmd;
    ASSERT_TRUE(cmd.step(session, Input::Point{{0, 0}}));
    ASSERT_TRUE(cmd.step(session, Input::Keyword{"Isocircle"}));
    EXPECT_EQ(cmd.prompt(session).message, "Specify other endpoint of axis");
}

TEST_F(EllipseTest, IsocircleArcGoesOnToTheArcPhase) {
    session.settings.isodraft = true;
    start();
    keyword("Arc");
    keyword("Isocircle");
    point(0, 0);
    typed("abc");
    EXPECT_EQ(last_history(), "Requires a distance.");
    typed("1");
    EXPECT_EQ(prompt_line(), "Specify start angle or [Parameter]:");
    typed("0");
    typed("90");
    const doc::Ellipse e = only();
    EXPECT_NE(e.start, e.end);
}

TEST_F(EllipseTest, AddFailureKeepsTheCommandAtItsPrompt) {
    entry().current_space = doc::Space::paper("Missing");
    start();
    point(0, 0);
    point(4, 0);
    typed("1");
    EXPECT_THAT(last_history(), ::testing::HasSubstr("no such space"));
    EXPECT_TRUE(running());
    entry().current_space = doc::Space::model();
    typed("1");
    EXPECT_FALSE(running());
    EXPECT_EQ(ellipses().size(), 1u);
}

TEST_F(EllipseTest, PreviewShowsTheAxisThenTheEllipse) {
    EllipseCommand cmd;
    EXPECT_TRUE(cmd.preview(session, {1, 1}).empty());
    ASSERT_TRUE(cmd.step(session, Input::Point{{0, 0}}));
    auto shapes = cmd.preview(session, {3, 0});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(std::get<doc::Line>(shapes[0]), (doc::Line{{0, 0, 0}, {3, 0, 0}}));
    ASSERT_TRUE(cmd.step(session, Input::Point{{4, 0}}));
    shapes = cmd.preview(session, {2, 1});
    ASSERT_EQ(shapes.size(), 1u);
    const auto& e = doc::get<doc::Ellipse>(shapes[0]);
    EXPECT_NEAR(e.ratio, 0.5, 1e-12);
    EXPECT_EQ(e.end, kTwoPi);
    // The centre itself gives nothing.
    EXPECT_TRUE(cmd.preview(session, {2, 0}).empty());
}

TEST_F(EllipseTest, PreviewKeepsTheCursorShapeThroughTheArcPhase) {
    // Two axis points: the other axis follows the cursor, also while the
    // arc's ends are asked for.
    EllipseCommand axes(true);
    ASSERT_TRUE(axes.step(session, Input::Point{{0, 0}}));
    ASSERT_TRUE(axes.step(session, Input::Point{{4, 0}}));
    ASSERT_EQ(axes.step(session, Input::Point{{2, 1}}), StepOutcome::Continue);
    ASSERT_TRUE(axes.state().ellipse);
    auto shapes = axes.preview(session, {2, 1.5});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(doc::get<doc::Ellipse>(shapes[0]).ratio, 0.75, 1e-12);

    // The isocircle: its shape at the cursor, before and after the size.
    session.settings.isodraft = true;
    session.settings.isoplane = IsoPlane::Top;
    EllipseCommand iso(true);
    ASSERT_TRUE(iso.step(session, Input::Keyword{"Isocircle"}));
    EXPECT_TRUE(iso.preview(session, {1, 1}).empty());
    ASSERT_TRUE(iso.step(session, Input::Point{{0, 0}}));
    const doc::Vec2 on_axis{std::cos(kPi / 6), std::sin(kPi / 6)};
    for (const bool arc_phase : {false, true}) {
        SCOPED_TRACE(arc_phase);
        if (arc_phase) {
            ASSERT_EQ(iso.step(session, Input::Text{"3"}), StepOutcome::Continue);
            ASSERT_TRUE(iso.state().ellipse);
        }
        shapes = iso.preview(session, on_axis);
        ASSERT_EQ(shapes.size(), 1u);
        const auto& e = doc::get<doc::Ellipse>(shapes[0]);
        EXPECT_NEAR(e.major.x, -1.224744871391589, 1e-12);
        EXPECT_EQ(e.end, kTwoPi);
    }
}

// --- JSON -----------------------------------------------------------------------

TEST_F(EllipseTest, JsonWholeAndArc) {
    auto r = session.run_command_json("ellipse", json{{"center", {0, 0}}, {"major", {10, 0}}, {"ratio", 0.5}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Entity* e = model().entity(doc::Handle{*doc::Handle::parse_hex(r->at("handle").get<std::string>())});
    ASSERT_NE(e, nullptr);
    const auto& whole = doc::get<doc::Ellipse>(e->kind);
    EXPECT_EQ(whole, (doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0.0, 0.0}));
    EXPECT_EQ(entry().undo.steps.back().label, "Ellipse");

    r = session.run_command_json("ellipse",
                                 json{{"center", "1,1"}, {"major", {0, 10}}, {"ratio", 1}, {"start", 0}, {"end", 90}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& quarter = doc::get<doc::Ellipse>(
        model().entity(doc::Handle{*doc::Handle::parse_hex(r->at("handle").get<std::string>())})->kind);
    EXPECT_EQ(quarter.major, (doc::Vec3{0, 10, 0}));
    EXPECT_EQ(quarter.start, 0.0);
    EXPECT_EQ(quarter.end, 90 * 0.017453292519943295);
}

TEST_F(EllipseTest, JsonErrors) {
    struct Case {
        json params;
        std::string message;
    };
    const json c{0, 0};
    const std::vector<Case> cases = {
        {json::object(), "`center` ([x, y]) is required"},
        {json{{"center", "x"}, {"major", {1, 0}}, {"ratio", 0.5}}, "`center` ([x, y]) is required"},
        {json{{"center", c}, {"ratio", 0.5}}, "`major` ([x, y]) is required"},
        {json{{"center", c}, {"major", {1, 0}}}, "`ratio` (number) is required"},
        {json{{"center", c}, {"major", {1, 0}}, {"ratio", "0.5"}}, "`ratio` (number) is required"},
        {json{{"center", c}, {"major", {1, 0}}, {"ratio", 0}}, "ratio must be in (0, 1] and major non-zero"},
        {json{{"center", c}, {"major", {1, 0}}, {"ratio", 1.5}}, "ratio must be in (0, 1] and major non-zero"},
        {json{{"center", c}, {"major", {0, 0}}, {"ratio", 0.5}}, "ratio must be in (0, 1] and major non-zero"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.params.dump());
        auto r = session.run_command_json("ellipse", k.params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "invalid parameters for `ellipse`: " + k.message);
    }
    EXPECT_TRUE(ellipses().empty());
}

TEST_F(EllipseTest, JsonIsocircleFormWinsOverTheOuterKeys) {
    session.settings.isoplane = IsoPlane::Right;
    auto r = session.run_command_json(
        "ellipse", json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}}}, {"center", {5, 5}}, {"major", {1, 0}},
                        {"ratio", 0.5}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->at("plane"), "Right");
    const doc::Ellipse e = only();
    expect_vec(e.center, 0, 0);

    auto null_form = session.run_command_json("ellipse", json{{"isocircle", nullptr}});
    ASSERT_FALSE(null_form);
    EXPECT_EQ(null_form.error().message(), "invalid parameters for `ellipse`: `center` ([x, y]) is required");
}

}  // namespace
}  // namespace plandrix::engine::draw
