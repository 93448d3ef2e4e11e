#include "engine/cmd/inquiry/inspect.hpp"

#include <string>

#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::inquiry {
namespace {

using nlohmann::json;

class InspectTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(true); }
    DocumentEntry& entry() { return *session.current_document(); }
    doc::Document& model() { return doc::make_mut(entry().model); }
    json run(const json& params) {
        auto r = session.run_command_json("drawing.inspect", params);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    Session session;
};

TEST_F(InspectTest, NewDrawing) {
    const json r = run(nullptr);
    EXPECT_EQ(r["space"], "Model");
    EXPECT_EQ(r["entityCount"], 0);
    EXPECT_EQ(r["counts"], json::object());
    EXPECT_TRUE(r["extents"].is_null());
    EXPECT_EQ(r["entities"], json::array());
    EXPECT_EQ(r["layouts"], json::array({"Layout1", "Layout2"}));
    EXPECT_EQ(r["linetypes"], json::array({"ByBlock", "ByLayer", "Continuous"}));
    EXPECT_EQ(r["layers"][0]["name"], "0");
    EXPECT_EQ(r["layers"][1]["name"], "Defpoints");
    EXPECT_EQ(r["currentLayer"], "0");
    EXPECT_TRUE(r["path"].is_null());
    EXPECT_EQ(r["dirty"], false);
    EXPECT_EQ(r["undo"], json::array());
    EXPECT_EQ(r["selection"], json::array());
    EXPECT_EQ(r["skipped"].dump(), R"({"count":0,"sections":{}})");
    EXPECT_TRUE(r["blockEditor"].is_null());
    // Keys in ascending byte order.
    const std::string text = r.dump();
    EXPECT_LT(text.find("\"blockEditor\""), text.find("\"blocks\""));
    EXPECT_LT(text.find("\"entities\""), text.find("\"entityCount\""));
}

TEST_F(InspectTest, EntitiesCountsLimitsAndState) {
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(model().add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1.0 + i, 1, 0}}).has_value());
    ASSERT_TRUE(model().add_entity(doc::Space::paper("Layout1"), {}, doc::Circle{{0, 0, 0}, 1}).has_value());
    model().layers[1].on = false;
    model().layers[1].frozen = true;
    model().layers[1].locked = true;
    model().insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("*U1")));
    model().insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("Door")));
    entry().selection = {doc::Handle{0x2A}};
    for (int i = 0; i < 25; ++i) entry().undo.steps.push_back({"Step " + std::to_string(i), {}, entry().model});

    json r = run({{"limit", 3}});
    EXPECT_EQ(r["entities"].size(), 3u);
    EXPECT_EQ(r["counts"].dump(), R"({"Line":10})");
    EXPECT_EQ(r["entityCount"], 11);
    EXPECT_EQ(r["extents"].dump(), "[[0.0,0.0],[10.0,1.0]]");
    EXPECT_EQ(r["blocks"], json::array({"Door"}));
    EXPECT_EQ(r["selection"], json::array({"2A"}));
    EXPECT_EQ(r["undo"].size(), 20u);
    EXPECT_EQ(r["undo"][0], "Step 24");
    EXPECT_EQ(r["layers"][1]["on"], false);
    EXPECT_EQ(r["layers"][1]["frozen"], true);
    EXPECT_EQ(r["layers"][1]["locked"], true);
    EXPECT_EQ(r["layers"][0].dump(),
              R"({"color":"White","frozen":false,"linetype":"Continuous","locked":false,"name":"0","on":true})");
    EXPECT_EQ(r["dirty"], true);

    for (const json& limit : {json(-1), json(2.5), json("x")}) EXPECT_EQ(run({{"limit", limit}})["entities"].size(), 10u);
    EXPECT_FALSE(run({{"entities", false}}).contains("entities"));
    EXPECT_TRUE(run({{"entities", 0}}).contains("entities"));

    entry().current_space = doc::Space::paper("Layout1");
    r = run(json::object());
    EXPECT_EQ(r["space"], "Layout1");
    EXPECT_EQ(r["counts"].dump(), R"({"Circle":1})");
    EXPECT_EQ(r["entityCount"], 11);
    entry().current_space = doc::Space::paper("Gone");
    r = run(json::object());
    EXPECT_EQ(r["counts"], json::object());
    EXPECT_TRUE(r["extents"].is_null());
    EXPECT_FALSE(r.contains("entities"));
}

TEST(Inspect, NeedsADocument) {
    Session session;
    const auto r = run_drawing_inspect(session, json::object());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "no active document");
}

}  // namespace
}  // namespace plandrix::engine::inquiry
