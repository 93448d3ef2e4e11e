#include "engine/cmd/file/wblock_prompts.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;

class WblockPromptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_.new_document(false);
        command_ = std::move(*wblock_prompt_factory(session_));
        ASSERT_EQ(command_->start(session_), StepOutcome::Continue);
        dir_ = fs::temp_directory_path() / ("plandrix-wblock-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    StepOutcome text(std::string t) { return *command_->step(session_, Input(Input::Text{std::move(t)})); }
    StepOutcome key(std::string k) { return *command_->step(session_, Input(Input::Keyword{std::move(k)})); }
    StepOutcome enter() { return *command_->step(session_, Input(Input::Enter{})); }
    std::string asked() const { return command_->prompt(session_).message; }
    const std::string& last() const { return session_.history_lines.back(); }

    Session session_;
    std::unique_ptr<InteractiveCommand> command_;
    fs::path dir_;
};

TEST_F(WblockPromptsTest, FileNamesAndTheDxfAccuracyQuestion) {
    EXPECT_EQ(last(), "Current settings: Object conversion=Delete");
    EXPECT_EQ(asked(), "Enter name of output file");
    EXPECT_EQ(text("  \"\"  "), StepOutcome::Continue);
    EXPECT_EQ(asked(), "Enter name of output file");
    text((dir_ / "plan").string());
    EXPECT_EQ(asked(), "Enter name of existing block");  // plan.dwg: no accuracy question

    command_ = std::move(*wblock_prompt_factory(session_));
    text("\"" + (dir_ / "plan.DXF").string() + "\"");
    EXPECT_EQ(last(), "Current DXF settings: Precision= 16 Format= ASCII Preview= No");
    EXPECT_EQ(asked(), "Enter decimal places of accuracy (0 to 16)");
    for (const char* bad : {"17", "-1", "+", "-", "3.5"}) {
        text(bad);
        EXPECT_EQ(last(), "Requires an integer between 0 and 16.") << bad;
        EXPECT_EQ(asked(), "Enter decimal places of accuracy (0 to 16)");
    }
    key("Binary");
    EXPECT_EQ(last(), "Binary DXF output is not available.");
    text("+7");
    EXPECT_EQ(asked(), "Enter name of existing block");
}

TEST_F(WblockPromptsTest, AnExistingFileAsksBeforeReplacing) {
    const fs::path file = dir_ / "door.dwg";
    std::ofstream(file) << "keep";
    for (int answer = 0; answer < 3; ++answer) {
        command_ = std::move(*wblock_prompt_factory(session_));
        text(file.string());
        EXPECT_EQ(asked(), file.string() + " already exists, do you want to replace it?");
        if (answer == 0) EXPECT_EQ(key("No"), StepOutcome::Done);
        if (answer == 1) EXPECT_EQ(enter(), StepOutcome::Done);
        if (answer == 2) {
            text("maybe");
            EXPECT_EQ(last(), "Invalid option keyword.");
            EXPECT_EQ(text("Y"), StepOutcome::Continue);
            EXPECT_EQ(asked(), "Enter name of existing block");
        }
    }
    std::ifstream in(file);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(WblockPromptsTest, BlockNamesBasePointAndMode) {
    text((dir_ / "door").string());
    // "=" looks for the block named like the file.
    EXPECT_EQ(key("= (block=output file)"), StepOutcome::Continue);
    EXPECT_EQ(last(), "Block \"door\" not found.");
    EXPECT_EQ(asked(), "Enter name of existing block");
    EXPECT_EQ(enter(), StepOutcome::Continue);
    EXPECT_EQ(asked(), "Specify insertion base point");
    text("here");
    EXPECT_EQ(last(), "Point or option keyword required.");
    key("mOde");
    EXPECT_EQ(asked(), "Choose mode for selected object conversion");
    key("Retain");
    EXPECT_EQ(asked(), "Specify insertion base point");
    EXPECT_EQ(*command_->step(session_, Input(Input::Point{{1, 2}})), StepOutcome::Continue);
    EXPECT_EQ(asked(), "Select objects");
}

TEST_F(WblockPromptsTest, AWriteFailureEndsInTheHistory) {
    text((dir_ / "all").string());
    EXPECT_EQ(key("* (whole drawing)"), StepOutcome::Done);
    EXPECT_TRUE(last().starts_with("invalid parameters for `-wblock`: ")) << last();
    EXPECT_FALSE(fs::exists(dir_ / "all.dwg"));
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
