#include "engine/cmd/modify/break_join.hpp"

#include "engine/input.hpp"

#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

class BreakTest : public ModifyTest {};

TEST_F(BreakTest, LineBrokenBetweenPointsOrAtOnePoint) {
    const doc::Handle gone = line(0, 0, 10, 0);
    auto erased = run("break", {{"handle", hex(gone)}, {"p1", {-1, 0}}, {"p2", {12, 3}}});
    ASSERT_TRUE(erased) << erased.error().message();
    EXPECT_EQ(*erased, (json{{"handles", json::array()}}));
    EXPECT_FALSE(exists(gone));

    const doc::Handle split = line(0, 0, 10, 0);
    // A "p2" that is no point breaks at p1 alone.
    auto r = run("break", {{"handle", hex(split)}, {"p1", {4, 1}}, {"p2", "nowhere"}});
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)["handles"].size(), 2u);
    EXPECT_EQ((*r)["handles"][0], hex(split));
    EXPECT_EQ(kind<doc::Line>(split).b.x, 4.0);
    auto at = run("breakatpoint", {{"handle", hex(split)}, {"at", {2, 0}}});
    ASSERT_TRUE(at);
    EXPECT_EQ(kind<doc::Line>(split).b.x, 2.0);
}

TEST_F(BreakTest, CircleKeepsThePartFromTheSecondPointToTheFirst) {
    const doc::Handle c = add(doc::Circle{{0, 0, 2}, 5});
    EXPECT_EQ(run("break", {{"handle", hex(c)}, {"p1", {5, 0}}}).error().message(), "Arc cannot be full 360 degrees.");
    ASSERT_TRUE(run("break", {{"handle", hex(c)}, {"p1", {5, 0}}, {"p2", {0, 5}}}));
    const auto& arc = kind<doc::Arc>(c);
    EXPECT_NEAR(arc.start, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.end, 0.0, 1e-12);
    EXPECT_EQ(arc.center.z, 2.0);
}

TEST_F(BreakTest, ArcPointsOutsideCountAtTheNearerEnd) {
    const doc::Handle a = add(doc::Arc{{0, 0, 0}, 5, 0.0, kPi / 2});
    // From just clockwise of the start to 45°: the part before 45° goes.
    ASSERT_TRUE(run("break", {{"handle", hex(a)}, {"p1", {5, -0.1}}, {"p2", {1, 1}}}));
    const auto& arc = kind<doc::Arc>(a);
    EXPECT_NEAR(arc.start, kPi / 4, 1e-12);
    EXPECT_NEAR(arc.end, kPi / 2, 1e-12);
}

TEST_F(BreakTest, ClosedPolylineOpensFromP2ToP1) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 1, 1}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    pl.closed = true;
    pl.elevation = 4;
    const doc::Handle h = add(pl);
    EXPECT_EQ(run("break", {{"handle", hex(h)}, {"p1", {5, 0}}}).error().message(),
              "Cannot break a closed polyline at a single point.");
    ASSERT_TRUE(run("break", {{"handle", hex(h)}, {"p1", {5, 0}}, {"p2", {10, 5}}}));
    const auto& left = kind<doc::LwPolyline>(h);
    std::vector<doc::Vec2> pts;
    for (const auto& v : left.vertices) pts.push_back(v.p);
    EXPECT_EQ(pts, (std::vector<doc::Vec2>{{10, 5}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
    EXPECT_EQ(left.elevation, 4.0);
    EXPECT_FALSE(left.closed);
    EXPECT_EQ(left.vertices[3].start_width, 0.0);
}

TEST_F(BreakTest, TypedBreakWithTheFirstPointKeyword) {
    const doc::Handle h = line(0, 0, 10, 0);
    ASSERT_TRUE(session.start_command("br"));
    EXPECT_EQ(session.prompt()->message, "Select object");
    ASSERT_TRUE(session.handle_input(Input::Point{{5, 0}}));
    EXPECT_EQ(session.prompt()->message, "Specify second break point");
    ASSERT_TRUE(session.handle_input(Input::Keyword{"First point"}));
    EXPECT_EQ(session.prompt()->message, "Specify first break point");
    ASSERT_TRUE(session.handle_input(Input::Point{{2, 0}}));
    ASSERT_TRUE(session.handle_input(Input::Point{{4, 0}}));
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(kind<doc::Line>(h).b.x, 2.0);
    ASSERT_FALSE(session.current_document()->undo.steps.empty());
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Break");
}

TEST_F(BreakTest, Refusals) {
    const doc::Handle p = add(doc::Point{{1, 1, 0}});
    EXPECT_EQ(run("break", {{"handle", hex(p)}, {"p1", {1, 1}}}).error().message(), "Cannot break that object.");
    EXPECT_EQ(run("break", json::object()).error().message(), "invalid parameters for `break`: `handle` is required");
    EXPECT_EQ(run("break", {{"handle", hex(p)}}).error().message(),
              "invalid parameters for `break`: `p1` ([x, y]) is required");
    EXPECT_EQ(run("breakatpoint", {{"handle", hex(p)}}).error().message(),
              "invalid parameters for `breakatpoint`: `at` ([x, y]) is required");
}

class JoinTest : public ModifyTest {
protected:
    doc::Handle joined(const json& r) { return doc::Handle{*doc::Handle::parse_hex(r["handle"].get<std::string>())}; }
};

TEST_F(JoinTest, ScatteredLinesChainIntoOneNewPolyline) {
    const doc::Handle a = line(10, 0, 20, 0);
    writable().entity_for_edit(a, [](doc::Entity& e) { e.common.layer = "First"; });
    const doc::Handle b = line(0, 0, 10, 0);
    const doc::Handle c = line(30, 0, 20, 0);  // taken reversed
    auto r = run("join", {{"handles", {hex(a), hex(b), hex(c)}}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Handle made = joined(*r);
    for (const doc::Handle h : {a, b, c}) EXPECT_FALSE(exists(h));
    const auto& pl = kind<doc::LwPolyline>(made);
    std::vector<doc::Vec2> pts;
    for (const auto& v : pl.vertices) pts.push_back(v.p);
    EXPECT_EQ(pts, (std::vector<doc::Vec2>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
    EXPECT_FALSE(pl.closed);
    EXPECT_EQ(entity(made).common.layer, "First");
}

TEST_F(JoinTest, SquareClosesAndArcsKeepTheirBulgeSign) {
    const std::vector<doc::Handle> square = {line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10),
                                             line(0, 10, 0, 0)};
    std::vector<std::string> hs;
    for (const doc::Handle h : square) hs.push_back(hex(h));
    auto r = run("join", {{"handles", hs}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(kind<doc::LwPolyline>(joined(*r)).closed);
    EXPECT_EQ(kind<doc::LwPolyline>(joined(*r)).vertices.size(), 4u);

    // A half arc from (10,0) over the top to (-10,0), reached at its end.
    const doc::Handle l = line(20, 0, 10, 0);
    const doc::Handle arc = add(doc::Arc{{0, 0, 0}, 10, 0.0, kPi});
    auto j = run("join", {{"handles", {hex(l), hex(arc)}}});
    ASSERT_TRUE(j) << j.error().message();
    EXPECT_NEAR(kind<doc::LwPolyline>(joined(*j)).vertices[1].bulge, 1.0, 1e-12);
}

TEST_F(JoinTest, TolerancesAndRefusals) {
    EXPECT_TRUE(run("join", {{"handles", {hex(line(-1, 0, 0, 0)), hex(line(1e-6, 0, 2, 0))}}}));
    EXPECT_EQ(run("join", {{"handles", {hex(line(-1, 5, 0, 5)), hex(line(2e-6, 5, 2, 5))}}}).error().message(),
              "Objects are not connected.");
    EXPECT_EQ(run("join", {{"handles", {hex(line(0, 9, 1, 9)), hex(add(doc::Circle{{0, 0, 0}, 1}))}}}).error().message(),
              "Select at least two objects to join.");
}

TEST_F(JoinTest, PartlyConnectedPolylineIsRefusedUnchanged) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
    const doc::Handle poly = add(pl);
    // Touches the polyline only at its inner vertex.
    const doc::Handle l = line(10, 0, 20, 0);
    const auto before = session.current_document()->model;
    auto r = run("join", {{"handles", {hex(l), hex(poly)}}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Only part of a polyline connects; join it whole or explode it first.");
    EXPECT_EQ(session.current_document()->model, before);
}

TEST_F(JoinTest, ResultStaysInTheSourcesSpace) {
    const doc::Space paper = doc::Space::paper("Layout1");
    const doc::Handle a = *writable().add_entity(paper, {}, doc::Line{{0, 0, 0}, {1, 0, 0}});
    const doc::Handle b = *writable().add_entity(paper, {}, doc::Line{{1, 0, 0}, {2, 0, 0}});
    const doc::Handle model_line = line(2, 0, 3, 0);  // touches, but in model space
    auto r = run("join", {{"handles", {hex(a), hex(b), hex(model_line)}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(model().space_of(joined(*r)), paper);
    EXPECT_TRUE(exists(model_line));
}

TEST_F(JoinTest, CloseTurnsASingleArcIntoItsCircle) {
    const doc::Handle arc = add(doc::Arc{{1, 2, 0}, 3, 0.0, 1.0});
    auto r = run("join", {{"handles", {hex(arc), hex(arc)}}, {"close", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"handle", hex(arc)}}));
    EXPECT_EQ(kind<doc::Circle>(arc), (doc::Circle{{1, 2, 0}, 3}));
    EXPECT_EQ(run("join", {{"handles", {hex(arc)}}, {"close", true}}).error().message(),
              "Close works on a single arc or elliptical arc.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
