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

}  // namespace
}  // namespace plandrix::engine::cmd::layer
