#include "engine/cmd/draw/line.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::draw {
namespace {

using doc::Vec2;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The Lines of model space as (start, end) pairs, in drawing order.
std::vector<std::pair<Vec2, Vec2>> model_lines(const Session& session) {
    std::vector<std::pair<Vec2, Vec2>> out;
    for (const doc::Entity& e : session.current_document()->model->model.iter()) {
        if (const auto* l = std::get_if<doc::Line>(&e.kind)) out.emplace_back(l->a.xy(), l->b.xy());
    }
    return out;
}

MATCHER_P2(IsSegment, a, b, "") {
    const auto near = [](Vec2 p, Vec2 q) { return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9; };
    return near(arg.first, a) && near(arg.second, b);
}

Input point(double x, double y) { return Input::Point{{x, y}}; }
Input keyword(const char* k) { return Input::Keyword{k}; }

Input deferred(DeferredSnap::Shape shape, Vec2 pick, std::uint32_t mode) {
    SnapResult snap;
    snap.point = pick;
    snap.kind = mode;
    snap.deferred = DeferredSnap{shape, pick, mode};
    return Input::SnappedPoint{snap};
}

class LineTyped : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        ASSERT_TRUE(session.start_command("line"));
    }
    void give(const Input& in) { ASSERT_TRUE(session.handle_input(in)); }
    Prompt prompt() const { return *session.prompt(); }
    const LineChain& chain() const {
        return dynamic_cast<const LineCommand&>(session.active->command->command()).chain();
    }
    DocumentEntry& entry() { return *session.current_document(); }

    Session session;
};

TEST_F(LineTyped, PromptsFollowThePointCount) {
    EXPECT_EQ(prompt().message, "Specify first point");
    EXPECT_THAT(prompt().keywords, IsEmpty());
    EXPECT_FALSE(prompt().base);
    EXPECT_TRUE(prompt().deferred_snaps);

    give(point(0, 0));
    EXPECT_EQ(prompt().message, "Specify next point");
    EXPECT_THAT(prompt().keywords, ElementsAre("Undo"));
    EXPECT_EQ(prompt().base, (Vec2{0, 0}));

    give(point(1, 0));
    EXPECT_THAT(prompt().keywords, ElementsAre("Undo"));
    give(point(1, 1));
    EXPECT_THAT(prompt().keywords, ElementsAre("Close", "Undo"));
    EXPECT_EQ(prompt().base, (Vec2{1, 1}));
    EXPECT_EQ(prompt().line_text(), "Specify next point or [Close/Undo]:");
}

TEST_F(LineTyped, SamePointTwiceDrawsNothing) {
    give(point(2, 2));
    give(point(2, 2));
    give(point(2, 2 + 1e-13));
    EXPECT_THAT(model_lines(session), IsEmpty());
    EXPECT_EQ(prompt().message, "Specify next point");
    EXPECT_EQ(chain().points.size(), 1u);
}

TEST_F(LineTyped, EachSegmentIsDrawnAtOnceAndEnterEnds) {
    give(point(0, 0));
    give(point(3, 0));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 0}, Vec2{3, 0})));
    give(point(3, 4));
    EXPECT_EQ(model_lines(session).size(), 2u);
    give(Input::Enter{});
    EXPECT_FALSE(session.active);
    EXPECT_EQ(model_lines(session).size(), 2u);
}

TEST_F(LineTyped, UndoAfterFirstPointAsksForTheFirstPointAgain) {
    give(point(0, 0));
    give(keyword("Undo"));
    EXPECT_EQ(prompt().message, "Specify first point");
    EXPECT_THAT(prompt().keywords, IsEmpty());
    // An Undo with nothing to take back does nothing.
    give(keyword("Undo"));
    EXPECT_TRUE(session.active);
    EXPECT_EQ(prompt().message, "Specify first point");
}

TEST_F(LineTyped, UndoAfterTwoSegmentsRemovesTheSecond) {
    give(point(0, 0));
    give(point(1, 0));
    give(point(1, 1));
    give(keyword("Undo"));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 0}, Vec2{1, 0})));
    EXPECT_EQ(prompt().base, (Vec2{1, 0}));
    EXPECT_EQ(chain().drawn.size(), 1u);
    // The chain goes on from the first segment's end.
    give(point(5, 0));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 0}, Vec2{1, 0}), IsSegment(Vec2{1, 0}, Vec2{5, 0})));
}

TEST_F(LineTyped, CloseFromTheThirdPointEndsTheCommand) {
    give(point(0, 0));
    give(point(1, 0));
    give(point(1, 1));
    const std::optional<std::string> typed = prompt().match_keyword("c");
    ASSERT_EQ(typed, "Close");
    give(keyword(typed->c_str()));
    EXPECT_FALSE(session.active);
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 0}, Vec2{1, 0}), IsSegment(Vec2{1, 0}, Vec2{1, 1}),
                                                  IsSegment(Vec2{1, 1}, Vec2{0, 0})));
}

TEST_F(LineTyped, CloseOnAChainBackAtItsStartAddsNoZeroLengthLine) {
    give(point(0, 0));
    give(point(1, 0));
    give(point(1, 1));
    give(point(0, 0));
    give(keyword("Close"));
    EXPECT_FALSE(session.active);
    EXPECT_EQ(model_lines(session).size(), 3u);
}

TEST_F(LineTyped, EnterAfterOnePointEndsWithNothingDrawn) {
    give(point(4, 4));
    give(Input::Enter{});
    EXPECT_FALSE(session.active);
    EXPECT_THAT(model_lines(session), IsEmpty());
    EXPECT_THAT(entry().undo.steps, IsEmpty());
}

TEST_F(LineTyped, OtherInputIsRefusedAndTheCommandStays) {
    give(point(0, 0));
    give(Input::Text{"hello"});
    EXPECT_EQ(session.history_lines.back(), "Point or option keyword required.");
    EXPECT_TRUE(session.active);
    EXPECT_EQ(chain().points.size(), 1u);
}

TEST_F(LineTyped, AFailedAddStoresNothing) {
    give(point(0, 0));
    doc::make_mut(entry().model).handle_seed = doc::Document::kExhaustedSeed;
    give(point(1, 0));
    EXPECT_EQ(session.history_lines.back(), "the drawing has no free handles left");
    EXPECT_EQ(chain().points.size(), 1u);
    EXPECT_THAT(chain().drawn, IsEmpty());
    EXPECT_TRUE(session.active);
}

TEST_F(LineTyped, EscKeepsTheLinesAndOneUndoStepTakesThemAllBack) {
    const doc::Shared<doc::Document> before = entry().model;
    give(point(0, 0));
    give(point(1, 0));
    give(point(2, 1));
    session.cancel();
    EXPECT_FALSE(session.active);
    EXPECT_EQ(model_lines(session).size(), 2u);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps[0].label, "Line");
    EXPECT_EQ(entry().undo.steps[0].model, before);
}

TEST_F(LineTyped, DeferredTangentFirstThenAPoint) {
    const DeferredSnap::Circle unit{1.0, {0, 0}};
    give(deferred(unit, {0, 1}, kDeferredTangent));
    EXPECT_EQ(prompt().message, "Specify next point");
    EXPECT_THAT(prompt().keywords, ElementsAre("Undo"));
    EXPECT_FALSE(prompt().base);
    // The preview already shows the tangent line to the cursor.
    ASSERT_EQ(session.active->command->preview(session, {3, 0}).size(), 1u);

    give(point(3, 0));
    const auto lines = model_lines(session);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].first.x, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(lines[0].first.y, std::sqrt(8.0) / 3.0, 1e-12);
    EXPECT_EQ(chain().points.size(), 2u);
    EXPECT_EQ(session.lastpoint, (Vec2{3, 0}));
    EXPECT_THAT(prompt().keywords, ElementsAre("Undo"));
}

TEST_F(LineTyped, PendingPickWithoutALineIsRefusedAndUndoDropsIt) {
    const DeferredSnap::Circle unit{1.0, {0, 0}};
    give(deferred(unit, {0, 1}, kDeferredTangent));
    give(point(0.5, 0));  // inside: no tangent
    EXPECT_EQ(session.history_lines.back(), "No tangent line through that point; pick another point.");
    EXPECT_TRUE(chain().pending);
    give(keyword("Undo"));
    EXPECT_FALSE(chain().pending);
    EXPECT_EQ(prompt().message, "Specify first point");

    give(deferred(DeferredSnap::Segment{{0, 0}, {1, 0}}, {0.5, 0}, kDeferredPerpendicular));
    give(deferred(DeferredSnap::Segment{{0, 0}, {1, 1}}, {0.5, 0.5}, kDeferredPerpendicular));
    EXPECT_EQ(session.history_lines.back(), "No perpendicular line through that point; pick another point.");
    EXPECT_THAT(model_lines(session), IsEmpty());
}

TEST_F(LineTyped, DeferredPickAfterAPointResolvesFromTheLastPoint) {
    give(point(3, 0));
    give(deferred(DeferredSnap::Circle{1.0, {0, 0}}, {0, -1}, kDeferredTangent));
    const auto lines = model_lines(session);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].second.y, -std::sqrt(8.0) / 3.0, 1e-12);
    EXPECT_EQ(chain().points.size(), 2u);
    // The touching point is the chain's new end and the last point.
    EXPECT_EQ(session.lastpoint, lines[0].second);
    EXPECT_EQ(prompt().base, lines[0].second);

    give(deferred(DeferredSnap::Circle{1.0, {0, 0}}, {0, -1}, kDeferredTangent));  // from a point on the circle
    EXPECT_EQ(session.history_lines.back(), "No tangent or perpendicular from the last point.");
    EXPECT_EQ(chain().points.size(), 2u);
}

TEST_F(LineTyped, TypedPolarAfterATangentPickRunsAtThatAngle) {
    give(deferred(DeferredSnap::Circle{1.0, {0, 0}}, {0, 1.2}, kDeferredTangent));
    // "@5<0" typed: the session records the length and the angle.
    session.last_relative_polar = RelativePolar{5.0, 0.0};
    give(point(5, 0));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 1}, Vec2{5, 1})));
    EXPECT_FALSE(session.last_relative_polar);
    EXPECT_EQ(session.lastpoint, (Vec2{5, 1}));
    EXPECT_EQ(prompt().base, (Vec2{5, 1}));
}

TEST_F(LineTyped, TypedPolarOnAnArcKeepsToItsSpan) {
    // The lower half only: the tangent at 0° must touch at (0, −1).
    give(deferred(DeferredSnap::Arc{1.0, std::numbers::pi, 2 * std::numbers::pi, {0, 0}}, {0, -1}, kDeferredTangent));
    session.last_relative_polar = RelativePolar{2.0, 0.0};
    give(point(2, 0));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, -1}, Vec2{2, -1})));
}

TEST(LineTypedPolar, DirectionAndSnapMode) {
    struct Case {
        const char* name;
        double angbase;
        std::int64_t angdir;
        DeferredSnap pending;
        RelativePolar typed;
        Vec2 point;
        std::pair<Vec2, Vec2> line;
    };
    const DeferredSnap::Circle unit{1.0, {0, 0}};
    const std::vector<Case> cases = {
        // Angles grow clockwise from north: a typed 90 runs east, as the
        // typed point itself does.
        {"ANGBASE and ANGDIR turn the typed angle", std::numbers::pi / 2, 1,
         DeferredSnap{unit, {0, 1.2}, kDeferredTangent}, {5.0, std::numbers::pi / 2}, {5, 0}, {{0, 1}, {5, 1}}},
        // A line at the typed angle touching the circle would not be
        // perpendicular to it: the typed point is the far end instead.
        {"perpendicular pick ends at the typed point", 0.0, 0, DeferredSnap{unit, {1, 0}, kDeferredPerpendicular},
         {5.0, 0.0}, {5, 0}, {{1, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.new_document(false);
        doc::Header& header = doc::make_mut(session.current_document()->model).header;
        header.set("ANGBASE", doc::HeaderValue::Real{c.angbase});
        header.set("ANGDIR", doc::HeaderValue::Int{c.angdir});
        ASSERT_TRUE(session.start_command("line"));
        ASSERT_TRUE(session.handle_input(deferred(c.pending.shape, c.pending.pick, c.pending.mode)));
        session.last_relative_polar = c.typed;
        ASSERT_TRUE(session.handle_input(point(c.point.x, c.point.y)));
        EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(c.line.first, c.line.second)));
        EXPECT_FALSE(session.last_relative_polar);
    }
}

TEST_F(LineTyped, TwoDeferredPicksDrawTheCommonTangent) {
    give(deferred(DeferredSnap::Circle{1.0, {0, 0}}, {0, 1.1}, kDeferredTangent));
    give(deferred(DeferredSnap::Circle{1.0, {4, 0}}, {4, 1.1}, kDeferredTangent));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 1}, Vec2{4, 1})));
    EXPECT_FALSE(chain().pending);
    EXPECT_EQ(chain().drawn.size(), 1u);
    EXPECT_EQ(session.lastpoint, (Vec2{4, 1}));
    EXPECT_EQ(prompt().base, (Vec2{4, 1}));
    // Undo takes the Line back and keeps its first end as the chain's start.
    give(keyword("Undo"));
    EXPECT_THAT(model_lines(session), IsEmpty());
    EXPECT_EQ(prompt().base, (Vec2{0, 1}));
}

TEST_F(LineTyped, AFailedCloseKeepsTheCommandAtItsPrompt) {
    give(point(0, 0));
    give(point(1, 0));
    give(point(1, 1));
    doc::make_mut(entry().model).handle_seed = doc::Document::kExhaustedSeed;
    give(keyword("Close"));
    EXPECT_EQ(session.history_lines.back(), "the drawing has no free handles left");
    EXPECT_TRUE(session.active);
    EXPECT_THAT(prompt().keywords, ElementsAre("Close", "Undo"));
    EXPECT_EQ(model_lines(session).size(), 2u);
}

TEST(LineNoDocument, TypedAndJsonAreRefused) {
    Session session;
    const auto typed = session.start_command("line");
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error().message(), "command `line` is not available right now: no drawing open");
    const auto alias = session.start_command("L");
    ASSERT_FALSE(alias);
    EXPECT_EQ(alias.error(), CommandError::not_available("line", "no drawing open"));
    const auto run = session.run_command_json("line", json{{"points", {{0, 0}, {1, 0}}}});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), CommandError::not_available("line", "no drawing open"));
}

class LineJson : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    std::expected<json, CommandError> run(const json& params) { return session.run_command_json("line", params); }
    Session session;
};

TEST_F(LineJson, DrawsTheChain) {
    struct Case {
        const char* name;
        json params;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"repeat dropped", {{"points", {{0, 0}, {0, 0}, {1, 0}}}}, 1},
        {"two points ignore closed", {{"points", {{0, 0}, {1, 0}}}, {"closed", true}}, 1},
        {"closed triangle", {{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"closed", true}}, 3},
        {"already back at the start", {{"points", {{0, 0}, {1, 0}, {0, 0}}}, {"closed", true}}, 2},
        {"closed must be true itself", {{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"closed", "true"}}, 2},
        {"point forms", {{"points", {{0, 0, 5}, "1,0", {{"x", 1}, {"y", 1}}}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session fresh;
        fresh.new_document(false);
        const auto got = fresh.run_command_json("line", c.params);
        ASSERT_TRUE(got) << got.error().message();
        EXPECT_EQ((*got)["handles"].size(), c.lines);
        EXPECT_EQ(model_lines(fresh).size(), c.lines);
    }
}

TEST_F(LineJson, AnswersHandlesInCreationOrderWithOneUndoStep) {
    const auto got = run({{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"closed", true}});
    ASSERT_TRUE(got);
    std::vector<std::string> expected;
    for (const doc::Entity& e : session.current_document()->model->model.iter()) expected.push_back(e.handle.to_hex());
    EXPECT_EQ(*got, (json{{"handles", expected}}));
    EXPECT_THAT(model_lines(session), ElementsAre(IsSegment(Vec2{0, 0}, Vec2{1, 0}), IsSegment(Vec2{1, 0}, Vec2{1, 1}),
                                                  IsSegment(Vec2{1, 1}, Vec2{0, 0})));
    ASSERT_EQ(session.current_document()->undo.steps.size(), 1u);
    EXPECT_EQ(session.current_document()->undo.steps[0].label, "Line");
}

TEST_F(LineJson, ParameterErrors) {
    const std::string required = "`points` [[x,y],...] (2 or more) is required";
    struct Case {
        json params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {json::object(), required},
        {{{"points", "0,0 1,0"}}, required},
        {{{"points", {{0, 0}, "nope"}}}, required},
        {{{"points", {{0, 0}, {1}}}}, required},
        {{{"points", json::array()}}, "need at least 2 points"},
        {{{"points", {{0, 0}}}}, "need at least 2 points"},
        {{{"points", {{0, 0}, {0, 0}}}}, "need at least 2 different points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        const auto got = run(c.params);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), CommandError::invalid_params("line", c.message));
        EXPECT_EQ(got.error().message(), "invalid parameters for `line`: " + c.message);
    }
    EXPECT_THAT(model_lines(session), IsEmpty());
}

TEST_F(LineJson, AFailureHalfWayLeavesTheDrawingUnchanged) {
    // One handle left: the first Line is added, the second fails.
    doc::make_mut(session.current_document()->model).handle_seed = doc::Document::kExhaustedSeed - 1;
    const doc::Shared<doc::Document> before = session.current_document()->model;
    const auto got = run({{"points", {{0, 0}, {1, 0}, {2, 0}}}});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), "the drawing has no free handles left");
    EXPECT_EQ(session.current_document()->model, before);
    EXPECT_TRUE(session.current_document()->undo.steps.empty());
}

TEST(DrawCatalog, LineRow) {
    const CommandSpec* row = find_command("line");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "Line");
    EXPECT_THAT(row->menu_path, ElementsAre("Draw", "Line"));
    EXPECT_THAT(row->aliases, ElementsAre("l"));
    EXPECT_EQ(row->params_doc, "{points: [[x,y],...], closed?: bool}");
    EXPECT_FALSE(row->accelerator);
    EXPECT_TRUE(row->records_undo);
    EXPECT_FALSE(row->transparent);
    EXPECT_EQ(resolve_command("L"), "line");

    // Every draw row shares the guard and the undo and transparency flags.
    const CommandList rows = commands();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().name, "line");
    Session idle;
    for (const CommandSpec& r : rows) {
        SCOPED_TRACE(r.name);
        // The raster image rows run over JSON only; the image list changes
        // nothing.
        const bool json_only = r.name == "imageattach" || r.name == "image";
        EXPECT_EQ(static_cast<bool>(r.factory), !json_only);
        EXPECT_TRUE(r.run);
        EXPECT_EQ(r.records_undo, r.name != "image");
        EXPECT_FALSE(r.transparent);
        EXPECT_FALSE(r.accelerator);
        ASSERT_TRUE(r.guard);
        EXPECT_EQ(r.guard(idle), "no drawing open");
    }
    idle.new_document(false);
    EXPECT_EQ(document_open_guard(idle), std::nullopt);
}

TEST(DrawCatalog, RowsKeepTheCatalogOrder) {
    // Rows come in as their commands are built, always at their place.
    const std::vector<std::string> order = {"line",   "pline",          "circle", "arc",   "rectang", "polygon",
                                            "ellipse", "point",         "point.multiple", "xline", "ray",
                                            "spline", "donut",          "solid",  "text",  "mtext",  "imageattach",
                                            "image"};
    std::size_t next = 0;
    for (const CommandSpec& r : commands()) {
        const auto at = std::find(order.begin() + static_cast<std::ptrdiff_t>(next), order.end(), r.name);
        ASSERT_NE(at, order.end()) << r.name << " is out of order or no draw row";
        next = static_cast<std::size_t>(at - order.begin()) + 1;
    }
    if (const CommandSpec* circle = find_command("circle")) {
        EXPECT_THAT(circle->menu_path, ElementsAre("Draw", "Circle", "Center, Radius"));
    }
}

TEST(DrawCatalog, HandleJson) {
    EXPECT_EQ(handle_json(doc::Handle{0x2F}), (json{{"handle", "2F"}}));
    EXPECT_EQ(handle_json(doc::Handle{0}), (json{{"handle", "0"}}));
}

}  // namespace
}  // namespace plandrix::engine::draw
