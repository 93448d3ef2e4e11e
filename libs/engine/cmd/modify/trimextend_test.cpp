#include "engine/cmd/modify/trimextend.hpp"

#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class TrimExtendTest : public ModifyTest {};

TEST_F(TrimExtendTest, PickTrimAnswersTheKeptObjectFirst) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto r = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}});
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)["handles"].size(), 2u);
    EXPECT_EQ((*r)["handles"][0], hex(target));
    ASSERT_FALSE(session.current_document()->undo.steps.empty());
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Trim");
}

TEST_F(TrimExtendTest, QuickModeErasesWhatHasNothingToCutAgainst) {
    const doc::Handle target = line(0, 0, 10, 0);
    auto standard = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}});
    ASSERT_FALSE(standard);
    EXPECT_EQ(standard.error().message(), "Object does not intersect a cutting edge.");
    EXPECT_TRUE(exists(target));
    auto quick = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}, {"mode", " Quick "}});
    ASSERT_TRUE(quick);
    EXPECT_EQ(*quick, (json{{"handles", json::array()}}));
    EXPECT_FALSE(exists(target));
}

TEST_F(TrimExtendTest, QuickModeNeverErasesALockedObject) {
    const doc::Handle target = line(0, 0, 10, 0);
    writable().entity_for_edit(target, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    auto r = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}, {"mode", "quick"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "The object is on a locked layer.");
    EXPECT_TRUE(exists(target));
}

TEST_F(TrimExtendTest, EdgeModeAndModeSpellings) {
    struct Case {
        json edge_mode;
        bool extended;  // the short edge cuts only when extended
    };
    const Case cases[] = {{"No-Extend", false}, {"no_extend", false}, {" EXTEND ", true}, {false, false},
                          {true, true},         {nullptr, false}};
    for (const Case& c : cases) {
        session.new_document(false);
        const doc::Handle target = line(0, 0, 10, 0);
        line(5, 2, 5, 4);
        auto r = run("trim", {{"handle", hex(target)}, {"pick", {8, 0}}, {"edgeMode", c.edge_mode}});
        EXPECT_EQ(r.has_value(), c.extended) << c.edge_mode.dump();
    }
    const json bad_edge_modes[] = {1, "sideways", json::array()};
    for (const json& bad : bad_edge_modes) {
        auto r = run("trim", {{"handle", "1"}, {"pick", {0, 0}}, {"edgeMode", bad}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "invalid parameters for `trim`: `edgeMode` must be \"extend\" or \"none\"");
    }
    const json bad_modes[] = {"quickly", true};
    for (const json& bad : bad_modes) {
        for (const char* name : {"trim", "extend"}) {
            auto r = run(name, {{"handle", "1"}, {"pick", {0, 0}}, {"mode", bad}});
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), std::string("invalid parameters for `") + name +
                                               "`: `mode` must be \"quick\" or \"standard\"");
        }
    }
}

TEST_F(TrimExtendTest, EdgeListsAreHonouredAndUnreadableEntriesRefused) {
    const doc::Handle target = line(0, 0, 10, 0);
    const doc::Handle a = line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto none = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}, {"edges", json::array()}});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "Object does not intersect a cutting edge.");
    const json bad_lists[] = {json{"zz"}, json{12}, json{hex(a), "not hex"}};
    for (const json& bad : bad_lists) {
        auto r = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}, {"edges", bad}, {"mode", "quick"}});
        ASSERT_FALSE(r) << bad.dump();
        EXPECT_TRUE(std::holds_alternative<CommandError::InvalidParams>(r.error().kind()));
        EXPECT_TRUE(exists(target));
    }
    auto only_a = run("trim", {{"handle", hex(target)}, {"pick", {5, 0}}, {"edges", {hex(a)}}});
    ASSERT_TRUE(only_a);
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{0, 0, 0}, {3, 0, 0}}));
}

TEST_F(TrimExtendTest, ParameterErrorsInOrder) {
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {{{"fence", {{0, 0}}}}, "`fence` needs two or more points [[x,y], ...]"},
        {{{"fence", "x"}}, "`fence` needs two or more points [[x,y], ...]"},
        {{{"crossing", {{0, 0}, {1, 1}, {2, 2}}}}, "`crossing` needs two corners [[x,y], [x,y]]"},
        {json::object(), "`handle` is required"},
        {nullptr, "`handle` is required"},
        {{{"handle", "2A"}}, "`pick` ([x, y]) is required"},
    };
    for (const Case& c : cases) {
        auto r = run("trim", c.params);
        ASSERT_FALSE(r) << c.params.dump();
        EXPECT_EQ(r.error().message(), "invalid parameters for `trim`: " + c.message) << c.params.dump();
    }
    json many = json::array();
    for (int i = 0; i < 10001; ++i) many.push_back({i, 0});
    EXPECT_EQ(run("trim", {{"fence", many}}).error().message(),
              "invalid parameters for `trim`: `fence` needs two or more points [[x,y], ...]");
}

TEST_F(TrimExtendTest, FenceTrimsEachCrossingInFenceOrder) {
    const doc::Handle target = line(0, 0, 10, 0);
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    auto r = run("trim", {{"fence", {{1, 1}, {1, -3}, {9, -3}, {9, 1}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"trimmed", 2}}));
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{3, 0, 0}, {7, 0, 0}}));
}

TEST_F(TrimExtendTest, FenceInALargeSpaceCutsAgainstNewPiecesToo) {
    for (int i = 0; i < 300; ++i) line(100 + i, 100, 100 + i, 101);  // far away, indexed space
    const doc::Handle target = line(0, 0, 10, 0);
    line(3, -1, 3, 1);
    line(7, -1, 7, 1);
    const doc::Handle upright = line(8, -2, 8, 2);
    // The target is split between the edges (a new piece from 7 to 10) and
    // that piece cut back to the upright; the upright's lower part is then
    // cut away where the new piece meets it.
    auto r = run("trim", {{"fence", {{5, 1}, {5, -1.5}, {9, -1.5}, {9, 1.5}, {7.5, 1.5}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{0, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(kind<doc::Line>(upright), (doc::Line{{8, 0, 0}, {8, 2, 0}}));
}

TEST_F(TrimExtendTest, FenceAndCrossingFailures) {
    line(0, 0, 10, 0);
    EXPECT_EQ(run("trim", {{"fence", {{20, 20}, {30, 30}}}}).error().message(), "No objects found.");
    EXPECT_EQ(run("trim", {{"crossing", {{20, 20}, {30, 30}}}}).error().message(), "No objects found.");
    // With both forms, the fence decides; a null fence hands over to the crossing.
    EXPECT_EQ(run("trim", {{"fence", {{20, 20}, {30, 30}}}, {"crossing", {{4, -1}, {6, 1}}}}).error().message(),
              "No objects found.");
    EXPECT_EQ(run("trim", {{"fence", nullptr}, {"crossing", {{4, -1}, {6, 1}}}}).error().message(),
              "Object does not intersect a cutting edge.");
}

TEST_F(TrimExtendTest, ExtendGrowsTheEndNearerThePick) {
    const doc::Handle target = line(0, 0, 5, 0);
    line(8, -1, 8, 1);
    line(-3, -1, -3, 1);
    auto r = run("extend", {{"handle", hex(target)}, {"pick", {4, 0}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, json(nullptr));
    EXPECT_EQ(kind<doc::Line>(target), (doc::Line{{0, 0, 0}, {8, 0, 0}}));
    EXPECT_EQ(run("extend", {{"handle", hex(target)}, {"pick", {7, 0}}}).error().message(),
              "Object does not intersect an edge.");
}

TEST_F(TrimExtendTest, CrossingPickChoosesTheEndNearTheFirstCorner) {
    const doc::Handle target = line(0, 0, 5, 0);
    line(8, -1, 8, 1);
    line(-3, -1, -3, 1);
    // The rectangle covers the whole line; the first corner is at the left.
    auto r = run("extend", {{"crossing", {{-1, -0.5}, {6, 0.5}}}, {"edges", {"101", "102"}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"extended", 1}}));
    EXPECT_NEAR(kind<doc::Line>(target).a.x, -3.0, 1e-12);
    EXPECT_EQ(kind<doc::Line>(target).b.x, 5.0);
}

TEST_F(TrimExtendTest, ExtendArcAndPolylineEnds) {
    const doc::Handle arc = add(doc::Arc{{0, 0, 0}, 5, 0.0, 1.0});
    line(-10, 4.9, 10, 4.9);  // meets the circle beyond the arc's end
    ASSERT_TRUE(run("extend", {{"handle", hex(arc)}, {"pick", {2.7, 4.2}}}));
    EXPECT_NEAR(kind<doc::Arc>(arc).end, std::asin(0.98), 1e-12);
    doc::LwPolyline pl;
    pl.vertices = {{{0, -5}}, {{0, 0}}};
    const doc::Handle poly = add(pl);
    ASSERT_TRUE(run("extend", {{"handle", hex(poly)}, {"pick", {0, -0.5}}}));
    EXPECT_EQ(kind<doc::LwPolyline>(poly).vertices[1].p, (doc::Vec2{0, 4.9}));
    EXPECT_EQ(run("extend", {{"handle", hex(add(doc::Circle{{0, 0, 0}, 1}))}, {"pick", {1, 0}}}).error().message(),
              "Cannot extend that object.");
    // An elliptical arc grows along its ellipse to the edge.
    const doc::Handle ell = add(doc::Ellipse{{0, 20, 0}, {10, 0, 0}, 0.5, 0.0, 1.0});
    line(-20, 20, 0, 20);  // meets the ellipse at parameter π
    ASSERT_TRUE(run("extend", {{"handle", hex(ell)}, {"pick", {5, 24}}}));
    EXPECT_NEAR(kind<doc::Ellipse>(ell).end, std::numbers::pi, 1e-9);
    const doc::Handle whole = add(doc::Ellipse{{0, 50, 0}, {10, 0, 0}, 0.5, 0.0, 2 * std::numbers::pi});
    EXPECT_EQ(run("extend", {{"handle", hex(whole)}, {"pick", {10, 50}}}).error().message(),
              "Cannot extend a closed ellipse.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
