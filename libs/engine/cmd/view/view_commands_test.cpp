#include "engine/cmd/view/view_commands.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"
#include "doc/text.hpp"

namespace plandrix::engine::cmd::view {
namespace {

using nlohmann::json;

// A fresh drawing on a 1200 × 800 canvas; the model view starts at centre
// (6, 4.5), height 10.
class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    DocumentEntry& entry() { return *session.current_document(); }
    View view() { return effective_view(entry()); }
    json ok(std::string_view name, const json& params) {
        auto r = session.run_command_json(name, params);
        EXPECT_TRUE(r) << name << ": " << r.error().message();
        return r ? *r : json();
    }
    std::string error(std::string_view name, const json& params) {
        auto r = session.run_command_json(name, params);
        return r ? "(succeeded)" : r.error().message();
    }
    Session session;
};

TEST_F(ViewCommandsTest, ZoomModesAndTheirErrors) {
    ok("zoom", {{"mode", "Window"}, {"p1", {0, 0}}, {"p2", {10, 5}}});
    EXPECT_NEAR(view().height, 10.0 / 1.5, 1e-12);
    EXPECT_EQ(view().centre, (doc::Vec2{5, 2.5}));

    ok("zoom", {{"mode", "w"}, {"p1", {3, 3}}, {"p2", {3, 3}}});
    EXPECT_DOUBLE_EQ(view().height, 1e-9);

    ok("zoom", {{"mode", "center"}, {"center", {0, 0}}, {"height", -5}});
    EXPECT_DOUBLE_EQ(view().height, 1e-9);
    ok("zoom", {{"mode", "c"}, {"center", {1, 2}}, {"height", 10}});
    ok("zoom", {{"mode", "realtime"}, {"factor", 2}});
    EXPECT_DOUBLE_EQ(view().height, 5.0);
    ok("zoom", {{"mode", "realtime"}, {"factor", 1e-20}});
    EXPECT_DOUBLE_EQ(view().height, 1e12);
    ok("zoom", {{"mode", "s"}, {"factor", 4}, {"xp", true}});
    EXPECT_DOUBLE_EQ(view().height, 2.5e11);

    const struct {
        json params;
        std::string message;
    } errors[] = {
        {{{"mode", "r"}}, "unknown mode"},
        {{{"mode", ""}}, "unknown mode"},
        {{{"mode", "realtime"}, {"factor", 0}}, "factor must be positive"},
        {{{"mode", "realtime"}}, "`factor` (number) is required"},
        {{{"mode", "center"}, {"center", {0, 0}}, {"factor", nullptr}}, "`factor` (number) is required"},
        {{{"mode", "window"}, {"p1", {0, 0}}}, "`p2` ([x, y]) is required"},
    };
    const View before = view();
    for (const auto& e : errors)
        EXPECT_EQ(error("zoom", e.params), "invalid parameters for `zoom`: " + e.message) << e.params.dump();
    EXPECT_EQ(view(), before);
}

TEST_F(ViewCommandsTest, ExtentsIsTheDefaultModeAndZoomWindowRowKeepsIt) {
    doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {100, 0, 0}}).value();
    for (const json& params : {json::object(), json(nullptr), json{{"mode", 3}}}) {
        entry().views.model = View{};
        ok("zoom", params);
        EXPECT_NEAR(view().centre.x, 50.0, 1e-9) << params.dump();
    }
    entry().views.model = View{};
    ok("zoom.window", {{"p1", {0, 0}}, {"p2", {10, 5}}});
    EXPECT_NEAR(view().centre.x, 50.0, 1e-9);
    ok("zoom.window", {{"mode", "window"}, {"p1", {0, 0}}, {"p2", {10, 5}}});
    EXPECT_EQ(view().centre, (doc::Vec2{5, 2.5}));
}

TEST_F(ViewCommandsTest, ObjectZoomTakesHandlesElseTheSelection) {
    const doc::Handle a =
        doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {0, 100, 0}}).value();
    const doc::Handle b =
        doc::make_mut(entry().model).add_entity(doc::Space::model(), {}, doc::Line{{50, 0, 0}, {50, 10, 0}}).value();
    EXPECT_TRUE(ok("zoom", {{"mode", "object"}, {"handles", {"FFFF"}}}).is_null());  // unknown: no change
    EXPECT_EQ(view(), View{});
    session.set_selection({b});
    ok("zoom.object", {{"handle", fmt::format("{:X}", a.value)}});  // only `handles` is passed on
    EXPECT_EQ(view().centre, (doc::Vec2{50, 5}));
    ok("zoom", {{"mode", "o"}, {"handles", {fmt::format("{:X}", a.value)}}});
    EXPECT_EQ(view().centre, (doc::Vec2{0, 50}));
}

TEST_F(ViewCommandsTest, AllFitsTheLimitsWithAMargin) {
    ok("zoom.all", json::object());
    EXPECT_NEAR(view().centre.x, 6.0, 1e-12);
    EXPECT_NEAR(view().centre.y, 4.5, 1e-12);
    EXPECT_NEAR(view().height, 9.48, 1e-12);
}

TEST_F(ViewCommandsTest, PreviousWalksBackInAndOutAndPans) {
    EXPECT_EQ(ok("zoom.previous", json::object()), (json{{"message", "No previous view saved."}}));
    ok("zoom.in", json::object());
    EXPECT_DOUBLE_EQ(view().height, 5.0);
    ok("zoom.out", json::object());
    EXPECT_DOUBLE_EQ(view().height, 10.0);
    ok("pan", {{"delta", {0, 0}}});  // no move, no history entry
    ok("pan", {{"delta", {10, 0}}});
    EXPECT_EQ(view().centre, (doc::Vec2{-4, 4.5}));
    EXPECT_EQ(entry().views.history.size(), 3u);
    EXPECT_TRUE(ok("zoom.previous", json::object()).is_null());
    EXPECT_EQ(view().centre, (doc::Vec2{6, 4.5}));
    ok("zoom.previous", json::object());
    EXPECT_DOUBLE_EQ(view().height, 5.0);
    ok("zoom.previous", json::object());
    EXPECT_DOUBLE_EQ(view().height, 10.0);
    EXPECT_TRUE(entry().views.history.empty());

    for (int i = 0; i < 60; ++i) ok("pan", {{"delta", {1, 0}}});
    EXPECT_EQ(entry().views.history.size(), kViewHistory);
}

TEST_F(ViewCommandsTest, PanForms) {
    ok("pan", {{"from", {0, 0}}, {"to", {5, 5}}});
    EXPECT_EQ(view().centre, (doc::Vec2{1, -0.5}));
    ok("pan", {{"center", "3,4"}});
    EXPECT_EQ(view().centre, (doc::Vec2{3, 4}));
    ok("pan", {{"center", "abc"}, {"delta", {1, 1}}});
    EXPECT_EQ(view().centre, (doc::Vec2{2, 3}));
    EXPECT_EQ(error("pan", {{"from", {0, 0}}}), "invalid parameters for `pan`: `to` ([x, y]) is required");
    EXPECT_EQ(error("pan", json::object()), "invalid parameters for `pan`: `from` ([x, y]) is required");

    entry().views.model = View{};
    ok("pan.left", json::object());
    EXPECT_NEAR(view().centre.x, 6 - 3.75, 1e-12);
    entry().views.model = View{{6, 4.5}, 10, std::numbers::pi / 2};
    ok("pan.left", json::object());
    EXPECT_NEAR(view().centre.x, 6.0, 1e-12);
    EXPECT_NEAR(view().centre.y, 4.5 + 3.75, 1e-12);
    ok("pan.up", json::object());
    EXPECT_NEAR(view().centre.x, 6.0 + 2.5, 1e-12);
}

TEST_F(ViewCommandsTest, TypedPan) {
    ASSERT_TRUE(session.start_command("pan"));
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 1}}));
    ASSERT_TRUE(session.handle_input(Input::Enter{}));
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{6, 4.5}));

    ASSERT_TRUE(session.start_command("p"));
    ASSERT_TRUE(session.handle_input(Input::Point{{0, 0}}));
    EXPECT_EQ(session.prompt()->message, "Specify second point");
    ASSERT_TRUE(session.handle_input(Input::Point{{2, 1}}));
    EXPECT_FALSE(session.active);
    EXPECT_EQ(view().centre, (doc::Vec2{4, 3.5}));
}

TEST_F(ViewCommandsTest, SetAndGetView) {
    EXPECT_EQ(ok("view.get", json::object()),
              (json{{"center", {6.0, 4.5}}, {"height", 10.0}, {"twist", 0.0}, {"viewport", {1200.0, 800.0}}}));
    ok("view.set", {{"center", {1, 2}}, {"height", 10}, {"twist", 450}});
    const json got = ok("view.get", json::object());
    EXPECT_NEAR(got["twist"].get<double>(), 90.0, 1e-9);
    EXPECT_EQ(got["center"], (json{1.0, 2.0}));
    ok("view.set", got);  // what view.get answers goes back unchanged
    EXPECT_NEAR(view().twist, std::numbers::pi / 2, 1e-12);

    const struct {
        json params;
        std::string message;
    } errors[] = {
        {{{"center", {0, 0}}, {"height", 0}}, "invalid parameters for `view.set`: height must be positive"},
        {{{"center", {0, 0}}, {"height", 10}, {"twist", "45"}},
         "invalid parameters for `view.set`: twist must be a number of degrees"},
        {{{"center", {0, 0}}, {"height", 10}, {"twist", nullptr}},
         "invalid parameters for `view.set`: twist must be a number of degrees"},
        {{{"center", {0, 0}}}, "invalid parameters for `view.set`: `height` (number) is required"},
        {{{"center", {0, 0}}, {"height", 1e-13}},
         "invalid parameters for `view.set`: the view is too large to show. Nothing was changed"},
    };
    for (const auto& e : errors) EXPECT_EQ(error("view.set", e.params), e.message) << e.params.dump();

    ok("layout.set", {{"name", "layout1"}});
    EXPECT_EQ(error("view.set", {{"center", {0, 0}}, {"height", 10}, {"twist", 30}}),
              "This command is not available in Paper space.");
    ok("view.set", {{"center", {7, 7}}, {"height", 3}, {"twist", 0}});
    EXPECT_EQ(view(), (View{{7, 7}, 3, 0}));
}

TEST_F(ViewCommandsTest, LayoutSwitchGivesAFirstViewOfTheSheetOnce) {
    doc::Document& d = doc::make_mut(entry().model);
    d.layouts.front().page.width_mm = 210;
    d.layouts.front().page.height_mm = 297;
    d.layouts.front().page.landscape = false;
    const std::string stored = d.layouts.front().name;
    entry().selection = {doc::Handle{0x20}};
    const auto revision = entry().revision;
    ok("layout.set", {{"name", doc::text::ascii_upper(stored)}});
    EXPECT_EQ(entry().current_space, doc::Space::paper(stored));
    EXPECT_TRUE(entry().selection.empty());
    EXPECT_EQ(entry().revision, revision + 1);
    EXPECT_NEAR(view().centre.x, 4.13386, 1e-5);
    EXPECT_NEAR(view().centre.y, 5.84646, 1e-5);
    EXPECT_NEAR(view().height, 13.44685, 1e-5);

    ok("zoom.in", json::object());
    ok("layout.set", {{"name", "MODEL"}});
    EXPECT_TRUE(entry().current_space.is_model());
    ok("layout.set", {{"name", stored}});
    EXPECT_NEAR(view().height, 13.44685 / 2, 1e-5);  // the view the user left

    doc::make_mut(entry().model).header.set("MEASUREMENT", doc::HeaderValue::Int{1});
    entry().views.layouts.clear();
    ok("layout.set", {{"name", stored}});
    EXPECT_NEAR(view().centre.x, 105, 1e-9);
    EXPECT_NEAR(view().height, 341.55, 1e-9);

    ok("layout.set", json::object());
    EXPECT_TRUE(entry().current_space.is_model());
    EXPECT_EQ(error("layout.set", {{"name", "Nope"}}), "invalid parameters for `layout.set`: no layout `Nope`");
}

TEST_F(ViewCommandsTest, RegenerationRaisesTheRevisionByOne) {
    for (const char* name : {"regen", "regenall", "redraw"}) {
        const auto revision = entry().revision;
        ok(name, json::object());
        EXPECT_EQ(entry().revision, revision + 1) << name;
    }
    EXPECT_EQ(ok("regen", json::object()), (json{{"message", "Regenerating model."}}));
    EXPECT_EQ(ok("regenall", json::object()), (json{{"message", "Regenerating all viewports."}}));
}

TEST(ViewRows, NamesAliasesAndFlags) {
    EXPECT_NE(find_command("ZOOM.EXTENTS"), nullptr);
    EXPECT_EQ(resolve_command("z"), "zoom");
    EXPECT_EQ(resolve_command("rea"), "regenall");
    EXPECT_EQ(resolve_command("re"), "regen");
    for (const char* name : {"zoom", "zoom.window", "zoom.in", "pan", "pan.left", "redraw"})
        EXPECT_TRUE(find_command(name)->transparent) << name;
    for (const char* name : {"regen", "regenall", "dview", "view.set", "view.get", "layout.set"})
        EXPECT_FALSE(find_command(name)->transparent) << name;
    EXPECT_EQ(resolve_command("dv"), "dview");
    const std::vector<std::string> order{"zoom",     "zoom.realtime", "zoom.dynamic", "zoom.previous", "zoom.window",
                                         "zoom.in",  "zoom.out",      "zoom.all",     "zoom.extents",  "zoom.object",
                                         "pan",      "pan.left",      "pan.right",    "pan.up",        "pan.down",
                                         "regen",    "regenall",      "redraw",       "dview",         "view.set",
                                         "view.get", "layout.set"};
    const CommandList rows = commands();
    ASSERT_GE(rows.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(rows[i].name, order[i]) << i;
    for (const char* name : {"zoom", "zoom.realtime", "zoom.dynamic", "zoom.window", "zoom.object", "pan", "dview"})
        EXPECT_TRUE(find_command(name)->factory) << name;
    for (const char* name : {"zoom.previous", "zoom.in", "zoom.all", "pan.left", "view.set"})
        EXPECT_FALSE(find_command(name)->factory) << name;
    for (const CommandSpec& row : commands()) {
        if (row.name.find("vports") == std::string::npos && row.name != "view") {
            EXPECT_FALSE(row.records_undo) << row.name;
        }
        EXPECT_FALSE(row.accelerator) << row.name;
    }
    Session none;
    EXPECT_EQ(none.run_command_json("zoom", json::object()).error().message(),
              "command `zoom` is not available right now: no drawing open");
}

}  // namespace
}  // namespace plandrix::engine::cmd::view
