#include "engine/cmd/draw/pline.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::draw {
namespace {

using doc::Vec2;
using nlohmann::json;
using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

class PlineTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    DocumentEntry& entry() { return *session.current_document(); }
    const doc::Document& model() { return *entry().model; }
    std::vector<doc::LwPolyline> polylines() {
        std::vector<doc::LwPolyline> out;
        for (const doc::Entity& e : model().model.iter())
            if (const auto* p = std::get_if<doc::LwPolyline>(&e.kind)) out.push_back(*p);
        return out;
    }
    doc::LwPolyline only_polyline() {
        const std::vector<doc::LwPolyline> all = polylines();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? doc::LwPolyline{} : all.front();
    }
    std::string prompt_line() { return session.prompt() ? session.prompt()->line_text() : std::string(); }
    void start() { ASSERT_TRUE(session.start_command("pline")); }
    void input(Input in) { ASSERT_TRUE(session.handle_input(std::move(in))); }
    void point(double x, double y) { input(Input::Point{{x, y}}); }
    void keyword(std::string k) { input(Input::Keyword{std::move(k)}); }
    // Typed text as the command line hands it on: a keyword of the prompt
    // when it matches one, else text.
    void answer(std::string text) {
        const std::optional<Prompt> p = session.prompt();
        if (p) {
            if (std::optional<std::string> k = p->match_keyword(text)) return keyword(*k);
        }
        input(Input::Text{std::move(text)});
    }
    void enter() { input(Input::Enter{}); }
    std::string last_history() { return session.history_lines.empty() ? "" : session.history_lines.back(); }
    bool running() { return session.active.has_value(); }
    const PlineCommand* command() {
        if (!session.active) return nullptr;
        return dynamic_cast<const PlineCommand*>(&session.active->command->command());
    }

    Session session;
};

// --- Typed ---------------------------------------------------------------------

TEST_F(PlineTest, PromptsFollowTheVertexCountAndMode) {
    ASSERT_TRUE(session.start_command("pl"));
    EXPECT_EQ(prompt_line(), "Specify start point:");
    EXPECT_TRUE(session.prompt()->keywords.empty());
    point(1, 2);
    EXPECT_EQ(last_history(), "Current line-width is 0.0000");
    EXPECT_EQ(prompt_line(), "Specify next point or [Arc/Halfwidth/Length/Undo/Width]:");
    EXPECT_EQ(session.prompt()->base, (Vec2{1, 2}));
    point(3, 2);
    EXPECT_EQ(prompt_line(), "Specify next point or [Arc/Close/Halfwidth/Length/Undo/Width]:");
    answer("a");
    EXPECT_EQ(prompt_line(),
              "Specify endpoint of arc or [Angle/CEnter/CLose/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]:");
    EXPECT_EQ(session.prompt()->base, (Vec2{3, 2}));
    answer("l");
    EXPECT_EQ(prompt_line(), "Specify next point or [Arc/Close/Halfwidth/Length/Undo/Width]:");
}

TEST_F(PlineTest, EqualWidthsBecomeTheConstantWidthInOneUndoStep) {
    start();
    point(0, 0);
    answer("w");
    EXPECT_EQ(prompt_line(), "Specify starting width <0.0000>:");
    answer("1");
    EXPECT_EQ(prompt_line(), "Specify ending width <1.0000>:");
    enter();
    point(10, 0);
    point(10, 10);
    enter();
    EXPECT_FALSE(running());
    const doc::LwPolyline pl = only_polyline();
    EXPECT_EQ(pl.const_width, 1.0);
    ASSERT_EQ(pl.vertices.size(), 3u);
    for (const geom::PolyVertex& v : pl.vertices) {
        EXPECT_EQ(v.start_width, 0.0);
        EXPECT_EQ(v.end_width, 0.0);
    }
    EXPECT_FALSE(pl.closed);
    EXPECT_EQ(pl.elevation, 0.0);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "Polyline");
    EXPECT_EQ(entry().undo.steps.back().model->model.len(), 0u);
}

TEST_F(PlineTest, HalfwidthEntryDoublesAndShowsHalves) {
    start();
    point(0, 0);
    answer("h");
    EXPECT_EQ(prompt_line(), "Specify starting half-width <0.0000>:");
    answer("0.5");
    EXPECT_EQ(prompt_line(), "Specify ending half-width <0.5000>:");
    answer("1");  // a full ending width of 2
    point(10, 0);
    // The tapered segment keeps its vertex widths.
    doc::LwPolyline pl = only_polyline();
    EXPECT_EQ(pl.const_width, 0.0);
    EXPECT_EQ(pl.vertices[0].start_width, 1.0);
    EXPECT_EQ(pl.vertices[0].end_width, 2.0);
    // The next segment starts at the last ending width; the plain width
    // prompt shows it whole.
    answer("w");
    EXPECT_EQ(prompt_line(), "Specify starting width <2.0000>:");
}

TEST_F(PlineTest, WidthPromptRefusesWordsAndClampsNegatives) {
    start();
    point(0, 0);
    answer("w");
    const std::size_t n = session.history_lines.size();
    answer("wide");
    EXPECT_EQ(last_history(), "Requires a distance.");
    EXPECT_EQ(session.history_lines.size(), n + 1);
    EXPECT_EQ(prompt_line(), "Specify starting width <0.0000>:");
    point(5, 5);  // ignored, no message
    EXPECT_EQ(session.history_lines.size(), n + 1);
    EXPECT_EQ(prompt_line(), "Specify starting width <0.0000>:");
    answer("-3");
    EXPECT_EQ(prompt_line(), "Specify ending width <0.0000>:");
    answer("1'");  // feet read as twelve units
    point(1, 0);
    EXPECT_EQ(only_polyline().vertices[0].end_width, 12.0);
    EXPECT_EQ(only_polyline().vertices[0].start_width, 0.0);
}

TEST_F(PlineTest, ArcRightAfterTheStartPointLeavesTowardsPlusX) {
    start();
    point(0, 0);
    answer("a");
    point(10, 10);
    const doc::LwPolyline pl = only_polyline();
    ASSERT_EQ(pl.vertices.size(), 2u);
    // A quarter turn counter-clockwise about (0, 10).
    EXPECT_NEAR(pl.vertices[0].bulge, std::tan(kPi / 8), 1e-12);
    // The next arc continues the tangent: now heading +Y.
    EXPECT_NEAR(pline_tangent_direction(pl.vertices).x, 0.0, 1e-12);
    EXPECT_NEAR(pline_tangent_direction(pl.vertices).y, 1.0, 1e-12);
}

TEST_F(PlineTest, UndoToOneVertexRemovesThePolylineAndANewPointAddsItAgain) {
    start();
    point(0, 0);
    point(5, 0);
    const std::optional<doc::Handle> first = command()->drawn();
    ASSERT_TRUE(first);
    answer("u");
    EXPECT_TRUE(polylines().empty());
    EXPECT_FALSE(command()->drawn());
    EXPECT_EQ(prompt_line(), "Specify next point or [Arc/Halfwidth/Length/Undo/Width]:");
    point(0, 7);
    const std::optional<doc::Handle> second = command()->drawn();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_THAT(only_polyline().vertices,
                ElementsAre(geom::PolyVertex{{0, 0}, 0, 0, 0}, geom::PolyVertex{{0, 7}, 0, 0, 0}));
    // Undo clears the bulge and widths of the vertex that becomes last.
    answer("a");
    point(0, 14);
    answer("u");
    EXPECT_EQ(only_polyline().vertices.back(), (geom::PolyVertex{{0, 7}, 0, 0, 0}));
    answer("u");
    answer("u");
    EXPECT_EQ(prompt_line(), "Specify start point:");
    answer("u");  // nothing left to take back
    EXPECT_TRUE(running());
}

TEST_F(PlineTest, SubModeKeywordsOutsideTheirModeAreRefused) {
    start();
    point(0, 0);
    keyword("CEnter");
    EXPECT_EQ(last_history(), "Point or option keyword required.");
    answer("a");
    keyword("Length");
    EXPECT_EQ(last_history(), "Point or option keyword required.");
    input(Input::Text{"zzz"});
    EXPECT_EQ(last_history(), "Point or option keyword required.");
    input(Input::Handles{{doc::Handle{1}}});
    EXPECT_EQ(last_history(), "Point or option keyword required.");
    EXPECT_TRUE(running());
}

TEST_F(PlineTest, CloseWithOneVertexEndsWithNothingDrawn) {
    start();
    point(0, 0);
    keyword("Close");
    EXPECT_FALSE(running());
    EXPECT_TRUE(polylines().empty());
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(PlineTest, CloseInStraightModeEndsWithAStraightClosingSegment) {
    start();
    point(0, 0);
    point(10, 0);
    point(10, 10);
    answer("c");
    EXPECT_FALSE(running());
    const doc::LwPolyline pl = only_polyline();
    EXPECT_TRUE(pl.closed);
    EXPECT_THAT(pl.vertices, ElementsAre(geom::PolyVertex{{0, 0}, 0, 0, 0}, geom::PolyVertex{{10, 0}, 0, 0, 0},
                                         geom::PolyVertex{{10, 10}, 0, 0, 0}));
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "Polyline");
}

TEST_F(PlineTest, UndoLeavesTheCurrentWidthsAsTheyAre) {
    start();
    point(0, 0);
    answer("w");
    answer("2");
    answer("3");
    point(5, 0);
    answer("u");
    // The taken-back segment passed its ending width on; Undo does not
    // restore the widths of before.
    answer("w");
    EXPECT_EQ(prompt_line(), "Specify starting width <3.0000>:");
}

TEST_F(PlineTest, CloseInArcModeBendsTheClosingSegmentAlongTheTangent) {
    start();
    point(0, 0);
    point(10, 0);
    point(10, 10);
    answer("w");
    answer("2");
    enter();
    answer("a");
    answer("cl");
    EXPECT_FALSE(running());
    const doc::LwPolyline pl = only_polyline();
    EXPECT_TRUE(pl.closed);
    ASSERT_EQ(pl.vertices.size(), 3u);
    // Leaving (10, 10) heading +Y towards (0, 0): a turn of 3π/4 over the
    // chord, so bulge tan(3π/8).
    EXPECT_NEAR(pl.vertices[2].bulge, std::tan(3 * kPi / 8), 1e-12);
    // The closing segment has width 2, the others 0: no constant width.
    EXPECT_EQ(pl.const_width, 0.0);
    EXPECT_EQ(pl.vertices[2].start_width, 2.0);
    EXPECT_EQ(pl.vertices[1].start_width, 0.0);
}

TEST_F(PlineTest, EscKeepsThePolylineAsLastWritten) {
    start();
    point(0, 0);
    point(4, 0);
    point(4, 4);
    session.cancel();
    EXPECT_FALSE(running());
    EXPECT_EQ(last_history(), "*Cancel*");
    EXPECT_EQ(only_polyline().vertices.size(), 3u);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "Polyline");
}

TEST_F(PlineTest, ARefusedWriteDropsTheInputAndAsksAgain) {
    start();
    point(0, 0);
    doc::make_mut(entry().model).handle_seed = doc::Document::kExhaustedSeed;
    point(3, 0);
    EXPECT_EQ(last_history(), "the drawing has no free handles left");
    EXPECT_EQ(command()->vertices().size(), 1u);
    EXPECT_EQ(prompt_line(), "Specify next point or [Arc/Halfwidth/Length/Undo/Width]:");
    doc::make_mut(entry().model).handle_seed = 900;
    point(3, 0);
    EXPECT_EQ(only_polyline().vertices.size(), 2u);
}

TEST_F(PlineTest, ArcSubModeAddsItsSegmentWithTheCurrentWidths) {
    start();
    point(0, 0);
    answer("w");
    answer("1");
    enter();
    answer("a");
    answer("ce");
    EXPECT_EQ(prompt_line(), "Specify center point of arc:");
    point(0, 5);
    EXPECT_EQ(prompt_line(), "Specify endpoint of arc or [Angle/Length]:");
    answer("a");
    EXPECT_EQ(prompt_line(), "Specify included angle:");
    answer("abc");
    EXPECT_EQ(last_history(), "Requires an angle.");
    answer("180");
    EXPECT_EQ(prompt_line(),
              "Specify endpoint of arc or [Angle/CEnter/CLose/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]:");
    const doc::LwPolyline pl = only_polyline();
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_NEAR(pl.vertices[1].p.x, 0, 1e-9);
    EXPECT_NEAR(pl.vertices[1].p.y, 10, 1e-9);
    EXPECT_NEAR(pl.vertices[0].bulge, 1.0, 1e-12);
    EXPECT_EQ(pl.const_width, 1.0);
    // Enter inside a dialogue leaves it without adding anything.
    answer("r");
    EXPECT_EQ(prompt_line(), "Specify radius of arc:");
    enter();
    EXPECT_EQ(only_polyline().vertices.size(), 2u);
    EXPECT_TRUE(running());
}

TEST_F(PlineTest, LengthContinuesStraightAlongTheLastSegment) {
    start();
    point(1, 1);
    point(1, 3);
    answer("le");
    EXPECT_EQ(prompt_line(), "Specify length of line:");
    answer("4");
    EXPECT_EQ(only_polyline().vertices.back().p, (Vec2{1, 7}));
}

TEST_F(PlineTest, PreviewFollowsTheMode) {
    start();
    const Vec2 c{10, 10};
    EXPECT_TRUE(session.active->command->preview(session, c).empty());
    point(0, 0);
    std::vector<doc::EntityKind> shown = session.active->command->preview(session, c);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<doc::Line>(shown[0]), (doc::Line{{0, 0, 0}, {10, 10, 0}}));
    answer("w");
    answer("3");
    enter();
    answer("a");
    shown = session.active->command->preview(session, c);
    ASSERT_EQ(shown.size(), 1u);
    const auto& arc = std::get<doc::LwPolyline>(shown[0]);
    ASSERT_EQ(arc.vertices.size(), 2u);
    EXPECT_NEAR(arc.vertices[0].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_EQ(arc.vertices[0].start_width, 0.0);  // widths are not previewed
    EXPECT_EQ(arc.vertices[1].p, c);
    // In a dialogue: the candidate arc, or nothing where none fits.
    answer("ce");
    EXPECT_TRUE(session.active->command->preview(session, c).empty());
    point(0, 5);
    shown = session.active->command->preview(session, Vec2{0, 20});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(std::get<doc::LwPolyline>(shown[0]).vertices[1].p.y, 10, 1e-9);
}

TEST(PlineRow, CatalogEntry) {
    const CommandSpec* row = find_command("pline");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "Polyline");
    EXPECT_THAT(row->menu_path, ElementsAre("Draw", "Polyline"));
    EXPECT_THAT(row->aliases, ElementsAre("pl"));
    EXPECT_EQ(row->params_doc, "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}");
}

// --- Shared pieces ----------------------------------------------------------------

TEST(PlineTangentDirection, FromTheArrivingSegment) {
    struct Case {
        std::vector<PlineVertex> vertices;
        Vec2 expected;
    };
    const Case cases[] = {
        {{{{5, 5}, 0, 0, 0}}, {1, 0}},
        {{{{0, 0}, 0, 0, 0}, {{0, 2}, 0, 0, 0}}, {0, 1}},
        {{{{3, 3}, 0, 0, 0}, {{3, 3}, 0, 0, 0}}, {0, 0}},
        // Half circles from (0, 0) to (2, 0): counter-clockwise arrives heading
        // +Y, clockwise heading -Y.
        {{{{0, 0}, 1, 0, 0}, {{2, 0}, 0, 0, 0}}, {0, 1}},
        {{{{0, 0}, -1, 0, 0}, {{2, 0}, 0, 0, 0}}, {0, -1}},
    };
    for (const Case& c : cases) {
        const Vec2 d = pline_tangent_direction(c.vertices);
        EXPECT_NEAR(d.x, c.expected.x, 1e-12);
        EXPECT_NEAR(d.y, c.expected.y, 1e-12);
    }
    EXPECT_NEAR(pline_tangent_bulge(cases[1].vertices, {-2, 2}), std::tan(kPi / 4), 1e-12);
}

TEST_F(PlineTest, SyncFoldsWidthsOnlyWhenEverySegmentMatches) {
    struct Case {
        bool closed;
        std::vector<PlineVertex> vertices;
        double const_width;
    };
    const Case cases[] = {
        // The open polyline's last vertex starts no segment.
        {false, {{{0, 0}, 0, 2, 2}, {{1, 0}, 0, 2, 2}, {{1, 1}, 0, 7, 7}}, 2.0},
        {true, {{{0, 0}, 0, 2, 2}, {{1, 0}, 0, 2, 2}, {{1, 1}, 0, 7, 7}}, 0.0},
        {false, {{{0, 0}, 0, 2, 3}, {{1, 0}, 0, 0, 0}}, 0.0},
    };
    for (const Case& c : cases) {
        std::optional<doc::Handle> drawn;
        ASSERT_TRUE(pline_sync_entity(session, c.vertices, drawn, c.closed));
        ASSERT_TRUE(drawn);
        const auto& pl = std::get<doc::LwPolyline>(model().entity(*drawn)->kind);
        EXPECT_EQ(pl.const_width, c.const_width);
        EXPECT_EQ(pl.closed, c.closed);
        if (c.const_width != 0.0) {
            for (const PlineVertex& v : pl.vertices) EXPECT_EQ(v.start_width + v.end_width, 0.0);
        } else {
            EXPECT_EQ(pl.vertices, c.vertices);
        }
    }
    // Rewriting keeps the handle; dropping below two vertices removes it.
    std::optional<doc::Handle> drawn;
    const std::vector<PlineVertex> two{{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}};
    ASSERT_TRUE(pline_sync_entity(session, two, drawn, false));
    const doc::Handle h = *drawn;
    ASSERT_TRUE(pline_sync_entity(session, two, drawn, true));
    EXPECT_EQ(drawn, h);
    EXPECT_TRUE(std::get<doc::LwPolyline>(model().entity(h)->kind).closed);
    ASSERT_TRUE(pline_sync_entity(session, std::span(two).first(1), drawn, false));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(model().entity(h), nullptr);
}

TEST(PlineSync, WithoutADrawing) {
    Session session;
    std::optional<doc::Handle> drawn = doc::Handle{300};
    const std::vector<PlineVertex> one{{{0, 0}, 0, 0, 0}};
    EXPECT_EQ(pline_sync_entity(session, one, drawn, false).error(), CommandError::no_document());
}

// --- JSON -----------------------------------------------------------------------

TEST_F(PlineTest, JsonBuildsThePolylineAsGiven) {
    struct Case {
        json params;
        std::vector<PlineVertex> vertices;
        bool closed;
        double width;
    };
    const Case cases[] = {
        {{{"vertices", {{0, 0}, {10, 0}}}}, {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}}, false, 0},
        {{{"points", {{0, 0}, {10, 0}, {10, 10}}}, {"closed", true}},
         {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}},
         true,
         0},
        {{{"vertices", {{0, 0}, {{"p", {10, 0}}, {"bulge", 1}, {"startWidth", 2}}, {20, 0}}}},
         {{{0, 0}, 0, 0, 0}, {{10, 0}, 1, 2, 0}, {{20, 0}, 0, 0, 0}},
         false,
         0},
        // Elements that are no vertex are passed over; a number only `true`
        // closes; equal widths are not folded.
        {{{"vertices", {{0, 0}, true, "1,1"}}, {"closed", 1}}, {{{0, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}}, false, 0},
        {{{"vertices", {{{"p", {0, 0}}, {"startWidth", 1}, {"endWidth", 1}}, {{"x", 1}, {"y", 2}, {"bulge", 0.5}}}},
          {"width", 0}},
         {{{0, 0}, 0, 1, 1}, {{1, 2}, 0, 0, 0}},
         false,
         0},
        {{{"vertices", {{0, 0}, {1, 1}}}, {"width", 2.5}}, {{{0, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}}, false, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        auto r = session.run_command_json("pline", c.params);
        ASSERT_TRUE(r) << r.error().message();
        const doc::Handle h{*doc::Handle::parse_hex(r->at("handle").get<std::string>())};
        const auto& pl = std::get<doc::LwPolyline>(model().entity(h)->kind);
        EXPECT_EQ(pl.vertices, c.vertices);
        EXPECT_EQ(pl.closed, c.closed);
        EXPECT_EQ(pl.const_width, c.width);
        EXPECT_EQ(entry().undo.steps.back().label, "Polyline");
    }
}

TEST_F(PlineTest, JsonRefusals) {
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {json::object(), "`vertices` needs at least 2 points"},
        {{{"vertices", {{0, 0}, true}}}, "`vertices` needs at least 2 points"},
        // A malformed `vertices` is not replaced by `points`.
        {{{"vertices", "0,0 1,1"}, {"points", {{0, 0}, {1, 1}}}}, "`vertices` needs at least 2 points"},
        {{{"vertices", {{{"p", {0, 0}}, {"startWidth", -1}}, {1, 1}}}}, "`startWidth` must be zero or positive"},
        // Widths are checked before the vertex count.
        {{{"vertices", {{{"p", {0, 0}}, {"endWidth", "wide"}}}}}, "`endWidth` must be zero or positive"},
        {{{"vertices", {{0, 0}, {1, 1}}}, {"width", -2}}, "`width` must be zero or positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        auto r = session.run_command_json("pline", c.params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), CommandError::invalid_params("pline", c.message));
    }
    EXPECT_TRUE(polylines().empty());
    EXPECT_TRUE(entry().undo.steps.empty());
}

}  // namespace
}  // namespace plandrix::engine::draw
