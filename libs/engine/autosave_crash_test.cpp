// A program killed after an autosave copy was written but before the user
// saved: the next program start must offer the copy, open it with every
// change, and leave the last saved file as it was.
//
// The killed program is this test binary itself, started again as a child
// process that runs only the hidden child test below, so the kill is real
// (no destructors, no shutdown, lock file left behind) and no thread pool of
// this process is copied by a fork.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/autosave.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"

extern char** environ;

namespace plandrix::engine::autosave {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kChildFolderVariable = "PLANDRIX_TEST_CRASH_FOLDER";

std::size_t lines_in(const Session& session) { return session.current_document()->model->model.len(); }

// Runs only inside the child process: saves a drawing of one line, adds two
// more, lets autosave write its copy, then dies without any clean-up.
TEST(AutosaveCrashChild, SavesAutosavesAndIsKilled) {
    const char* folder = std::getenv(kChildFolderVariable);
    if (folder == nullptr) GTEST_SKIP() << "runs only as the child of AutosaveCrash";
    cmd::file::install_io_file_hooks();
    const fs::path dir = folder;
    set_folder((dir / "autosave").string());
    Session session;
    if (!session.run_command_json("new", json{{"metric", true}})) std::_Exit(3);
    if (!session.run_command_json("line", json{{"points", {{0, 0}, {10, 0}}}})) std::_Exit(3);
    if (!session.run_command_json("saveas", json{{"path", (dir / "plan.dxf").string()}})) std::_Exit(4);
    if (!session.run_command_json("line", json{{"points", {{0, 5}, {10, 5}}}})) std::_Exit(3);
    if (!session.run_command_json("line", json{{"points", {{0, 9}, {10, 9}}}})) std::_Exit(3);
    Autosave* state = new Autosave(new_session_id());  // never destroyed: the kill comes first
    (void)tick(*state, session);                           // takes the session lock
    if (flush_and_wait(*state, session) != 1) std::_Exit(5);
    std::raise(SIGKILL);
    std::_Exit(6);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutosaveCrash : public ::testing::Test {
protected:
    void SetUp() override {
        cmd::file::install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-autosave-crash-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "autosave");
    }
    void TearDown() override {
        set_folder("");
        fs::remove_all(dir_);
    }
    // Starts this binary again on the child test alone; answers its wait status.
    int run_child() const {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string filter = "--gtest_filter=AutosaveCrashChild.*";
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
        env_text.push_back(std::string(kChildFolderVariable) + "=" + dir_.string());
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        return status;
    }
    fs::path dir_;
};

TEST_F(AutosaveCrash, TheNextStartOffersTheCopyWithEveryChange) {
    const int status = run_child();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended otherwise, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    // The dead program's lock file is still there, but nobody holds it.
    set_folder((dir_ / "autosave").string());
    Session session;
    auto listed = session.run_command_json("drawingrecovery", json{{"action", "list"}});
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ((*listed)["files"].size(), 1u) << listed->dump();
    const std::string copy = (*listed)["files"][0]["path"];
    EXPECT_EQ((*listed)["files"][0]["drawing"], "plan.dxf");

    // The saved file holds what was saved; the copy holds the later work.
    auto saved = session.run_command_json("open", json{{"path", (dir_ / "plan.dxf").string()}});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(lines_in(session), 1u);

    auto opened = session.run_command_json("drawingrecovery", json{{"action", "open"}, {"path", copy}});
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(lines_in(session), 3u);
    EXPECT_EQ(session.current_document()->title, "plan.dxf");
    // The recovered drawing has no path: a QSAVE cannot silently replace the
    // saved file, the user saves it where they choose.
    EXPECT_EQ(session.current_document()->path, std::nullopt);

    const std::string before = read_file(dir_ / "plan.dxf");
    ASSERT_TRUE(session.run_command_json("saveas", json{{"path", (dir_ / "plan-recovered.dxf").string()}}));
    EXPECT_EQ(read_file(dir_ / "plan.dxf"), before);

    // Once dealt with, the copy is discarded and no longer offered.
    auto discarded = session.run_command_json("drawingrecovery", json{{"action", "discard"}, {"path", copy}});
    ASSERT_TRUE(discarded) << discarded.error().message();
    EXPECT_EQ((*discarded)["files"], json::array());
    EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
}  // namespace plandrix::engine::autosave
