#include "engine/cmd/view/view_named.hpp"

#include <algorithm>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view::named_views {
namespace {

using nlohmann::json;

class NamedViewsTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    DocumentEntry& entry() { return *session.current_document(); }
    const doc::Document& model() { return *entry().model; }
    json ok(const json& params) {
        auto r = session.run_command_json("view", params);
        EXPECT_TRUE(r) << params.dump() << ": " << r.error().message();
        return r ? *r : json();
    }
    std::string error(const json& params) {
        auto r = session.run_command_json("view", params);
        return r ? "(succeeded)" : r.error().message();
    }
    std::vector<std::string> view_names() {
        std::vector<std::string> out;
        for (const auto& v : model().views) out.push_back(v.name);
        return out;
    }
    std::vector<std::string> state_names() {
        std::vector<std::string> out;
        for (const auto& s : model().layer_states) out.push_back(s.name);
        return out;
    }
    void line(std::string_view text) {
        auto r = session.submit_line(text);
        ASSERT_TRUE(r) << text << ": " << r.error().message();
    }
    const std::string& last_line() { return session.history_lines.back(); }
    // A floating viewport 100 by 50 on Layout1's paper showing a model view
    // 10 high, made active.
    void enter_viewport() {
        doc::Viewport vp;
        vp.center = {50, 25, 0};
        vp.width = 100;
        vp.height = 50;
        vp.view_center = {0, 0};
        vp.view_height = 10;
        vp.id = 2;
        ASSERT_TRUE(session.run_command_json("layout.set", json{{"name", "Layout1"}}));
        auto h = doc::make_mut(entry().model).add_entity(doc::Space::paper("Layout1"), {}, vp);
        ASSERT_TRUE(h);
        entry().views.active_viewport = *h;
    }

    Session session;
};

TEST(NamedViewNames, Rule) {
    EXPECT_TRUE(is_valid_view_name(std::string(255, 'v')));
    EXPECT_FALSE(is_valid_view_name(std::string(256, 'v')));
    EXPECT_TRUE(is_valid_view_name("Plan 2-north"));
    for (const char* bad : {"", "*x", "a,b", "a:b", "a=b", "a`b"}) EXPECT_FALSE(is_valid_view_name(bad)) << bad;
}

TEST(NamedViewRow, CatalogEntry) {
    const CommandSpec* row = find_command("view");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "Named Views...");
    EXPECT_EQ(row->menu_path, (std::vector<std::string>{"View", "Named Views..."}));
    EXPECT_EQ(resolve_command("v"), "view");
    EXPECT_TRUE(row->factory);
    EXPECT_TRUE(row->records_undo);
    EXPECT_FALSE(row->transparent);
    // Right after layout.set in the view family.
    const auto& all = command_registry();
    const auto at = std::find_if(all.begin(), all.end(), [](const CommandSpec& s) { return s.name == "layout.set"; });
    ASSERT_NE(at, all.end());
    ASSERT_NE(at + 1, all.end());
    EXPECT_EQ((at + 1)->name, "view");
}

TEST_F(NamedViewsTest, RefusedParametersAndFailuresChangeNothing) {
    ok({{"option", "save"}, {"name", "Plan"}});
    const doc::Shared<doc::Document> before = entry().model;
    const std::size_t undo_steps = entry().undo.steps.size();
    const std::string options = "invalid parameters for `view`: option must be save, window, restore, delete, list "
                                "or settings";
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {{{"option", "bogus"}}, options},
        {{{"option", ""}}, options},
        {{{"option", "list all"}}, options},
        {{{"option", "O"}}, "Orthographic views are not available yet: Plandrix views are 2D."},
        {{{"option", "delete"}}, "invalid parameters for `view`: `names` is required"},
        {{{"option", "save"}, {"name", 5}}, "invalid parameters for `view`: `name` is required"},
        {{{"option", "restore"}}, "invalid parameters for `view`: `name` is required"},
        {{{"option", "window"}, {"name", "W"}, {"p1", {0, 0}}},
         "invalid parameters for `view`: `p1` and `p2` (the window) are required"},
        {{{"option", "save"}, {"name", " *x "}}, "\"*x\" is not a valid view name."},
        {{{"option", "w"}, {"name", "W"}, {"p1", {1, 1}}, {"p2", {1, 1}}}, "The window has no area."},
        {{{"option", "w"}, {"name", "W"}, {"p1", {1, 1}}, {"p2", {5, 1}}}, "The window has no area."},
        {{{"option", "d"}, {"names", "Q*, R"}}, "No matching views found."},
        {{{"option", "r"}, {"name", " nope "}}, "Could not find view \"nope\"."},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.params), c.message) << c.params.dump();
    EXPECT_EQ(entry().model, before);
    EXPECT_EQ(entry().undo.steps.size(), undo_steps);
}

TEST_F(NamedViewsTest, SaveListAndReplace) {
    EXPECT_EQ(ok(json::object()), (json{{"views", json::array()}, {"message", "Saved views:\n  (none)"}}));

    // A 1200 by 800 canvas showing a view 10 high: 15 wide.
    const json saved = ok({{"option", " SAVE "}, {"name", "  Plan "}, {"layerSnapshot", false}});
    EXPECT_EQ(saved, (json{{"name", "Plan"},
                           {"center", {6.0, 4.5}},
                           {"height", 10.0},
                           {"width", 15.0},
                           {"message", "View \"Plan\" saved."}}));
    ok({{"option", "w"}, {"name", "Door"}, {"p1", "4,3"}, {"p2", {0, 1}}});
    const doc::NamedView& door = model().views.back();
    EXPECT_EQ(door.center, (doc::Vec2{2, 2}));
    EXPECT_EQ(door.width, 4.0);
    EXPECT_EQ(door.height, 2.0);
    EXPECT_EQ(door.layer_state, std::optional<std::string>("*VIEW Door"));
    ASSERT_TRUE(session.run_command_json("layout.set", json{{"name", "Layout1"}}));
    ok({{"option", "save"}, {"name", "Sheet"}, {"layerSnapshot", false}});

    const json listed = ok({{"option", "?"}, {"names", "p*, sheet"}});
    EXPECT_EQ(listed["message"], "Saved views:\n"
                                 "  Plan                            Model\n"
                                 "  Sheet                           Layout1");
    EXPECT_EQ(listed["views"][1], (json{{"name", "Sheet"},
                                        {"space", "Layout1"},
                                        {"center", listed["views"][1]["center"]},
                                        {"height", listed["views"][1]["height"]},
                                        {"width", listed["views"][1]["width"]},
                                        {"layerSnapshot", false}}));
    EXPECT_EQ(ok({{"names", json::array({"D*", 7})}})["views"].size(), 1u);

    // Replacing in other letter case: one view, spelled as saved now, last,
    // and the old snapshot gone with it.
    EXPECT_EQ(ok({{"option", "save"}, {"name", "DOOR"}, {"layerSnapshot", false}})["message"],
              "View \"DOOR\" replaced.");
    EXPECT_EQ(view_names(), (std::vector<std::string>{"Plan", "Sheet", "DOOR"}));
    EXPECT_TRUE(state_names().empty());
    // A new snapshot of the same name survives the replacement.
    ok({{"option", "save"}, {"name", "door"}, {"layerSnapshot", true}});
    EXPECT_EQ(state_names(), std::vector<std::string>{"*VIEW door"});
}

TEST_F(NamedViewsTest, WindowsAndViewportsSetWidthAndHeight) {
    // A finite window whose width overflows is kept as the largest width.
    const double big = std::numeric_limits<double>::max();
    const json wide = ok({{"option", "window"}, {"name", "Wide"}, {"p1", {-big, 0}}, {"p2", {big, 1}}});
    EXPECT_EQ(wide["width"], big);
    EXPECT_EQ(wide["center"], json({0.0, 0.5}));

    // A twisted model view: the window's box along the twisted axes.
    entry().views.model.twist = std::numbers::pi / 2;
    const json turned = ok({{"option", "window"}, {"name", "Turned"}, {"p1", {0, 0}}, {"p2", {4, 2}}});
    EXPECT_NEAR(turned["width"].get<double>(), 2.0, 1e-12);
    EXPECT_NEAR(turned["height"].get<double>(), 4.0, 1e-12);
    EXPECT_EQ(error({{"option", "window"}, {"name", "Huge"}, {"p1", {-big, 0}}, {"p2", {big, 1}}}),
              "The window is too large for a twisted view.");
    entry().views.model.twist = 0;

    // Through a viewport 100 by 50 on paper: twice as wide as high, a model
    // view, not a paper one.
    enter_viewport();
    const json through = ok({{"option", "save"}, {"name", "Through"}});
    EXPECT_EQ(through["height"], 10.0);
    EXPECT_EQ(through["width"], 20.0);
    EXPECT_FALSE(model().views.back().layout);
}

TEST_F(NamedViewsTest, RestoreFitsTheCanvasAndSwitchesSpaces) {
    ok({{"option", "save"}, {"name", "Plan"}});  // 10 high, 15 wide
    const auto restored_height = [&](double width, double height) {
        session.viewport_width = width;
        session.viewport_height = height;
        entry().views.model = View{{0, 0}, 1, 0};
        EXPECT_EQ(ok({{"option", "restore"}, {"name", "PLAN"}}),
                  (json{{"name", "Plan"}, {"message", "View \"Plan\" restored."}}));
        return effective_view(entry()).height;
    };
    EXPECT_EQ(restored_height(1200, 800), 10.0);
    EXPECT_EQ(restored_height(1600, 800), 10.0);
    EXPECT_EQ(restored_height(800, 800), 15.0);
    EXPECT_EQ(effective_view(entry()).centre, (doc::Vec2{6, 4.5}));

    // A paper view restored from model space switches to its layout.
    ASSERT_TRUE(session.run_command_json("layout.set", json{{"name", "Layout1"}}));
    ok({{"option", "save"}, {"name", "Sheet"}});
    ASSERT_TRUE(session.run_command_json("layout.set", json{{"name", "Model"}}));
    ok({{"option", "restore"}, {"name", "sheet"}});
    EXPECT_EQ(entry().current_space, doc::Space::paper("Layout1"));
    EXPECT_FALSE(entry().views.active_viewport);

    // A model view restored while a viewport is active stays in the layout
    // and shows the view through the viewport.
    enter_viewport();
    ok({{"option", "restore"}, {"name", "Plan"}});
    EXPECT_EQ(entry().current_space, doc::Space::paper("Layout1"));
    ASSERT_NE(active_viewport(entry()), nullptr);
    EXPECT_EQ(active_viewport(entry())->view_center, (doc::Vec2{6, 4.5}));

    // A paper view whose layout has gone.
    doc::make_mut(entry().model).views.push_back(doc::NamedView{"Lost", std::nullopt, "Gone", {0, 0}, 1, 1, 0});
    EXPECT_EQ(error({{"option", "restore"}, {"name", "lost"}}),
              "View \"Lost\" belongs to layout \"Gone\", which does not exist.");
    doc::make_mut(entry().model).views.push_back(doc::NamedView{"Flat", std::nullopt, std::nullopt, {0, 0}, 0, 1, 0});
    EXPECT_EQ(error({{"option", "restore"}, {"name", "flat"}}), "View \"Flat\" has no area.");
}

TEST_F(NamedViewsTest, LayerSnapshotsFollowTheirViews) {
    ASSERT_TRUE(doc::make_mut(entry().model).ensure_layer("Walls"));
    ok({{"option", "save"}, {"name", "Plan"}});  // the setting is on
    ok({{"option", "save"}, {"name", "Bare"}, {"layerSnapshot", false}});
    EXPECT_EQ(state_names(), std::vector<std::string>{"*VIEW Plan"});

    // Restoring puts the layers back, spelling included.
    // A layer made after the save keeps its settings.
    doc::Document& d = doc::make_mut(entry().model);
    const std::size_t walls = d.layers.size() - 1;
    d.layers[walls].name = "WALLS";
    d.layers[walls].color = doc::Color::index(1);
    ASSERT_TRUE(d.ensure_layer("Later"));
    d.layers.back().color = doc::Color::index(3);
    const doc::Layer later = d.layers.back();
    ok({{"option", "restore"}, {"name", "plan"}});
    EXPECT_EQ(model().layers[walls], model().layer_states.front().layers.back());
    EXPECT_EQ(model().layers[walls].name, "Walls");
    EXPECT_EQ(model().layers.back(), later);

    // A snapshot removed behind the view's back is reported, the view still
    // restored.
    doc::make_mut(entry().model).layer_states.clear();
    EXPECT_EQ(ok({{"option", "restore"}, {"name", "plan"}})["message"],
              "View \"Plan\" restored. Its layer snapshot \"*VIEW Plan\" is missing.");

    ok({{"option", "save"}, {"name", "Plan"}});
    EXPECT_EQ(ok({{"option", "settings"}, {"layerSnapshot", false}}), (json{{"layerSnapshot", false}}));
    EXPECT_EQ(ok({{"option", "e"}, {"layerSnapshot", "yes"}}), (json{{"layerSnapshot", false}}));
    ok({{"option", "save"}, {"name", "Other"}});
    EXPECT_FALSE(model().views.back().layer_state);

    EXPECT_EQ(ok({{"option", "delete"}, {"names", "*"}}),
              (json{{"deleted", {"Bare", "Plan", "Other"}}, {"message", "3 view(s) deleted."}}));
    EXPECT_TRUE(model().views.empty());
    EXPECT_TRUE(state_names().empty());
}

TEST_F(NamedViewsTest, UndoOfSaveAndDeleteRestoresTheTablesExactly) {
    ok({{"option", "save"}, {"name", "A"}});
    ok({{"option", "save"}, {"name", "B"}, {"layerSnapshot", false}});
    const std::vector<doc::NamedView> views = model().views;
    const std::vector<doc::LayerState> states = model().layer_states;

    ok({{"option", "save"}, {"name", "a"}, {"layerSnapshot", false}});
    EXPECT_EQ(view_names(), (std::vector<std::string>{"B", "a"}));
    auto label = session.undo();
    ASSERT_TRUE(label);
    EXPECT_EQ(*label, std::optional<std::string>("Named Views..."));
    EXPECT_EQ(model().views, views);
    EXPECT_EQ(model().layer_states, states);

    ok({{"option", "delete"}, {"name", "a,b"}});
    EXPECT_TRUE(model().views.empty());
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(model().views, views);
    EXPECT_EQ(model().layer_states, states);

    // Listing and settings record nothing.
    const std::size_t steps = entry().undo.steps.size();
    ok({{"option", "list"}});
    ok({{"option", "settings"}});
    EXPECT_EQ(entry().undo.steps.size(), steps);
}

TEST_F(NamedViewsTest, TypedViewCommand) {
    line("-view");
    line("list");
    EXPECT_EQ(last_line(), "Invalid option keyword.");
    line("?");
    line("");
    EXPECT_EQ(last_line(), "  (none)");
    EXPECT_FALSE(session.active);

    // Window: the same point twice is refused and asked again.
    line("view");
    line("w");
    line("a:b");
    EXPECT_EQ(last_line(), "\"a:b\" is not a valid view name.");
    line("Door");
    line("abc");
    EXPECT_EQ(last_line(), "Requires a point.");
    line("1,1");
    line("1,1");
    EXPECT_EQ(last_line(), "The window has no area.");
    EXPECT_EQ(session.prompt()->message, "Specify opposite corner");
    EXPECT_TRUE(session.prompt()->rectangle);
    EXPECT_EQ(session.prompt()->base, (doc::Vec2{1, 1}));
    line("3,2");
    EXPECT_EQ(last_line(), "View \"Door\" saved.");
    EXPECT_EQ(model().views.back().center, (doc::Vec2{2, 1.5}));
    ASSERT_FALSE(entry().undo.steps.empty());
    EXPECT_EQ(entry().undo.steps.back().label, "Named Views...");
    EXPECT_TRUE(entry().undo.steps.back().model->views.empty());

    // Settings: "layer s", then "n", turns the snapshot off.
    line("v");
    line("e");
    line("layer s");
    EXPECT_EQ(session.prompt()->default_value, std::optional<std::string>("Yes"));
    line("maybe");
    EXPECT_EQ(last_line(), "Requires Yes or No.");
    line("n");
    EXPECT_FALSE(session.settings.view_layer_snapshot);
    line("view");
    line("s");
    line("Plan View");
    EXPECT_EQ(last_line(), "View \"Plan View\" saved.");
    EXPECT_FALSE(model().views.back().layer_state);

    line("view");
    line("D");
    line("nothing*");
    EXPECT_EQ(last_line(), "No matching views found.");
    EXPECT_EQ(session.prompt()->message, "Enter view name(s) to delete");
    line("door");
    EXPECT_EQ(last_line(), "1 view(s) deleted.");

    line("view");
    line("r");
    line("plan view");
    EXPECT_EQ(last_line(), "View \"Plan View\" restored.");

    line("view");
    line("o");
    EXPECT_EQ(last_line(), "Orthographic views are not available yet: Plandrix views are 2D.");
    EXPECT_FALSE(session.active);
}

TEST_F(NamedViewsTest, OppositeCornerPreviewIsTheRubberBox) {
    ViewCommand command;
    EXPECT_TRUE(command.preview(session, {5, 5}).empty());
    command.state = ViewCommand::State::OppositeCorner;
    command.first_corner = {1, 2};
    const auto shapes = command.preview(session, {4, 6});
    ASSERT_EQ(shapes.size(), 1u);
    const auto* box = doc::get_if<doc::LwPolyline>(&shapes.front());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->closed);
    std::vector<doc::Vec2> corners;
    for (const auto& v : box->vertices) corners.push_back(v.p);
    EXPECT_EQ(corners, (std::vector<doc::Vec2>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
}

}  // namespace
}  // namespace plandrix::engine::cmd::view::named_views
