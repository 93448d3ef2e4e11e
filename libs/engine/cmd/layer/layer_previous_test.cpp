#include "engine/cmd/layer/layer_previous.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::layer {
namespace {

using nlohmann::json;

class LayerPreviousTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_document(false);
        doc::Document& d = writable();
        // Every field away from its default, so a copy that drops or
        // rewrites one shows up in the comparison.
        doc::Layer walls = doc::Layer::named("Walls");
        walls.color = doc::Color::true_color({12, 200, 7});
        walls.linetype = "Continuous";
        walls.lineweight = doc::Lineweight{doc::Lineweight::Mm100{35}};
        walls.plot = false;
        walls.transparency = 40;
        walls.description = "outer \"walls\", ground floor";
        walls.plot_style = "Screened";
        walls.vp_freeze_new = true;
        d.layers.push_back(walls);
        doc::Layer old = doc::Layer::named("Old");
        old.color = doc::Color::index(1);
        old.locked = true;
        d.layers.push_back(old);
        d.header.set_str("CLAYER", "Walls");
        for (const char* layer : {"Walls", "Old", "0"}) {
            doc::Common common;
            common.layer = layer;
            on[layer] = *d.add_entity(doc::Space::model(), common, doc::Line{});
        }
    }
    doc::Document& writable() { return doc::make_mut(session.current_document()->model); }
    const doc::Document& model() { return *session.current_document()->model; }
    std::vector<doc::Layer> layers() { return model().layers; }
    json handles(std::initializer_list<const char*> layer_names) {
        json out = json::array();
        for (const char* n : layer_names) out.push_back(on[n].to_hex());
        return json{{"handles", out}};
    }
    std::map<std::string, doc::Handle> on;
    Session session;
};

TEST_F(LayerPreviousTest, NoUsableCopyIsRefusedAndChangesNothing) {
    const auto before = layers();
    const CommandError refused = CommandError::invalid_params("layerp", "No previous layer state.");
    // A new drawing has no copy at all.
    auto r = session.run_command_json("layerp", json(nullptr));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), refused);

    const doc::HeaderValue stored[] = {
        doc::HeaderValue::Text{""},
        doc::HeaderValue::Text{"not json"},
        doc::HeaderValue::Text{"{\"name\":\"A\"}"},
        doc::HeaderValue::Text{"[{\"name\":\"A\"}] trailing"},
        doc::HeaderValue::Text{"[]"},
        doc::HeaderValue::Int{3},
    };
    for (const doc::HeaderValue& value : stored) {
        writable().header.set(kLayerPreviousVar, value);
        r = session.run_command_json("layerp", json::object());
        ASSERT_FALSE(r) << value.to_json();
        EXPECT_EQ(r.error(), refused);
        EXPECT_EQ(layers(), before);
    }
    Session empty;
    r = layerp_run(empty, json(nullptr));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CommandError::no_document());
}

TEST_F(LayerPreviousTest, RestoresTheTableFromBeforeTheLastQuickAction) {
    const auto original = layers();
    ASSERT_TRUE(session.run_command_json("layfrz", handles({"Walls", "Old"})));
    const auto after_freeze = layers();
    EXPECT_TRUE(model().layer("Old")->frozen);
    EXPECT_FALSE(model().layer("Walls")->frozen);
    ASSERT_TRUE(session.run_command_json("layoff", handles({"Walls"})));
    EXPECT_FALSE(model().layer("Walls")->on);

    // A layer made and the current layer changed after the snapshot: the
    // layer goes with the restore, CLAYER stays as it is.
    writable().layers.push_back(doc::Layer::named("Later"));
    writable().header.set_str("CLAYER", "Later");

    auto r = session.run_command_json("layerp", json(nullptr));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"message", "Restored previous layer states."}}));
    EXPECT_EQ(layers(), after_freeze);
    EXPECT_EQ(model().header.get_str("CLAYER", ""), "Later");

    // layerp takes no copy of its own: a second one gives the same table.
    writable().layers[0].on = false;
    ASSERT_TRUE(session.run_command_json("layerp", json(nullptr)));
    EXPECT_EQ(layers(), after_freeze);
    EXPECT_NE(layers(), original);

    // Typed, the row runs at once.
    writable().layers[1].frozen = true;
    ASSERT_TRUE(session.start_command("layerp"));
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(layers(), after_freeze);
}

TEST_F(LayerPreviousTest, QuickActionWithNoObjectsStillTakesTheCopy) {
    const auto original = layers();
    ASSERT_TRUE(session.run_command_json("layfrz", json{{"handles", json::array()}}));
    writable().layers[1].on = false;
    ASSERT_TRUE(session.run_command_json("layerp", json(nullptr)));
    EXPECT_EQ(layers(), original);
}

TEST_F(LayerPreviousTest, TheCopyTravelsWithUndoAndLayerpIsUndoable) {
    const auto original = layers();
    ASSERT_TRUE(session.run_command_json("layfrz", handles({"Old"})));
    const auto frozen = layers();

    // Undoing the freeze takes the copy back out with the table.
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(layers(), original);
    EXPECT_EQ(model().header.get(kLayerPreviousVar), nullptr);
    EXPECT_FALSE(session.run_command_json("layerp", json(nullptr)));

    ASSERT_TRUE(session.redo());
    EXPECT_EQ(layers(), frozen);
    ASSERT_TRUE(session.run_command_json("layerp", json(nullptr)));
    EXPECT_EQ(layers(), original);
    EXPECT_EQ(session.current_document()->undo.steps.back().label, "Previous Layer");
    auto undone = session.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(*undone, std::optional<std::string>("Previous Layer"));
    EXPECT_EQ(layers(), frozen);
}

}  // namespace
}  // namespace plandrix::engine::cmd::layer
