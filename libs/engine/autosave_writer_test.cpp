#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/autosave.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace plandrix::engine::autosave {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class AutosaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        cmd::file::install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-autosave-writer-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        set_folder(dir_.string());
        set_interval(10);
        ASSERT_TRUE(session_.run_command_json("new", json{{"metric", true}}));
    }
    void TearDown() override {
        set_folder("");
        set_interval(10);
        fs::remove_all(dir_);
    }
    void change() { ASSERT_TRUE(session_.run_command_json("line", json{{"points", {{0, 0}, {10, 5}}}})); }
    std::vector<PlannedDocument> docs() const {
        std::vector<PlannedDocument> out;
        for (const DocumentEntry& d : session_.documents) out.push_back({d.identity, d.title, d.model, d.saved_model});
        return out;
    }
    std::size_t writes(double now, std::uint32_t minutes = 10, bool force = false) {
        std::size_t n = 0;
        for (const AutosaveJob& j : plan_jobs(state_, docs(), now, minutes, dir_.string(), force))
            n += std::holds_alternative<AutosaveJob::Write>(j.value) ? 1 : 0;
        return n;
    }
    std::vector<std::string> copies() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec))
            if (e.path().extension() == ".sv$") out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir_;
    Session session_;
    Autosave state_{"4120-18c2f1e6a3b"};
};

TEST_F(AutosaveTest, ACopyFallsDueOneIntervalAfterTheChangeIsFirstSeen) {
    EXPECT_EQ(writes(0.0), 0u);  // a new drawing is clean
    change();
    EXPECT_EQ(writes(5.0), 0u);
    EXPECT_EQ(writes(604.9), 0u);
    EXPECT_EQ(writes(605.0), 1u);
    EXPECT_EQ(writes(700.0), 0u);  // written, nothing new
    change();
    EXPECT_EQ(writes(800.0), 0u);
    EXPECT_EQ(writes(1399.0), 0u);
    EXPECT_EQ(writes(1400.0), 1u);
    change();
    EXPECT_EQ(writes(1401.0, 0), 0u);                     // timed copies off
    EXPECT_EQ(writes(1402.0, 10, /*force=*/true), 1u);  // a flush writes at once
    // A document with a running writer is left alone until it is collected.
    change();
    state_.in_flight.insert(session_.documents[0].identity);
    EXPECT_EQ(writes(99999.0), 0u);
}

TEST_F(AutosaveTest, CopiesAreWrittenRemovedWhenCleanOrClosedAndGoneAtExit) {
    change();
    EXPECT_EQ(flush_and_wait(state_, session_), 1u);
    const std::string name = fmt::format("{}_4120-18c2f1e6a3b_{}.sv$", session_.documents[0].title, session_.documents[0].identity);
    ASSERT_EQ(copies(), std::vector<std::string>{name}) << session_.documents[0].title;
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("SECTION"), std::string::npos);
    EXPECT_NE(text.str().find("LINE"), std::string::npos);
    EXPECT_TRUE(fs::exists(lock_path(dir_, state_.session_id())));

    // Saving makes the drawing clean: the next tick removes its copy.
    ASSERT_TRUE(session_.run_command_json("saveas", json{{"path", (dir_ / "plan.dxf").string()}}));
    (void)tick(state_, session_);
    EXPECT_TRUE(copies().empty());

    // Closing a changed drawing keeps its copy until the changes are
    // discarded.
    change();
    EXPECT_EQ(flush(state_, session_), 1u);
    EXPECT_EQ(flush_and_wait(state_, session_), 0u);  // nothing changed since
    EXPECT_EQ(copies().size(), 1u);
    const std::uint64_t closed = session_.documents[0].identity;
    ASSERT_TRUE(session_.run_command_json("close", json::object()));
    (void)tick(state_, session_);
    EXPECT_EQ(copies().size(), 1u);
    discard_closed(state_, closed);
    EXPECT_TRUE(copies().empty());

    // At exit every copy and the lock file are gone.
    ASSERT_TRUE(session_.run_command_json("new", json{{"metric", true}}));
    change();
    EXPECT_EQ(flush_and_wait(state_, session_), 1u);
    shutdown(state_);
    EXPECT_TRUE(copies().empty());
    EXPECT_FALSE(fs::exists(lock_path(dir_, state_.session_id())));
}

// A typed CLOSE drops unsaved changes without a question: the drawing's last
// state still reaches a recovery copy, even before the interval ran out, and
// the copy outlives the program's exit so that the next start offers it.
TEST_F(AutosaveTest, ClosingWithUnsavedChangesWritesAndKeepsTheCopy) {
    change();
    EXPECT_EQ(writes(1.0), 0u);  // seen changed, not due yet
    change();
    (void)tick(state_, session_);  // the frame after the second line
    ASSERT_TRUE(session_.run_command_json("close", json::object()));
    (void)tick(state_, session_);
    shutdown(state_);
    const auto kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(dir_ / kept[0]);
    std::stringstream text;
    text << in.rdbuf();
    auto opened = file_hooks::installed()->open(
        std::span(reinterpret_cast<const std::uint8_t*>(text.str().data()), text.str().size()), "copy.dxf");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->model.len(), 2u);  // the state the drawing was closed in
    EXPECT_FALSE(list_recoverable(dir_, "another-session").empty());
}

TEST_F(AutosaveTest, TickAnswersTheTimeToTheNextCopyAndFailuresAreKept) {
    change();
    const auto wait = tick(state_, session_);
    ASSERT_TRUE(wait);
    EXPECT_NEAR(wait->count(), 600.0, 1.0);
    set_interval(0);
    EXPECT_EQ(tick(state_, session_), std::nullopt);
    EXPECT_TRUE(copies().empty());

    // A folder that cannot be made: the failure is recorded with the path.
    set_interval(10);
    std::ofstream(dir_.string() + "-file") << "x";
    set_folder((fs::path(dir_.string() + "-file") / "sub").string());
    EXPECT_EQ(flush_and_wait(state_, session_), 0u);
    const std::uint64_t uid = session_.documents[0].identity;
    ASSERT_TRUE(state_.failures.contains(uid));
    EXPECT_TRUE(state_.failures[uid].starts_with((fs::path(dir_.string() + "-file") / "sub").string()));
    fs::remove(dir_.string() + "-file");
}

TEST(AutosaveSettings, SetvarRules) {
    Session session;
    const struct {
        const char* name;
        json value;
        bool accepted;
        json read_back;
    } cases[] = {
        {"SAVETIME", 600, true, 600},   {"SAVETIME", 600.4, false, 600}, {"SAVETIME", 2.5, true, 3},
        {"SAVETIME", -1, false, 3},     {"SAVETIME", 0, true, 0},        {"ISAVEBAK", false, true, false},
        {"ISAVEBAK", true, true, true}, {"SAVEFILEPATH", 3, false, ""},  {"SAVEFILEPATH", "  /tmp/as  ", true, "/tmp/as"},
        {"QNEWTEMPLATE", " . ", true, ""},
    };
    for (const auto& c : cases) {
        auto set = sysvars::set_var(session, c.name, c.value);
        EXPECT_EQ(set.has_value(), c.accepted) << c.name << " " << c.value.dump();
        EXPECT_EQ(sysvars::get_var(session, c.name), c.read_back) << c.name;
    }
    set_interval(10);
    set_folder("");
}

}  // namespace
}  // namespace plandrix::engine::autosave
