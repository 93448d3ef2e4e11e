#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {
namespace {

using nlohmann::json;

class LayerMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        doc::Document& d = doc::make_mut(session.current_document()->model);
        for (const char* name : {"Walls", "Old", "New", "X|Y"}) {
            doc::Layer layer;
            layer.name = name;
            layer.frozen = std::string(name) == "New";
            d.layers.push_back(layer);
        }
        for (const char* layer : {"Walls", "walls", "Old", "0"}) {
            doc::Common common;
            common.layer = layer;
            (void)d.add_entity(doc::Space::model(), common, doc::Line{});
        }
        doc::Viewport vp;
        vp.frozen_layers = {"WALLS", "Other"};
        vp.layer_colors = {{"walls", doc::Color::index(1)}};
        (void)d.add_entity(doc::Space::paper("Layout1"), {}, vp);
    }
    std::string refusal(std::string_view name, json params) {
        auto r = session.run_command_json(name, params);
        return r ? "" : r.error().message();
    }
    std::vector<std::string> layer_names() {
        std::vector<std::string> out;
        for (const auto& l : session.current_document()->model->layers) out.push_back(l.name);
        return out;
    }
    Session session;
};

TEST_F(LayerMergeTest, DeleteTakesTheLayerAndEverythingOnIt) {
    const auto r = session.run_command_json("laydel", {{"names", {"Walls", "walls "}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"deleted", {"Walls"}}, {"erased", 2}, {"message", "Deleted layer \"Walls\" and 2 objects."}}));
    EXPECT_EQ(session.current_document()->model->model.len(), 2u);
    EXPECT_EQ(session.current_document()->model->layer("Walls"), nullptr);
    const doc::Store* paper = session.current_document()->model->store(doc::Space::paper("Layout1"));
    const auto& vp = doc::get<doc::Viewport>(paper->iter().begin()->kind);
    EXPECT_EQ(vp.frozen_layers, std::vector<std::string>{"Other"});
    EXPECT_TRUE(vp.layer_colors.empty());
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Layer Delete");
}

TEST_F(LayerMergeTest, DeleteRefusals) {
    const auto layers = layer_names();
    EXPECT_EQ(refusal("laydel", {{"names", {"0"}}}),
              "invalid parameters for `laydel`: Cannot delete layer \"0\" (layer 0 and Defpoints always stay).");
    EXPECT_EQ(refusal("laydel", {{"name", "defpoints"}}),
              "invalid parameters for `laydel`: Cannot delete layer \"Defpoints\" (layer 0 and Defpoints always stay).");
    EXPECT_EQ(refusal("laydel", {{"names", {"X|Y"}}}),
              "invalid parameters for `laydel`: Cannot delete xref-dependent layer \"X|Y\".");
    EXPECT_EQ(refusal("laydel", {{"names", {1, 2}}}), "invalid parameters for `laydel`: `names` is required");
    EXPECT_EQ(refusal("laydel", {{"names", {"Nope"}}}), "invalid parameters for `laydel`: no layer `Nope`");
    doc::make_mut(session.current_document()->model).header.set("CLAYER", doc::HeaderValue::Text{"Old"});
    EXPECT_EQ(refusal("laydel", {{"names", {"Walls"}}, {"name", "old"}}),
              "invalid parameters for `laydel`: Cannot delete the current layer \"Old\".");
    EXPECT_EQ(layer_names(), layers);
    EXPECT_EQ(session.current_document()->model->model.len(), 4u);
}

TEST_F(LayerMergeTest, MergeMovesObjectsAndTheCurrentLayer) {
    doc::make_mut(session.current_document()->model).header.set("CLAYER", doc::HeaderValue::Text{"Old"});
    const auto r = session.run_command_json("laymrg", {{"from", "Old"}, {"to", "new"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->at("into"), "New");
    EXPECT_EQ(r->at("moved"), 1);
    EXPECT_EQ(r->at("message"), "Merged layer \"Old\" into \"New\": 1 object moved.\nLayer \"New\" is now current.");
    const doc::Document& d = *session.current_document()->model;
    EXPECT_EQ(d.header.get_str("CLAYER", ""), "New");
    EXPECT_FALSE(d.layer("New")->frozen);
    EXPECT_EQ(d.layer("Old"), nullptr);

    EXPECT_EQ(refusal("laymrg", {{"from", "Walls"}}), "invalid parameters for `laymrg`: `to` is required");
    EXPECT_EQ(refusal("laymrg", {{"from", {"Walls", "NEW"}}, {"to", "New"}}),
              "invalid parameters for `laymrg`: cannot merge layer \"New\" into itself");
    EXPECT_EQ(refusal("laymrg", {{"from", "Nope"}, {"to", "X|Y"}}),
              "invalid parameters for `laymrg`: cannot merge into xref-dependent layer \"X|Y\"");
}


// The command-line forms: the picked objects' layers, then the warning, the
// confirmation and the JSON run's message.
class LayerMergePromptTest : public LayerMergeTest {
protected:
    doc::Handle on_layer(std::string_view layer) {
        for (const doc::Entity& e : session.current_document()->model->model.iter()) {
            if (e.common.layer == layer) return e.handle;
        }
        return {};
    }
    void in(Input input) { ASSERT_TRUE(session.handle_input(std::move(input))); }
    void pick(std::vector<doc::Handle> handles) { in(Input::Handles{std::move(handles)}); }
    std::vector<std::string> history_since(std::size_t n) {
        return {session.history_lines.begin() + static_cast<std::ptrdiff_t>(n), session.history_lines.end()};
    }
    bool said(std::size_t since, std::string_view line) {
        const auto lines = history_since(since);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(LayerMergePromptTest, DeleteByPickingConfirmed) {
    ASSERT_TRUE(session.start_command("laydel"));
    EXPECT_EQ(session.active->command->name(), "LAYDEL");
    EXPECT_EQ(session.prompt()->message, "Select object on layer to delete");
    const std::size_t start = session.history_lines.size();
    pick({on_layer("Walls"), on_layer("walls")});
    pick({on_layer("0")});
    EXPECT_TRUE(said(start, "Selected layers: Walls."));
    EXPECT_TRUE(said(start, "Cannot delete layer \"0\" (layer 0 and Defpoints always stay)."));
    in(Input::Enter{});
    EXPECT_TRUE(said(start, "******** WARNING ********"));
    EXPECT_TRUE(said(start, "You are about to delete layer Walls and every object on it from this drawing."));
    EXPECT_EQ(session.prompt()->default_value, std::optional<std::string>("No"));
    in(Input::Keyword{"Yes"});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_TRUE(said(start, "Deleted layer \"Walls\" and 2 objects."));
    EXPECT_EQ(session.current_document()->model->layer("Walls"), nullptr);
}

TEST_F(LayerMergePromptTest, MergeByNameRefusesItselfAsTarget) {
    ASSERT_TRUE(session.start_command("laymrg"));
    EXPECT_EQ(session.active->command->name(), "LAYMRG");
    const std::size_t start = session.history_lines.size();
    in(Input::Keyword{"Name"});
    EXPECT_EQ(session.prompt()->message, "Enter layer name");
    in(Input::Text{" old , Nope"});
    EXPECT_TRUE(said(start, "Selected layers: Old."));
    EXPECT_TRUE(said(start, "Layer \"Nope\" not found."));
    EXPECT_EQ(session.prompt()->message, "Select object on layer to merge");
    in(Input::Enter{});
    EXPECT_EQ(session.prompt()->message, "Select object on target layer");
    pick({on_layer("Old")});
    EXPECT_TRUE(said(start, "Cannot merge layer \"Old\" into itself."));
    in(Input::Keyword{"Name"});
    in(Input::Text{"new"});
    EXPECT_TRUE(said(start, "You are about to merge layer Old into layer \"New\"."));
    const doc::Handle moved = on_layer("Old");
    in(Input::Keyword{"Yes"});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(session.current_document()->model->entity(moved)->common.layer, "New");
}

TEST_F(LayerMergePromptTest, NoAtTheConfirmationChangesNothing) {
    ASSERT_TRUE(session.start_command("laydel"));
    pick({on_layer("Old")});
    in(Input::Enter{});
    in(Input::Keyword{"No"});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_NE(session.current_document()->model->layer("Old"), nullptr);
}

TEST_F(LayerMergePromptTest, QuickLayerActions) {
    doc::make_mut(session.current_document()->model).header.set_str("CLAYER", "Walls");
    const auto layer = [&](std::string_view name) { return *session.current_document()->model->layer(name); };
    const auto hex = [&](std::string_view on) { return on_layer(on).to_hex(); };

    // The current layer stays thawed; the other layer freezes.
    auto frozen = session.run_command_json("layfrz", {{"handles", {hex("Walls"), hex("Old")}}});
    ASSERT_TRUE(frozen);
    EXPECT_EQ(*frozen, (json{{"layers", {"Old", "Walls"}}}));
    EXPECT_FALSE(layer("Walls").frozen);
    EXPECT_TRUE(layer("Old").frozen);

    // Off turns the current layer off too, and touches nothing else.
    ASSERT_TRUE(session.run_command_json("layoff", {{"handles", {hex("Walls")}}}));
    EXPECT_FALSE(layer("Walls").on);
    EXPECT_FALSE(layer("Walls").frozen);
    EXPECT_FALSE(layer("Walls").locked);

    ASSERT_TRUE(session.run_command_json("laylck", {{"handles", {hex("Old")}}}));
    EXPECT_TRUE(layer("Old").locked);
    ASSERT_TRUE(session.run_command_json("layulk", {{"handles", {hex("Old")}}}));
    EXPECT_FALSE(layer("Old").locked);

    // Nothing given: no layers, the selection cleared.
    session.set_selection({on_layer("0")});
    session.settings.pickfirst = false;
    EXPECT_EQ(*session.run_command_json("laylck", {{"handles", json::array()}}), (json{{"layers", json::array()}}));
    EXPECT_TRUE(session.current_document()->selection.empty());
}

TEST_F(LayerMergePromptTest, QuickLayerActionPrompts) {
    // One pick finishes LAYLCK.
    ASSERT_TRUE(session.start_command("laylck"));
    EXPECT_EQ(session.prompt()->message, "Select an object on the layer to be locked");
    pick({on_layer("Old")});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_TRUE(session.current_document()->model->layer("Old")->locked);

    // LAYOFF acts on each pick and asks again until Enter.
    ASSERT_TRUE(session.start_command("layoff"));
    pick({on_layer("Old")});
    EXPECT_TRUE(session.active.has_value());
    EXPECT_FALSE(session.current_document()->model->layer("Old")->on);
    pick({on_layer("Walls")});
    EXPECT_FALSE(session.current_document()->model->layer("Walls")->on);
    in(Input::Enter{});
    EXPECT_FALSE(session.active.has_value());
}

}  // namespace
}  // namespace plandrix::engine::cmd::layer
