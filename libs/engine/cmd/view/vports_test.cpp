#include "engine/cmd/view/vports.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::view::vports {
namespace {

using nlohmann::json;

class VportsTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    DocumentEntry& entry() { return *session.current_document(); }
    json ok(std::string_view name, const json& params) {
        auto r = session.run_command_json(name, params);
        EXPECT_TRUE(r) << name << " " << params.dump() << ": " << r.error().message();
        return r ? *r : json();
    }
    std::string error(std::string_view name, const json& params) {
        auto r = session.run_command_json(name, params);
        return r ? "(succeeded)" : r.error().message();
    }
    // [min x, min y, max x, max y] of each tile of a result, current marked.
    static std::vector<std::string> rects(const json& result) {
        std::vector<std::string> out;
        for (const json& t : result["tiles"])
            out.push_back(fmt::format("{}{},{},{},{}", t["current"].get<bool>() ? "*" : "", t["min"][0].get<double>(),
                                      t["min"][1].get<double>(), t["max"][0].get<double>(), t["max"][1].get<double>()));
        return out;
    }
    std::size_t active_entries() {
        std::size_t n = 0;
        for (const auto& c : entry().model->vport_configs) n += c.name == "*Active";
        return n;
    }
    Session session;
};

TEST(TileGeometry, SplitJoinAndNames) {
    using R = std::vector<TileRect>;
    EXPECT_EQ(split_tile_rect({0, 0, 1, 1}, 3, ""), (R{{0.5, 0, 1, 1}, {0, 0.5, 0.5, 1}, {0, 0, 0.5, 0.5}}));
    EXPECT_EQ(split_tile_rect({0, 0, 1, 1}, 3, " Vertical ")->at(1), (TileRect{1.0 / 3, 0, 2.0 / 3, 1}));
    EXPECT_EQ(split_tile_rect({0, 0, 1, 1}, 2, "h"), (R{{0, 0.5, 1, 1}, {0, 0, 1, 0.5}}));
    EXPECT_EQ(split_tile_rect({0, 0, 1, 1}, 4, "horizontal")->size(), 4u);
    EXPECT_FALSE(split_tile_rect({0, 0, 1, 1}, 3, "diagonal"));
    EXPECT_FALSE(split_tile_rect({0, 0, 1, 1}, 5, ""));

    EXPECT_EQ(join_tile_rects({0, 0, 0.5, 1}, {0.5, 0, 1, 1}), (TileRect{0, 0, 1, 1}));
    EXPECT_FALSE(join_tile_rects({0, 0, 0.5, 0.5}, {0.5, 0.5, 1, 1}));
    EXPECT_TRUE(join_tile_rects({0, 0, 0.5, 1}, {0.5 + 5e-7, 0, 1, 1}));
    EXPECT_FALSE(join_tile_rects({0, 0, 0.5, 1}, {0.5 + 2e-6, 0, 1, 1}));

    EXPECT_TRUE(is_valid_vports_name("Two words"));
    EXPECT_TRUE(is_valid_vports_name(std::string(255, 'x')));
    for (const std::string& bad : {std::string(), std::string("*x"), std::string("a:b"), std::string("a*"),
                                   std::string(256, 'x')})
        EXPECT_FALSE(is_valid_vports_name(bad)) << bad;
}

TEST_F(VportsTest, ListOnANewDrawing) {
    const json r = ok("-vports", json::object());
    EXPECT_EQ(r["message"], "Current configuration:\n  1*  0.0000,0.0000  1.0000,1.0000\nSaved configurations:\n  (none)");
    EXPECT_EQ(r["tiles"], (json::array({json{{"index", 1}, {"min", {0.0, 0.0}}, {"max", {1.0, 1.0}},
                                             {"center", {6.0, 4.5}}, {"height", 10.0}, {"twist", 0.0},
                                             {"current", true}}})));
    EXPECT_EQ(r["configurations"], json::array());
}

TEST_F(VportsTest, DivideJoinAndSingle) {
    json r = ok("-vports", {{"option", 2}});
    EXPECT_EQ(rects(r), (std::vector<std::string>{"*0,0,0.5,1", "0.5,0,1,1"}));
    r = ok("-vports", {{"option", "3"}});
    EXPECT_EQ(rects(r), (std::vector<std::string>{"*0.25,0,0.5,1", "0.5,0,1,1", "0,0.5,0.25,1", "0,0,0.25,0.5"}));
    r = ok("-vports", {{"option", 4}, {"applyTo", "DISPLAY"}});
    EXPECT_EQ(rects(r), (std::vector<std::string>{"*0,0.5,0.5,1", "0.5,0.5,1,1", "0,0,0.5,0.5", "0.5,0,1,0.5"}));
    EXPECT_EQ(active_entries(), 1u);
    EXPECT_EQ(entry().model->vport_configs.front().name, "*Active");

    r = ok("-vports", {{"option", "join"}, {"join", "+2"}});
    EXPECT_EQ(rects(r), (std::vector<std::string>{"*0,0.5,1,1", "0,0,0.5,0.5", "0.5,0,1,0.5"}));
    EXPECT_EQ(error("-vports", {{"option", "j"}, {"join", 1}}), "Select a different viewport to join.");
    EXPECT_EQ(error("-vports", {{"option", "j"}, {"join", 4}}),
              "invalid parameters for `-vports`: `join` must be a viewport number from 1 to 3");
    EXPECT_EQ(error("-vports", {{"option", "j"}, {"join", 2.0}}),
              "invalid parameters for `-vports`: `join` must be a viewport number from 1 to 3");
    EXPECT_EQ(error("-vports", {{"option", "j"}}),
              "invalid parameters for `-vports`: `join` (the viewport to join) is required");

    r = ok("-vports", {{"option", "single"}});
    EXPECT_EQ(rects(r), (std::vector<std::string>{"*0,0,1,1"}));
    EXPECT_EQ(active_entries(), 0u);
    EXPECT_TRUE(entry().tiles.rects.empty());
}

TEST_F(VportsTest, DivisionRefusals) {
    const struct {
        json params;
        std::string message;
    } errors[] = {
        {{{"option", "Horizontal"}},
         "invalid parameters for `-vports`: option must be single, 2, 3, 4, join, save, restore, delete or list"},
        {{{"option", 2}, {"arrangement", "diagonal"}},
         "invalid parameters for `-vports`: unknown arrangement `diagonal` for 2 viewports"},
        {{{"option", "delete"}}, "invalid parameters for `-vports`: `names` is required"},
        {{{"option", "d"}, {"name", "Z*"}}, "No matching viewport configurations found."},
        {{{"option", "save"}, {"name", "a/b"}}, "\"a/b\" is not a valid viewport configuration name."},
        {{{"option", "save"}}, "\"\" is not a valid viewport configuration name."},
        {{{"option", "restore"}, {"name", "*Active"}}, "Could not find viewport configuration \"*Active\"."},
    };
    for (const auto& e : errors) EXPECT_EQ(error("-vports", e.params), e.message) << e.params.dump();

    // A tile 0.02 wide cannot be halved; one 0.032 wide can.
    auto tile = [](double x1) {
        doc::ViewportTile t;
        t.upper_right = {x1, 1};
        t.center = {6, 4.5};
        t.height = 10;
        return t;
    };
    doc::ViewportTile rest = tile(1);
    rest.lower_left = {0.02, 0};
    ASSERT_TRUE(apply_active_vports(session, {tile(0.02), rest}, 0));
    EXPECT_EQ(error("-vports", {{"option", 2}}), "The current viewport is too small to divide.");
    rest.lower_left = {0.032, 0};
    ASSERT_TRUE(apply_active_vports(session, {tile(0.032), rest}, 0));
    EXPECT_TRUE(session.run_command_json("-vports", {{"option", 2}}));

    // 62 tiles: halving the current one gives 63, quartering it 65.
    std::vector<doc::ViewportTile> many;
    doc::ViewportTile big = tile(0.5);
    many.push_back(big);
    for (int i = 0; i < 61; ++i) {
        doc::ViewportTile t = tile(0.5 + (i + 1) * 0.008);
        t.lower_left = {0.5 + i * 0.008, 0};
        many.push_back(t);
    }
    ASSERT_TRUE(apply_active_vports(session, many, 0));
    EXPECT_EQ(error("-vports", {{"option", 4}}), "At most 64 viewports can be shown.");
    EXPECT_EQ(ok("-vports", {{"option", 2}})["tiles"].size(), 63u);
}

TEST_F(VportsTest, SaveRestoreDeleteAndNamed) {
    ok("-vports", {{"option", 2}});
    EXPECT_EQ(ok("-vports", {{"option", "save"}, {"name", "  Plan "}}),
              (json{{"name", "Plan"}, {"message", "Viewport configuration \"Plan\" saved."}}));
    ok("-vports", {{"option", "save"}, {"name", "Q"}});
    ok("-vports", {{"option", "save"}, {"name", "PLAN"}});
    EXPECT_EQ(vports_config_by_name(session, " *ACTIVE ")->size(), 2u);
    ASSERT_TRUE(vports_config_by_name(session, "plan"));
    EXPECT_EQ(current_vports_configs(session), (std::vector<std::string>{"Q", "PLAN"}));
    EXPECT_EQ(ok("vports.named", json::object()),
              (json{{"current", "Q"},
                    {"configurations", {{{"name", "Q"}, {"viewports", 2}}, {{"name", "PLAN"}, {"viewports", 2}}}}}));

    ok("-vports", {{"option", "single"}});
    EXPECT_EQ(ok("-vports", {{"option", "restore"}, {"name", "plan"}})["tiles"].size(), 2u);
    EXPECT_EQ(ok("-vports", {{"option", "list"}, {"names", "p*"}})["configurations"],
              (json{{{"name", "PLAN"}, {"viewports", 2}}}));

    EXPECT_EQ(error("vports.named", {{"name", "plan"}, {"delete", "yes"}}),
              "invalid parameters for `vports.named`: `delete` must be true or false");
    EXPECT_EQ(ok("vports.named", {{"name", "plan"}, {"delete", true}}),
              (json{{"deleted", "PLAN"}, {"message", "Viewport configuration \"PLAN\" deleted."}}));
    EXPECT_EQ(ok("-vports", {{"option", "d"}, {"names", "P*, Q"}})["deleted"], (json{"Q"}));
    EXPECT_EQ(current_vports_configs(session), std::vector<std::string>{});
    EXPECT_EQ(active_entries(), 1u);
}

TEST_F(VportsTest, ActivateAndTheModelTab) {
    ok("-vports", {{"option", 3}, {"arrangement", "v"}});
    const json r = ok("vports.activate", {{"index", 2}});
    EXPECT_TRUE(r["tiles"][1]["current"].get<bool>());
    EXPECT_EQ(error("vports.activate", json::object()), "invalid parameters for `vports.activate`: `index` is required");
    ok("-vports", {{"option", "single"}});
    EXPECT_EQ(error("vports.activate", {{"index", 1}}), "No such viewport.");

    entry().current_space = doc::Space::paper("Layout1");
    EXPECT_EQ(error("-vports", {{"option", "save"}, {"name", "X"}}),
              "Tiled viewports are for the Model tab; use MVIEW in a layout.");
    EXPECT_TRUE(session.run_command_json("-vports", {{"option", "list"}}));
    if (find_command("mview") == nullptr) {
        EXPECT_EQ(error("-vports", {{"option", "single"}}), "unknown command `mview`");
    }
}

}  // namespace
}  // namespace plandrix::engine::cmd::view::vports
