#include "engine/cmd/draw/pline_arc.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::draw {
namespace {

using doc::Vec2;
using Stage = PlineArcStage;

constexpr double kPi = std::numbers::pi;
const Vec2 kOrigin{0, 0};
const Vec2 kPlusX{1, 0};

class PlineArcTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    void set_header(std::string_view name, doc::HeaderValue value) {
        doc::make_mut(session.current_document()->model).header.set(name, std::move(value));
    }
    PlineArcStep feed(const PlineArcState& s, Input in, Vec2 current = kOrigin, Vec2 dir = kPlusX) {
        return pline_arc_input(s, session, in, current, dir);
    }
    static Input text(std::string t) { return Input::Text{std::move(t)}; }
    static Input at(double x, double y) { return Input::Point{{x, y}}; }
    static Input kw(std::string k) { return Input::Keyword{std::move(k)}; }

    Session session;
};

// The answer's alternative T; a failure when the step answered otherwise.
template <class T>
T answer_as(const PlineArcStep& step) {
    EXPECT_TRUE(step.has_value()) << (step ? "" : step.error().message());
    if (!step || !std::holds_alternative<T>(*step)) {
        ADD_FAILURE() << "the step answered something else";
        return {};
    }
    return std::get<T>(*step);
}

PlineArcState next_state(const PlineArcStep& step) { return answer_as<PlineArcState>(step); }
PlineArcSegment segment(const PlineArcStep& step) { return answer_as<PlineArcSegment>(step); }

std::string error_of(const PlineArcStep& step) { return step ? std::string("(no error)") : step.error().message(); }

TEST(PlineArcStart, KeywordsOpenTheirDialoguesInTheirModeOnly) {
    EXPECT_EQ(pline_arc_start("Angle", true), PlineArcState{Stage::IncludedAngle});
    EXPECT_EQ(pline_arc_start("CEnter", true), PlineArcState{Stage::Centre});
    EXPECT_EQ(pline_arc_start("Direction", true), PlineArcState{Stage::Direction});
    EXPECT_EQ(pline_arc_start("Radius", true), PlineArcState{Stage::Radius});
    EXPECT_EQ(pline_arc_start("Second pt", true), PlineArcState{Stage::SecondPoint});
    EXPECT_EQ(pline_arc_start("Length", false), PlineArcState{Stage::LineLength});
    EXPECT_EQ(pline_arc_start("Length", true), std::nullopt);
    EXPECT_EQ(pline_arc_start("CEnter", false), std::nullopt);
    EXPECT_EQ(pline_arc_start("Width", true), std::nullopt);
}

TEST_F(PlineArcTest, AngleThenEndPointTurnsWithAngdir) {
    const PlineArcState s = next_state(feed({Stage::IncludedAngle}, text("90")));
    EXPECT_EQ(s.stage, Stage::AngleEnd);
    EXPECT_NEAR(s.first, kPi / 2, 1e-12);
    PlineArcSegment seg = segment(feed(s, at(2, 2)));
    EXPECT_EQ(seg.end, (Vec2{2, 2}));
    EXPECT_NEAR(seg.bulge, std::tan(kPi / 8), 1e-12);

    set_header("ANGDIR", doc::HeaderValue::Int{1});
    seg = segment(feed(next_state(feed({Stage::IncludedAngle}, text("90"))), at(2, 2)));
    EXPECT_NEAR(seg.bulge, -std::tan(kPi / 8), 1e-12);
}

TEST_F(PlineArcTest, IncludedAngleRefusals) {
    const struct {
        Input input;
        std::string message;
    } cases[] = {
        {text("360"), "The included angle must be between 0 and 360 degrees."},
        {text("0"), "The included angle must be between 0 and 360 degrees."},
        {text("-400"), "The included angle must be between 0 and 360 degrees."},
        {text("steep"), "Requires an angle."},
        {at(1, 1), "Invalid arc for these values."},
        {kw("Radius"), "Point or option keyword required."},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(feed({Stage::IncludedAngle}, c.input)), c.message);
    EXPECT_TRUE(std::holds_alternative<PlineArcLeave>(*feed({Stage::IncludedAngle}, Input::Enter{})));
}

TEST_F(PlineArcTest, AngleRadiusAndEnterLaysTheChordAtHalfTheAngle) {
    PlineArcState s = next_state(feed({Stage::IncludedAngle}, text("90")));
    s = next_state(feed(s, kw("Radius")));
    EXPECT_EQ(s.stage, Stage::AngleRadius);
    EXPECT_EQ(error_of(feed(s, text("-5"))), "Requires a positive radius.");
    EXPECT_EQ(error_of(feed(s, kw("Angle"))), "Requires a positive radius.");
    s = next_state(feed(s, text("5")));
    EXPECT_EQ(s.stage, Stage::ChordDirection);

    // AUPREC 0, ANGBASE 0, decimal degrees: the default shows 45.
    const Prompt p = pline_arc_prompt(s, kOrigin, kPlusX, session);
    EXPECT_EQ(p.line_text(), "Specify direction of chord for arc <45>:");
    EXPECT_EQ(p.base, kOrigin);

    const PlineArcSegment seg = segment(feed(s, Input::Enter{}));
    EXPECT_NEAR(seg.end.length(), 2 * 5 * std::sin(kPi / 4), 1e-9);  // ≈ 7.0711
    EXPECT_NEAR(seg.end.x, 5, 1e-9);
    EXPECT_NEAR(seg.end.y, 5, 1e-9);
    EXPECT_NEAR(seg.bulge, std::tan(kPi / 8), 1e-12);
    // Typed and picked directions.
    EXPECT_NEAR(segment(feed(s, text("90"))).end.y, 2 * 5 * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(segment(feed(s, at(-3, 0))).end.x, -2 * 5 * std::sin(kPi / 4), 1e-9);
    EXPECT_EQ(error_of(feed(s, at(0, 0))), "Requires a direction.");
    EXPECT_EQ(error_of(feed(s, text("up"))), "Requires an angle.");
    EXPECT_EQ(error_of(feed(s, kw("Angle"))), "Requires a direction.");
}

TEST_F(PlineArcTest, CentreDialogue) {
    EXPECT_EQ(error_of(feed({Stage::Centre}, at(0, 0))), "Invalid arc for these values.");
    const PlineArcState s = next_state(feed({Stage::Centre}, at(0, 5)));
    EXPECT_EQ(s, (PlineArcState{Stage::CentreEnd, 0, 5}));
    // An end point on the ray through the current point sweeps nothing.
    EXPECT_EQ(error_of(feed(s, at(0, -3))), "Invalid arc for these values.");
    EXPECT_EQ(error_of(feed(s, at(0, 5))), "Invalid arc for these values.");
    EXPECT_EQ(error_of(feed(s, text("x"))), "Point or option keyword required.");
    const PlineArcSegment half = segment(feed(s, at(0, 20)));
    EXPECT_NEAR(half.end.y, 10, 1e-9);
    EXPECT_NEAR(half.bulge, 1, 1e-12);
    // Angle and Length keep the centre.
    const PlineArcSegment by_angle = segment(feed(next_state(feed(s, kw("Angle"))), text("-90")));
    EXPECT_NEAR(by_angle.end.x, -5, 1e-9);
    EXPECT_NEAR(by_angle.end.y, 5, 1e-9);
    EXPECT_NEAR(by_angle.bulge, -std::tan(kPi / 8), 1e-12);
    const PlineArcState length = next_state(feed(s, kw("Length")));
    EXPECT_EQ(length.stage, Stage::CentreLength);
    EXPECT_EQ(error_of(feed(length, text("far"))), "Requires a distance.");
    EXPECT_EQ(error_of(feed(length, text("11"))), "Invalid arc for these values.");
    EXPECT_NEAR(segment(feed(length, text("10"))).bulge, 1, 1e-9);
    // Enter in state 6 leaves the dialogue.
    EXPECT_TRUE(std::holds_alternative<PlineArcLeave>(*feed(s, Input::Enter{})));
}

TEST_F(PlineArcTest, RadiusDialogueTakesANegativeRadius) {
    EXPECT_EQ(error_of(feed({Stage::Radius}, text("0"))), "Requires a nonzero radius.");
    const PlineArcState s = next_state(feed({Stage::Radius}, text("-3")));
    EXPECT_EQ(s, (PlineArcState{Stage::RadiusEnd, -3, 0}));
    // The major arc over a chord of 2.
    const PlineArcSegment major = segment(feed(s, at(2, 0)));
    EXPECT_GT(std::abs(major.bulge), 1);
    // A picked point gives its distance as the radius.
    EXPECT_EQ(next_state(feed({Stage::Radius}, at(3, 4))).first, 5);
    // Radius then Angle then a chord direction; the radius's size sets the
    // chord even when it was typed negative.
    const PlineArcState a = next_state(feed(s, kw("Angle")));
    const PlineArcState dir = next_state(feed(a, text("90")));
    EXPECT_EQ(dir.stage, Stage::ChordDirection);
    const PlineArcSegment seg = segment(feed(dir, at(1, 0)));
    EXPECT_NEAR(seg.end.x, 2 * 3 * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(seg.end.y, 0, 1e-9);
}

TEST_F(PlineArcTest, DirectionAndSecondPointDialogues) {
    EXPECT_EQ(error_of(feed({Stage::Direction}, at(0, 0))), "Requires a direction.");
    EXPECT_EQ(error_of(feed({Stage::Direction}, text("east-ish"))), "Requires an angle.");
    EXPECT_EQ(error_of(feed({Stage::Direction}, kw("Angle"))), "Requires a direction.");
    const PlineArcState d = next_state(feed({Stage::Direction}, text("90")));
    EXPECT_EQ(d.stage, Stage::DirectionEnd);
    EXPECT_NEAR(d.second, 1, 1e-12);
    // Leaving the origin heading +Y and ending at (2, 0): the half circle on
    // the right, clockwise.
    EXPECT_NEAR(segment(feed(d, at(2, 0))).bulge, -1, 1e-9);

    EXPECT_EQ(error_of(feed({Stage::SecondPoint}, at(0, 0))), "Invalid arc for these values.");
    const PlineArcState t = next_state(feed({Stage::SecondPoint}, at(1, 1)));
    const PlineArcSegment through = segment(feed(t, at(2, 0)));
    EXPECT_EQ(through.end, (Vec2{2, 0}));
    EXPECT_NEAR(through.bulge, -1, 1e-9);  // over (1, 1): clockwise
    EXPECT_EQ(error_of(feed(t, at(3, 3))), "Invalid arc for these values.");  // collinear
}

TEST_F(PlineArcTest, LineLengthFollowsTheStartDirection) {
    const Vec2 up{0, 1};
    const PlineArcSegment seg = segment(feed({Stage::LineLength}, text("4"), {2, 2}, up));
    EXPECT_EQ(seg, (PlineArcSegment{{2, 6}, 0}));
    EXPECT_EQ(error_of(feed({Stage::LineLength}, text("-4"), {2, 2}, up)), "Requires a positive length.");
    EXPECT_EQ(segment(feed({Stage::LineLength}, at(5, 6), {2, 2}, up)).end, (Vec2{2, 7}));
}

TEST_F(PlineArcTest, PromptsPerState) {
    const struct {
        PlineArcState state;
        std::string line;
        bool has_base;
    } cases[] = {
        {{Stage::IncludedAngle}, "Specify included angle:", false},
        {{Stage::AngleEnd, 1}, "Specify endpoint of arc or [CEnter/Radius]:", false},
        {{Stage::AngleCentre, 1}, "Specify center point of arc:", false},
        {{Stage::Radius}, "Specify radius of arc:", true},
        {{Stage::CentreEnd, 0, 5}, "Specify endpoint of arc or [Angle/Length]:", false},
        {{Stage::CentreLength, 0, 5}, "Specify length of chord:", true},
        {{Stage::Direction}, "Specify the tangent direction for the start point of arc:", false},
        {{Stage::DirectionEnd, 1, 0}, "Specify endpoint of the arc:", false},
        {{Stage::RadiusEnd, 2}, "Specify endpoint of arc or [Angle]:", false},
        {{Stage::SecondPoint}, "Specify second point on arc:", false},
        {{Stage::ThirdPoint, 1, 1}, "Specify end point of arc:", false},
        {{Stage::LineLength}, "Specify length of line:", true},
    };
    for (const auto& c : cases) {
        const Prompt p = pline_arc_prompt(c.state, {3, 4}, kPlusX, session);
        EXPECT_EQ(p.line_text(), c.line);
        EXPECT_EQ(p.base.has_value(), c.has_base) << c.line;
    }
    // ANGBASE and ANGDIR turn the chord default as typed angles are turned.
    set_header("ANGBASE", doc::HeaderValue::Real{kPi / 2});
    set_header("AUPREC", doc::HeaderValue::Int{1});
    EXPECT_EQ(pline_arc_prompt({Stage::ChordDirection, kPi / 2, 1}, kOrigin, kPlusX, session).default_value, "315.0");
}

TEST(ArcToBulgeSegment, FromEitherEndOfTheArc) {
    const geom::CircularArc quarter{{0, 0}, 1, 0, kPi / 2};
    const auto forward = arc_to_bulge_segment({1, 0}, quarter);
    ASSERT_TRUE(forward);
    EXPECT_NEAR(forward->end.y, 1, 1e-12);
    EXPECT_NEAR(forward->bulge, std::tan(kPi / 8), 1e-12);
    const auto backward = arc_to_bulge_segment({0, 1.0000005}, quarter);
    ASSERT_TRUE(backward);
    EXPECT_NEAR(backward->end.x, 1, 1e-12);
    EXPECT_NEAR(backward->bulge, -std::tan(kPi / 8), 1e-12);
    EXPECT_FALSE(arc_to_bulge_segment({-1, 0}, quarter));
    EXPECT_FALSE(arc_to_bulge_segment({1, 0}, geom::CircularArc{{0, 0}, 1, 0, 0}));  // a whole turn
}

}  // namespace
}  // namespace plandrix::engine::draw
