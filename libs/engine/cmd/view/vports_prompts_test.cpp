#include "engine/cmd/view/vports_prompts.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/view/vports.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::view::vports {
namespace {

using nlohmann::json;

class VportsPromptsTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    void line(std::string_view text) {
        auto r = session.submit_line(text);
        ASSERT_TRUE(r) << text << ": " << r.error().message();
    }
    const std::string& last_line() { return session.history_lines.back(); }
    std::string prompt() { return session.prompt() ? session.prompt()->message : "(none)"; }
    // The tiles on display, [x0,y0,x1,y1], the current one marked.
    std::vector<std::string> tiles() {
        std::vector<std::string> out;
        const json result = *vports_result_json(session);
        for (const json& t : result["tiles"])
            out.push_back(fmt::format("{}{},{},{},{}", t["current"].get<bool>() ? "*" : "", t["min"][0].get<double>(),
                                      t["min"][1].get<double>(), t["max"][0].get<double>(),
                                      t["max"][1].get<double>()));
        return out;
    }
    std::vector<std::string> saved() { return current_vports_configs(session); }

    Session session;
};

using Tiles = std::vector<std::string>;

TEST_F(VportsPromptsTest, DividingAndGoingBackToOneTile) {
    // Enter asks for the arrangement of three; Enter again splits "right".
    line("-vports");
    line("");
    EXPECT_EQ(prompt(), "Enter a configuration option");
    EXPECT_EQ(session.prompt()->default_value, std::optional<std::string>("Right"));
    line("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(tiles(), (Tiles{"*0.5,0,1,1", "0,0.5,0.5,1", "0,0,0.5,0.5"}));

    // "1" is no option; SIngle is.
    line("-vports");
    line("1");
    EXPECT_EQ(last_line(), "Invalid option keyword.");
    EXPECT_EQ(prompt(), "Enter an option");
    line("si");
    EXPECT_EQ(tiles(), Tiles{"*0,0,1,1"});

    line("-vports");
    line("2");
    EXPECT_EQ(session.prompt()->keywords, (std::vector<std::string>{"Horizontal", "Vertical"}));
    line("h");
    EXPECT_EQ(tiles(), (Tiles{"*0,0.5,1,1", "0,0,1,0.5"}));

    // "4" divides at once, without an arrangement prompt.
    line("-vports");
    line("single");
    line("-vports");
    line("4");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(tiles().size(), 4u);
}

TEST_F(VportsPromptsTest, SavingRestoringDeletingAndListing) {
    line("-vports");
    line("4");
    // "?" at the name prompt lists and asks again; the typed case is kept.
    line("-vports");
    line("SAVE");
    line("?");
    EXPECT_EQ(last_line(), "  (none)");
    EXPECT_EQ(prompt(), "Enter name for new viewport configuration");
    line("Four Up");
    EXPECT_EQ(last_line(), "Viewport configuration \"Four Up\" saved.");
    EXPECT_EQ(saved(), std::vector<std::string>{"Four Up"});

    line("-vports");
    line("single");
    line("-vports");
    line("r");
    line("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(tiles().size(), 1u);

    // A failing restore stays at its prompt.
    line("-vports");
    line("restore");
    line("nine up");
    EXPECT_EQ(last_line(), "Could not find viewport configuration \"nine up\".");
    EXPECT_EQ(prompt(), "Enter name of viewport configuration to restore");
    line("four up");
    EXPECT_EQ(tiles().size(), 4u);

    line("-vports");
    line("?");
    line("");
    EXPECT_EQ(last_line(), "  Four Up: 4 viewport(s)");

    line("-vports");
    line("d");
    line("");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(saved().size(), 1u);
    line("-vports");
    line("d");
    line("nothing");
    EXPECT_EQ(last_line(), "No matching viewport configurations found.");
    line("four*");
    EXPECT_EQ(last_line(), "1 viewport configuration(s) deleted.");
    EXPECT_TRUE(saved().empty());
}

TEST_F(VportsPromptsTest, JoinAsksForTwoTiles) {
    line("-vports");
    line("4");
    ASSERT_EQ(tiles(), (Tiles{"*0,0.5,0.5,1", "0.5,0.5,1,1", "0,0,0.5,0.5", "0.5,0,1,0.5"}));
    line("-vports");
    line("j");
    EXPECT_EQ(prompt(), "Select dominant viewport");
    line("0");
    EXPECT_EQ(last_line(), "`tile` must be a viewport number from 1 to 4");
    line("5");
    EXPECT_EQ(prompt(), "Select dominant viewport");
    line("2");
    EXPECT_EQ(prompt(), "Select viewport to join");
    line("3");
    EXPECT_EQ(last_line(), "The selected viewports do not form a rectangle.");
    EXPECT_EQ(prompt(), "Select viewport to join");
    line("1");
    EXPECT_FALSE(session.active);
    EXPECT_EQ(tiles(), (Tiles{"*0,0.5,1,1", "0,0,0.5,0.5", "0.5,0,1,0.5"}));

    // A pick stands for the current tile.
    line("-vports");
    line("join");
    ASSERT_TRUE(session.handle_input(Input::Point{{0, 0}}));
    line("2");
    EXPECT_EQ(last_line(), "The selected viewports do not form a rectangle.");
}

TEST_F(VportsPromptsTest, NamedViewportsOpenAtTheRestorePrompt) {
    line("-vports");
    line("2");
    line("");
    line("-vports");
    line("s");
    line("Pair");
    line("-vports");
    line("si");
    line("vports.named");
    EXPECT_EQ(prompt(), "Enter name of viewport configuration to restore");
    line("pair");
    EXPECT_EQ(tiles(), (Tiles{"*0,0,0.5,1", "0.5,0,1,1"}));
}

TEST_F(VportsPromptsTest, PresetCountsStartAtTheRightPlace) {
    line("-vports");
    line("4");
    // 2 and 3 open at the arrangement prompt; 1 and 4 finish at once.
    for (std::size_t count : {2u, 3u}) {
        auto command = vports_preset_factory(session, count);
        ASSERT_TRUE(command);
        EXPECT_EQ((*command)->start(session), StepResult(StepOutcome::Continue));
        EXPECT_EQ((*command)->prompt(session).message, "Enter a configuration option");
    }
    auto one = vports_preset_factory(session, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)->start(session), StepResult(StepOutcome::Done));
    EXPECT_EQ(tiles().size(), 1u);
    auto four = vports_preset_factory(session, 4);
    ASSERT_TRUE(four);
    EXPECT_EQ((*four)->start(session), StepResult(StepOutcome::Done));
    EXPECT_EQ(tiles().size(), 4u);
}

TEST_F(VportsPromptsTest, InALayoutTheCommandsHandOverToMview) {
    ASSERT_TRUE(session.run_command_json("layout.set", json{{"name", "Layout1"}}));
    EXPECT_EQ(vports_interactive(session, std::nullopt), nullptr);
    for (const char* typed : {"-vports", "vports.named"}) {
        auto r = session.submit_line(typed);
        ASSERT_FALSE(r) << typed;
        EXPECT_EQ(r.error().message(), "unknown command `mview`");
    }
    EXPECT_FALSE(vports_preset_factory(session, 2));
}

}  // namespace
}  // namespace plandrix::engine::cmd::view::vports
