#include "engine/cmd/hatch/create.hpp"

#include <numbers>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cmd/hatch/patfile.hpp"
#include "engine/cmd/hatch/test_support.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using doc::HeaderValue;
using nlohmann::json;
using testing::HatchDrawing;

constexpr double kPi = std::numbers::pi;

doc::PolyVertex v(double x, double y, double bulge = 0.0) { return doc::PolyVertex{{x, y}, bulge, 0.0, 0.0}; }

doc::HatchLoop loop(std::vector<doc::PolyVertex> vertices, bool outer = false, std::vector<doc::Handle> sources = {}) {
    return doc::HatchLoop{std::move(vertices), outer, std::move(sources)};
}

TEST(HatchLoopEquality, ShiftedAndReversedLoopsAreTheSame) {
    const doc::HatchLoop a = loop({v(0, 0), v(4, 0, 0.5), v(4, 4), v(0, 4)});
    EXPECT_TRUE(same_loop(a, loop({v(4, 4), v(0, 4), v(0, 0), v(4, 0, 0.5)})));
    // Run the other way, the arc from (4, 0) to (4, 4) is the span from
    // (4, 4) back to (4, 0), its bulge negated.
    EXPECT_TRUE(same_loop(a, loop({v(0, 0), v(0, 4), v(4, 4, -0.5), v(4, 0)})));
    EXPECT_TRUE(same_loop(a, loop({v(4, 4, -0.5), v(4, 0), v(0, 0), v(0, 4)})));
    EXPECT_TRUE(same_loop(a, loop({v(0, 5e-7), v(4, 0, 0.5 + 5e-7), v(4, 4), v(0, 4)})));

    EXPECT_FALSE(same_loop(a, loop({v(0, 0), v(4, 0), v(4, 4), v(0, 4)})));  // straight
    EXPECT_FALSE(same_loop(a, loop({v(0, 0), v(4, 0, -0.5), v(4, 4), v(0, 4)})));
    EXPECT_FALSE(same_loop(a, loop({v(0, 0), v(4, 0, 0.5), v(4, 4)})));
    EXPECT_FALSE(same_loop(a, loop({v(0, 2e-6), v(4, 0, 0.5), v(4, 4), v(0, 4)})));
    EXPECT_TRUE(same_loop(loop({}), loop({})));
}

TEST(HatchLoopEquality, DuplicatesMergeIntoTheFirst) {
    const doc::Handle a{1}, b{2}, c{3};
    const std::vector<doc::HatchLoop> loops = {
        loop({v(0, 0), v(1, 0), v(1, 1)}, false, {a}),
        loop({v(5, 5), v(6, 5), v(6, 6)}, false, {b}),
        loop({v(1, 1), v(0, 0), v(1, 0)}, true, {b, a, c}),
    };
    const auto merged = merge_duplicate_loops(loops);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_TRUE(merged[0].outer);
    EXPECT_THAT(merged[0].sources, ElementsAre(a, b, c));
    EXPECT_EQ(merged[0].vertices, loops[0].vertices);
    EXPECT_EQ(merged[1], loops[1]);
}

TEST(HatchBuild, FieldsFromTheSettings) {
    HatchSettings s;
    s.pattern = "ANSI37";
    s.scale = 2;
    s.angle = 0.5;
    s.associative = false;
    s.island_style = 1;
    s.origin_mode = 2;
    const std::vector<doc::HatchLoop> loops = {loop({v(2, 1), v(8, 1), v(8, 4), v(2, 4)}, true, {doc::Handle{7}})};
    doc::Hatch h = build_hatch_kind(s, loops);
    EXPECT_EQ(h.pattern, "ANSI37");
    EXPECT_FALSE(h.solid);
    EXPECT_EQ(h.scale, 2.0);
    EXPECT_EQ(h.angle, 0.5);
    EXPECT_FALSE(h.associative);
    EXPECT_EQ(h.style, 1);
    EXPECT_THAT(h.loops[0].sources, IsEmpty());
    EXPECT_EQ(h.origin, (doc::Vec2{8, 1}));
    EXPECT_FALSE(h.gradient);
    EXPECT_FALSE(h.background);
    EXPECT_THAT(h.pattern_lines, IsEmpty());

    s.origin_mode = 0;
    s.origin = {-3, 3};
    s.pattern = "solid";
    h = build_hatch_kind(s, loops);
    EXPECT_EQ(h.origin, (doc::Vec2{-3, 3}));
    EXPECT_TRUE(h.solid);

    s.gradient = GradientSettings{"CURVED", 1.0, doc::Color::index(1), doc::Color::index(2), false};
    h = build_hatch_kind(s, loops);
    EXPECT_EQ(h.pattern, "SOLID");
    EXPECT_TRUE(h.solid);
    EXPECT_EQ(h.gradient, (doc::Gradient{"CURVED", doc::Color::index(1), doc::Color::index(2), 1.0, false}));
}

class HatchRun : public HatchDrawing {
protected:
    json run(std::string_view name, const json& params) {
        auto result = session.run_command_json(name, params);
        EXPECT_TRUE(result) << result.error().message();
        return result.value_or(json());
    }
    std::string refused(std::string_view name, const json& params) {
        const doc::Shared<doc::Document> before = entry().model;
        auto result = session.run_command_json(name, params);
        EXPECT_FALSE(result);
        EXPECT_EQ(entry().model, before) << "a refused run leaves the drawing as it was";
        return result ? std::string() : result.error().message();
    }
    const doc::Hatch& hatch(const json& hex) {
        const doc::Entity* e = model().entity(doc::Handle{*doc::Handle::parse_hex(hex.get<std::string>())});
        static const doc::Hatch none;
        if (e == nullptr || !doc::holds_alternative<doc::Hatch>(e->kind)) {
            ADD_FAILURE() << "no hatch " << hex;
            return none;
        }
        return doc::get<doc::Hatch>(e->kind);
    }
    std::size_t hatch_count() {
        std::size_t n = 0;
        for (const doc::Entity& e : model().model.iter()) n += doc::holds_alternative<doc::Hatch>(e.kind) ? 1 : 0;
        return n;
    }
};

TEST_F(HatchRun, InternalPointInsideASquare) {
    const doc::Handle sq = add(square(0, 0, 10));
    const json result = run("hatch", {{"points", {{5, 5}}}});
    ASSERT_EQ(result["handles"].size(), 1u);
    EXPECT_EQ(result["handle"], result["handles"][0]);
    const doc::Handle h{*doc::Handle::parse_hex(result["handle"].get<std::string>())};
    EXPECT_EQ(model().model.iter().begin()->handle, h) << "the hatch goes under what bounds it";
    const doc::Hatch& made = hatch(result["handle"]);
    EXPECT_EQ(made.pattern, "ANSI31");
    EXPECT_FALSE(made.solid);
    EXPECT_TRUE(made.associative);
    ASSERT_EQ(made.loops.size(), 1u);
    EXPECT_TRUE(made.loops[0].outer);
    EXPECT_THAT(made.loops[0].sources, ElementsAre(sq));
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    EXPECT_EQ(entry().undo.steps.back().label, "Hatch...");
}

TEST_F(HatchRun, TheSamePointTwice) {
    add(square(0, 0, 10));
    json result = run("hatch", {{"points", {{5, 5}, {6, 6}}}, {"separate", true}});
    EXPECT_EQ(result["handles"].size(), 1u);
    result = run("hatch", {{"points", {{5, 5}, {5, 5}}}, {"separate", false}});
    ASSERT_EQ(result["handles"].size(), 1u);
    EXPECT_EQ(hatch(result["handle"]).loops.size(), 1u);
}

TEST_F(HatchRun, ObjectsByHandleSeparateOrTogether) {
    const doc::Handle a = add(circle(0, 0, 1));
    const doc::Handle b = add(circle(5, 0, 1));
    const json ids = {a.to_hex(), b.to_hex()};
    json result = run("hatch", {{"handles", ids}, {"separate", true}});
    ASSERT_EQ(result["handles"].size(), 2u);
    const doc::Hatch& first = hatch(result["handles"][0]);
    ASSERT_EQ(first.loops.size(), 1u);
    EXPECT_TRUE(first.loops[0].outer);
    EXPECT_THAT(first.loops[0].sources, ElementsAre(a));
    const doc::Hatch& second = hatch(result["handles"][1]);
    ASSERT_EQ(second.loops.size(), 1u);
    EXPECT_FALSE(second.loops[0].outer);
    EXPECT_THAT(second.loops[0].sources, ElementsAre(b));

    result = run("hatch", {{"handles", ids}, {"separate", false}});
    ASSERT_EQ(result["handles"].size(), 1u);
    const doc::Hatch& both = hatch(result["handle"]);
    ASSERT_EQ(both.loops.size(), 2u);
    EXPECT_TRUE(both.loops[0].outer);
    EXPECT_FALSE(both.loops[1].outer);
}

TEST_F(HatchRun, PointsAndObjectsTogether) {
    add(square(0, 0, 10));
    const doc::Handle c = add(circle(50, 50, 2));
    session.set_selection({});
    const json result = run("hatch", {{"points", {{1, 1}}}, {"handle", c.to_hex()}, {"separate", true}});
    EXPECT_EQ(result["handles"].size(), 2u);
}

TEST_F(HatchRun, ParameterErrors) {
    add(square(0, 0, 10));
    const json at = {{5, 5}};
    struct Case {
        const char* command;
        json params;
        std::string message;
    };
    const Case cases[] = {
        {"hatch", {{"points", at}, {"pattern", "net3x"}},
         "invalid parameters for `hatch`: unknown pattern NET3X: not built in; load it with patternFile or "
         "patternText (a .pat file)"},
        {"hatch", {{"points", at}, {"style", "outside"}},
         "invalid parameters for `hatch`: `style` is \"normal\", \"outer\" or \"ignore\""},
        {"hatch", {{"points", at}, {"originMode", "sideways"}}, "invalid parameters for `hatch`: unknown `originMode`"},
        {"hatch", {{"points", at}, {"scale", -1}}, "invalid parameters for `hatch`: `scale` must be positive"},
        {"hatch", {{"points", at}, {"scale", "big"}}, "invalid parameters for `hatch`: `scale` must be positive"},
        {"gradient", {{"points", at}, {"name", "radial"}},
         "invalid parameters for `gradient`: unknown gradient `name`; use one of LINEAR, CYLINDER, CURVED, "
         "SPHERICAL, HEMISPHERICAL, INVLINEAR, INVCYLINDER, INVCURVED, INVSPHERICAL, INVHEMISPHERICAL"},
        {"gradient", {{"points", json::array()}},
         "invalid parameters for `gradient`: give internal `points` or boundary `handles`"},
        {"hatch", {{"points", {{5, 5}, "here"}}}, "invalid parameters for `hatch`: `points` [[x,y],...] must hold points"},
        {"hatch", {{"points", "5,5"}}, "invalid parameters for `hatch`: `points` [[x,y],...] must hold points"},
        {"hatch", {{"points", {{50, 50}}}}, "Valid hatch boundary not found."},
        {"hatch", {{"handles", "1A"}}, "`handles` must be an array of object handles, got \"1A\""},
    };
    for (const Case& c : cases) EXPECT_EQ(refused(c.command, c.params), c.message) << c.params.dump();
}

TEST_F(HatchRun, PatternsFromPatText) {
    add(square(0, 0, 10));
    const json result = run("hatch", {{"points", {{5, 5}}},
                                      {"patternText", "*MYLINES, my lines\n45, 0,0, 0,0.25\n"},
                                      {"pattern", "mylines"}});
    const doc::Hatch& h = hatch(result["handle"]);
    EXPECT_EQ(h.pattern, "MYLINES");
    ASSERT_EQ(h.pattern_lines.size(), 1u);
    EXPECT_EQ(h.pattern_lines[0].angle, 45.0);
    const std::string message = refused("hatch", {{"points", {{5, 5}}}, {"patternText", "no pattern here"}});
    EXPECT_THAT(message, ::testing::HasSubstr("no hatch pattern could be read from "));
    patfile::clear_user_patterns();
}

TEST_F(HatchRun, AMalformedPointListDoesNotFallBackToTheSelection) {
    const doc::Handle c = add(circle(0, 0, 1));
    session.set_selection({c});
    EXPECT_EQ(refused("hatch", {{"points", {{0, 0}, {1}}}}),
              "invalid parameters for `hatch`: `points` [[x,y],...] must hold points");
    EXPECT_EQ(hatch_count(), 0u);
}

TEST_F(HatchRun, WithoutPointsTheSelectionIsHatched) {
    const doc::Handle l = add(line(0, 0, 1, 1));
    session.set_selection({l});
    EXPECT_EQ(refused("gradient", json::object()), "No closed boundary objects selected.");
    const doc::Handle c = add(circle(0, 0, 1));
    session.set_selection({l, c});
    const json result = run("gradient", json(nullptr));
    EXPECT_THAT(hatch(result["handle"]).loops[0].sources, ElementsAre(c));
    session.set_selection({});
    EXPECT_EQ(refused("hatch", json::object()),
              "invalid parameters for `hatch`: give internal `points` or boundary `handles`");
}

TEST_F(HatchRun, IslandStyleWords) {
    add(square(0, 0, 10));
    set("HPISLANDDETECTION", HeaderValue::Int{2});
    json result = run("hatch", {{"points", {{5, 5}}}, {"style", "Outer"}});
    EXPECT_EQ(hatch(result["handle"]).style, 1);
    result = run("hatch", {{"points", {{5, 5}}}, {"style", 1}});
    EXPECT_EQ(hatch(result["handle"]).style, 2);
}

TEST_F(HatchRun, GradientHatches) {
    const doc::Handle c = add(circle(0, 0, 1));
    const json result =
        run("gradient", {{"handles", {c.to_hex()}}, {"name", "invspherical"}, {"angle", 30}, {"color1", "red"}});
    const doc::Hatch& h = hatch(result["handle"]);
    EXPECT_EQ(h.pattern, "SOLID");
    EXPECT_TRUE(h.solid);
    ASSERT_TRUE(h.gradient);
    EXPECT_EQ(h.gradient->name, "INVSPHERICAL");
    EXPECT_DOUBLE_EQ(h.gradient->angle, kPi / 6);
    EXPECT_EQ(h.angle, h.gradient->angle);
    EXPECT_EQ(h.gradient->color1, doc::Color::parse("red").value());
    EXPECT_EQ(h.gradient->color2, doc::Color::index(7));
    EXPECT_TRUE(h.gradient->centered);
}

TEST_F(HatchRun, AssociativityAndOrigin) {
    add(polygon({{2, 1}, {8, 1}, {8, 4}, {2, 4}}));
    json result = run("hatch", {{"points", {{5, 2}}}, {"associative", false}, {"originMode", "bottomRight"}});
    const doc::Hatch& h = hatch(result["handle"]);
    EXPECT_FALSE(h.associative);
    for (const doc::HatchLoop& l : h.loops) EXPECT_THAT(l.sources, IsEmpty());
    EXPECT_EQ(h.origin, (doc::Vec2{8, 1}));
    result = run("hatch", {{"points", {{5, 2}}}, {"origin", {3, 3}}, {"scale", 2.5}, {"angle", 45}});
    const doc::Hatch& g = hatch(result["handle"]);
    EXPECT_EQ(g.origin, (doc::Vec2{3, 3}));
    EXPECT_EQ(g.scale, 2.5);
    EXPECT_DOUBLE_EQ(g.angle, kPi / 4);
}

TEST_F(HatchRun, AFailureAfterTheFirstHatchLeavesTheDrawingUnchanged) {
    add(circle(0, 0, 1));
    add(circle(5, 0, 1));
    // Room for one more handle only: the second hatch cannot be added.
    drawing().handle_seed = doc::Document::kExhaustedSeed - 1;
    const std::string message = refused("hatch", {{"points", {{0, 0}, {5, 0}}}, {"separate", true}});
    EXPECT_EQ(message, "the drawing has no free handles left");
    EXPECT_EQ(hatch_count(), 0u);
}

TEST(HatchRows, RegisteredWithTheirTexts) {
    const CommandSpec* hatch = find_command("hatch");
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->label, "Hatch...");
    EXPECT_THAT(hatch->menu_path, ElementsAre("Draw", "Hatch..."));
    EXPECT_THAT(hatch->aliases, ElementsAre("h", "bh", "-hatch"));
    EXPECT_TRUE(hatch->records_undo);
    EXPECT_FALSE(hatch->transparent);
    EXPECT_TRUE(hatch->params_doc.ends_with("\u2014 gaps up to HPGAPTOL close"));
    const CommandSpec* gradient = find_command("gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->label, "Gradient...");
    EXPECT_THAT(gradient->aliases, ElementsAre("gd"));
    EXPECT_THAT(gradient->menu_path, ElementsAre("Draw", "Gradient..."));
    EXPECT_EQ(resolve_command("bh"), "hatch");
    EXPECT_EQ(resolve_command("GD"), "gradient");

    Session none;
    auto refused = none.run_command_json("hatch", json::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "command `hatch` is not available right now: no drawing open");
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
