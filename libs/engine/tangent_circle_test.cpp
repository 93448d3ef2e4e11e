#include "engine/tangent_circle.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/entity_kinds.hpp"
#include "doc/header.hpp"
#include "engine/cmd/draw/draw_test_support.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;

TangentObject line(Vec2 p, Vec2 q) { return TangentObject{TangentObject::Line{p, q}}; }
TangentObject circle(Vec2 c, double r) { return TangentObject{TangentObject::Circle{c, r}}; }

void expect_circle(const std::optional<geom::Circle>& got, Vec2 center, double radius, double tol = 1e-9) {
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->center.x, center.x, tol);
    EXPECT_NEAR(got->center.y, center.y, tol);
    EXPECT_NEAR(got->radius, radius, tol);
}

// --- Objects and conditions --------------------------------------------------------

TEST(TangentObjects, FromEntityKinds) {
    EXPECT_EQ(tangent_object_of(doc::Line{{0, 0, 0}, {2, 0, 0}}, {1, 1}), line({0, 0}, {2, 0}));
    EXPECT_EQ(tangent_object_of(doc::Line{{0, 0, 0}, {1e-10, 0, 0}}, {0, 0}), std::nullopt);
    EXPECT_EQ(tangent_object_of(doc::Circle{{1, 2, 0}, -3}, {0, 0}), circle({1, 2}, 3));
    EXPECT_EQ(tangent_object_of(doc::Arc{{1, 2, 0}, 3, 0, 1}, {0, 0}), circle({1, 2}, 3));
    EXPECT_EQ(tangent_object_of(doc::Ray{{{1, 1, 0}, {0, 1, 0}}}, {0, 0}), line({1, 1}, {1, 2}));
    EXPECT_EQ(tangent_object_of(doc::XLine{{{1, 1, 0}, {1, 0, 0}}}, {0, 0}), line({1, 1}, {2, 1}));
    EXPECT_EQ(tangent_object_of(doc::Point{}, {0, 0}), std::nullopt);

    // A polyline offers the piece nearest the pick: a straight piece, then a
    // half circle from (10, 0) counter-clockwise to (10, 4) about (10, 2).
    doc::LwPolyline pl;
    pl.vertices = {geom::PolyVertex{{0, 0}, 0, 0, 0}, geom::PolyVertex{{10, 0}, 1, 0, 0},
                   geom::PolyVertex{{10, 4}, 0, 0, 0}};
    EXPECT_EQ(tangent_object_of(pl, {3, 1}), line({0, 0}, {10, 0}));
    EXPECT_EQ(tangent_object_of(pl, {13, 2}), circle({10, 2}, 2));
    EXPECT_EQ(tangent_object_of(doc::LwPolyline{}, {0, 0}), std::nullopt);
}

TEST(TangentObjects, VariantsVanishOnTouchingCircles) {
    // Unit circles above and below the x axis touch its two sides.
    const auto sides = tangency_variants(line({0, 0}, {1, 0}));
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_NEAR(sides[0].residual({0, 1}, 1), 0.0, 1e-15);
    EXPECT_NEAR(sides[1].residual({0, -1}, 1), 0.0, 1e-15);

    const auto round = tangency_variants(circle({0, 5}, 2));
    ASSERT_EQ(round.size(), 3u);
    EXPECT_NEAR(round[0].residual({0, 2}, 1), 0.0, 1e-15);   // outside
    EXPECT_NEAR(round[1].residual({0, 6}, 1), 0.0, 1e-15);    // inside it
    EXPECT_NEAR(round[2].residual({0, 4}, 3), 0.0, 1e-15);    // around it
    const auto g = round[1].gradient({0, 6});
    EXPECT_NEAR(g[0], 0.0, 1e-15);
    EXPECT_NEAR(g[1], 1.0, 1e-15);
    EXPECT_EQ(g[2], 1.0);
}

// --- fillet_arc -------------------------------------------------------------------------

TEST(FilletArc, RadiusMustBeUsable) {
    const TangentObject a = line({0, 0}, {1, 0});
    const TangentObject b = line({0, 0}, {0, 1});
    for (double r : {0.0, -1.0, 1e-10, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(fillet_arc(a, {1, 0}, b, {0, 1}, r), std::nullopt) << r;
    }
}

TEST(FilletArc, CrossingLinesTakeTheCornerNearestThePicks) {
    const TangentObject x = line({-5, 0}, {5, 0});
    const TangentObject y = line({0, -5}, {0, 5});
    struct Case {
        Vec2 pick_x;
        Vec2 pick_y;
        Vec2 center;
    };
    const std::vector<Case> cases = {
        {{2, 0}, {0, 2}, {1, 1}},
        {{-2, 0}, {0, 2}, {-1, 1}},
        {{-2, 0}, {0, -2}, {-1, -1}},
        {{2, 0}, {0, -2}, {1, -1}},
    };
    for (const Case& c : cases) expect_circle(fillet_arc(x, c.pick_x, y, c.pick_y, 1), c.center, 1);
}

TEST(FilletArc, ParallelLinesOnlyAcrossTheirGap) {
    const TangentObject low = line({0, 0}, {10, 0});
    const TangentObject high = line({10, 4}, {0, 4});
    expect_circle(fillet_arc(low, {3, 0}, high, {3, 4}, 2), {3, 2}, 2);
    EXPECT_EQ(fillet_arc(low, {3, 0}, high, {3, 4}, 1), std::nullopt);
    EXPECT_EQ(fillet_arc(low, {3, 0}, high, {3, 4}, 3), std::nullopt);
}

TEST(FilletArc, LineAndCircle) {
    // Circle of radius 1 about (0, 2) and the x axis; radius 1 circles
    // touching both sit at y = 1 where they meet the circle of radius 2.
    const TangentObject axis = line({-10, 0}, {10, 0});
    const TangentObject round = circle({0, 2}, 1);
    expect_circle(fillet_arc(axis, {2, 0}, round, {1, 2}, 1), {std::sqrt(3.0), 1}, 1);
    expect_circle(fillet_arc(axis, {-2, 0}, round, {-1, 2}, 1), {-std::sqrt(3.0), 1}, 1);
    // Offsets that only touch give the one tangency point.
    expect_circle(fillet_arc(axis, {5, 0}, circle({0, 3}, 1), {0, 2}, 1), {0, 1}, 1);
}

TEST(FilletArc, TwoCircles) {
    const TangentObject a = circle({0, 0}, 1);
    const TangentObject b = circle({4, 0}, 1);
    // Circles of radius 1.5 touching both from outside: centres at
    // (2, ±1.5), 2.5 from each centre.
    expect_circle(fillet_arc(a, {0, 1}, b, {4, 1}, 1.5), {2, 1.5}, 1.5);
    expect_circle(fillet_arc(a, {0, -1}, b, {4, -1}, 1.5), {2, -1.5}, 1.5);
    // Radius 1: the offsets touch only at (2, 0).
    expect_circle(fillet_arc(a, {0, 1}, b, {4, 1}, 1), {2, 0}, 1);
}

// --- circle_tangent_to_three ------------------------------------------------------------

TEST(TangentToThree, TriangleIncircle) {
    // The 3-4-5 triangle with legs on the axes has its incircle at (1, 1).
    const std::array<std::pair<TangentObject, Vec2>, 3> objects = {
        std::pair{line({0, 0}, {4, 0}), Vec2{1, 0}},
        std::pair{line({0, 0}, {0, 3}), Vec2{0, 1}},
        std::pair{line({4, 0}, {0, 3}), Vec2{1.6, 1.8}},
    };
    expect_circle(circle_tangent_to_three(objects), {1, 1}, 1, 1e-9);
}

TEST(TangentToThree, CirclesAndLines) {
    // Two unit circles at (±3, 0) and the line y = 2: the circle below the
    // line touching both from outside has its centre on the y axis.
    const std::array<std::pair<TangentObject, Vec2>, 3> objects = {
        std::pair{circle({-3, 0}, 1), Vec2{-2.3, 0.7}},
        std::pair{circle({3, 0}, 1), Vec2{2.3, 0.7}},
        std::pair{line({-10, 2}, {10, 2}), Vec2{0, 2}},
    };
    const auto got = circle_tangent_to_three(objects);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->center.x, 0.0, 1e-9);
    // |V − c| = 1 + r and the line 2 − y = r: with V = (0, y), 9 + y² =
    // (3 − y)², so y = 0 and r = 2.
    EXPECT_NEAR(got->center.y, 0.0, 1e-9);
    EXPECT_NEAR(got->radius, 2.0, 1e-9);
}

TEST(TangentToThree, ParallelLinesHaveNoSolution) {
    const std::array<std::pair<TangentObject, Vec2>, 3> objects = {
        std::pair{line({0, 0}, {1, 0}), Vec2{0, 0}},
        std::pair{line({0, 1}, {1, 1}), Vec2{1, 1}},
        std::pair{line({0, 2}, {1, 2}), Vec2{2, 2}},
    };
    EXPECT_EQ(circle_tangent_to_three(objects), std::nullopt);
}

// --- The command ----------------------------------------------------------------------

class TangentCommandTest : public draw::DrawCommandTest {
protected:
    doc::Handle add(doc::EntityKind kind) {
        auto h = session.add_entity(std::move(kind));
        EXPECT_TRUE(h);
        return h.value_or(doc::Handle{});
    }
    // A click on the object at the point, as the canvas delivers it.
    void pick(doc::Handle h, Vec2 at) {
        session.pending_pick = h;
        session.pending_pick_point = at;
        input(Input::Point{at});
    }
    std::vector<doc::Circle> circles() { return all_of<doc::Circle>(); }
    void set_circlerad(double r) { doc::make_mut(entry().model).header.set("CIRCLERAD", doc::HeaderValue::Real{r}); }
    double circlerad() { return model().header.get_f64("CIRCLERAD", -1); }
};

TEST_F(TangentCommandTest, TtrBetweenParallelLinesRemembersTheRadius) {
    const doc::Handle low = add(doc::Line{{0, 0, 0}, {10, 0, 0}});
    const doc::Handle high = add(doc::Line{{0, 4, 0}, {10, 4, 0}});
    set_circlerad(1.5);
    start("circle");
    input(Input::Keyword{"Ttr (tan tan radius)"});
    pick(low, {3, 0});
    EXPECT_EQ(prompt_line(), "Specify point on object for second tangent of circle:");
    pick(high, {3, 4});
    EXPECT_EQ(prompt_line(), "Specify radius of circle <1.5000>:");
    EXPECT_EQ(session.prompt()->base, (Vec2{3, 4}));
    input(Input::Text{"2"});
    EXPECT_FALSE(running());
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_NEAR(circles()[0].center.x, 3.0, 1e-9);
    EXPECT_NEAR(circles()[0].center.y, 2.0, 1e-9);
    EXPECT_EQ(circles()[0].radius, 2.0);
    EXPECT_EQ(circlerad(), 2.0);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Circle");

    // The next radius prompt offers it.
    start("circle");
    input(Input::Keyword{"Ttr (tan tan radius)"});
    pick(low, {5, 0});
    pick(high, {5, 4});
    EXPECT_EQ(prompt_line(), "Specify radius of circle <2.0000>:");

    // A radius that fits no circle ends the command with the message.
    input(Input::Text{"1"});
    EXPECT_EQ(last_history(), "Circle does not exist.");
    EXPECT_FALSE(running());
    EXPECT_EQ(circles().size(), 1u);
}

TEST_F(TangentCommandTest, TtrRadiusInputs) {
    const doc::Handle x = add(doc::Line{{-5, 0, 0}, {5, 0, 0}});
    const doc::Handle y = add(doc::Line{{0, -5, 0}, {0, 5, 0}});
    set_circlerad(0);
    TangentCircleCommand cmd(TangentCircleCommand::Mode::Ttr);
    session.pending_pick = x;
    session.pending_pick_point = Vec2{2, 0};
    ASSERT_EQ(cmd.step(session, Input::Point{{2, 0}}), StepOutcome::Continue);
    session.pending_pick = y;
    session.pending_pick_point = Vec2{0, 2};
    ASSERT_EQ(cmd.step(session, Input::Point{{0, 2}}), StepOutcome::Continue);
    EXPECT_EQ(cmd.prompt(session).default_value, std::nullopt);

    auto enter = cmd.step(session, Input::Enter{});
    ASSERT_FALSE(enter);
    EXPECT_EQ(enter.error().message(), "Value must be positive and nonzero.");
    auto word = cmd.step(session, Input::Text{"big"});
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error().message(), "Requires numeric distance or second point.");
    auto zero = cmd.step(session, Input::Text{"0"});
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().message(), "Value must be positive and nonzero.");
    EXPECT_EQ(cmd.step(session, Input::Keyword{"Diameter"}), StepOutcome::Continue);

    // A point gives the distance from the second pick: 1.
    ASSERT_EQ(cmd.step(session, Input::Point{{0, 3}}), StepOutcome::Done);
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_NEAR(circles()[0].center.x, 1.0, 1e-9);
    EXPECT_NEAR(circles()[0].center.y, 1.0, 1e-9);
    EXPECT_EQ(circlerad(), 1.0);
}

TEST_F(TangentCommandTest, PicksThatGiveNoObject) {
    const doc::Handle dot = add(doc::Point{{1, 1, 0}, 0});
    start("circle");
    input(Input::Keyword{"Ttr (tan tan radius)"});
    pick(dot, {1, 1});
    EXPECT_EQ(last_history(), "Select a line, circle, arc or polyline segment.");
    input(Input::Point{{40, 40}});
    EXPECT_EQ(last_history(), "*Invalid selection*");
    EXPECT_EQ(prompt_line(), "Specify point on object for first tangent of circle:");
    input(Input::Enter{});
    EXPECT_FALSE(running());
    EXPECT_EQ(last_history(), "*Cancel*");
}

TEST_F(TangentCommandTest, TttDrawsTheIncircleOrStartsAgain) {
    const doc::Handle a = add(doc::Line{{0, 0, 0}, {4, 0, 0}});
    const doc::Handle b = add(doc::Line{{0, 0, 0}, {0, 3, 0}});
    const doc::Handle c = add(doc::Line{{4, 0, 0}, {0, 3, 0}});
    const doc::Handle d = add(doc::Line{{0, 10, 0}, {4, 10, 0}});
    const doc::Handle e = add(doc::Line{{0, 20, 0}, {4, 20, 0}});

    TangentCircleCommand none(TangentCircleCommand::Mode::Ttt);
    for (const auto& [h, at] : {std::pair{a, Vec2{1, 0}}, std::pair{d, Vec2{1, 10}}}) {
        session.pending_pick = h;
        session.pending_pick_point = at;
        ASSERT_EQ(none.step(session, Input::Point{at}), StepOutcome::Continue);
    }
    EXPECT_EQ(none.prompt(session).message, "Specify third point on circle: _tan to");
    session.pending_pick = e;
    session.pending_pick_point = Vec2{1, 20};
    auto parallel = none.step(session, Input::Point{{1, 20}});
    ASSERT_FALSE(parallel);
    EXPECT_EQ(parallel.error().message(), "Circle does not exist.");
    EXPECT_TRUE(none.picks().empty());

    TangentCircleCommand ttt(TangentCircleCommand::Mode::Ttt);
    for (const auto& [h, at] : {std::pair{a, Vec2{1, 0}}, std::pair{b, Vec2{0, 1}}, std::pair{c, Vec2{1.6, 1.8}}}) {
        session.pending_pick = h;
        session.pending_pick_point = at;
        ASSERT_TRUE(ttt.step(session, Input::Point{at}));
    }
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_NEAR(circles()[0].center.x, 1.0, 1e-9);
    EXPECT_NEAR(circles()[0].center.y, 1.0, 1e-9);
    EXPECT_NEAR(circles()[0].radius, 1.0, 1e-9);
}

TEST_F(TangentCommandTest, TttAddFailureAsksForTheThirdObjectAgain) {
    const doc::Handle a = add(doc::Line{{0, 0, 0}, {4, 0, 0}});
    const doc::Handle b = add(doc::Line{{0, 0, 0}, {0, 3, 0}});
    const doc::Handle c = add(doc::Line{{4, 0, 0}, {0, 3, 0}});
    const auto pick_with = [&](TangentCircleCommand& cmd, doc::Handle h, Vec2 at) {
        session.pending_pick = h;
        session.pending_pick_point = at;
        return cmd.step(session, Input::Point{at});
    };
    TangentCircleCommand ttt(TangentCircleCommand::Mode::Ttt);
    ASSERT_EQ(pick_with(ttt, a, {1, 0}), StepOutcome::Continue);
    ASSERT_EQ(pick_with(ttt, b, {0, 1}), StepOutcome::Continue);

    // A drawing out of handles refuses the circle.
    const std::uint64_t seed = model().handle_seed;
    doc::make_mut(entry().model).handle_seed = doc::Document::kExhaustedSeed;
    auto refused = pick_with(ttt, c, {1.6, 1.8});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the drawing has no free handles left");
    EXPECT_EQ(ttt.picks().size(), 2u);
    EXPECT_EQ(ttt.prompt(session).message, "Specify third point on circle: _tan to");

    doc::make_mut(entry().model).handle_seed = seed;
    ASSERT_EQ(pick_with(ttt, c, {1.6, 1.8}), StepOutcome::Done);
    ASSERT_EQ(circles().size(), 1u);
    EXPECT_NEAR(circles()[0].radius, 1.0, 1e-9);
}

TEST_F(TangentCommandTest, PromptsAndRefusedInputs) {
    TangentCircleCommand ttr(TangentCircleCommand::Mode::Ttr);
    EXPECT_EQ(ttr.name(), "CIRCLE");
    EXPECT_EQ(ttr.prompt(session).message, "Specify point on object for first tangent of circle");
    auto empty = ttr.step(session, Input::Point{{100, 100}});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "*Invalid selection*");
    auto text = ttr.step(session, Input::Text{"x"});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(), "Select an object.");
    EXPECT_EQ(ttr.step(session, Input::Enter{}), StepOutcome::Cancelled);

    TangentCircleCommand ttt(TangentCircleCommand::Mode::Ttt);
    EXPECT_EQ(ttt.prompt(session).line_text(), "Specify first point on circle: _tan to:");
}

TEST_F(TangentCommandTest, ReferenceOfObjectsThatOfferNone) {
    auto dot = session.add_entity(doc::Point{{1, 1, 0}, 0});
    ASSERT_TRUE(dot);
    auto r = tangent_reference(session, *dot, {1, 1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Select a line, circle, arc or polyline segment.");
    auto ln = session.add_entity(doc::Line{{0, 0, 0}, {4, 0, 0}});
    ASSERT_TRUE(ln);
    EXPECT_EQ(tangent_reference(session, *ln, {1, 0}), line({0, 0}, {4, 0}));

    Session none;
    auto missing = tangent_reference(none, *ln, {0, 0});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "no active document");
}

}  // namespace
}  // namespace plandrix::engine
