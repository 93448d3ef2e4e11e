#include "engine/cmd/audit/audit.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::audit {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kLayerlessDxf =
    "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\nGhost\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n0\n20\n0\n11\n5\n"
    "21\n5\n0\nENDSEC\n0\nEOF\n";

class AuditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file::install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-audit-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "autosave");
        autosave::set_folder((dir_ / "autosave").string());
    }
    void TearDown() override {
        autosave::set_folder("");
        fs::remove_all(dir_);
    }
    std::string path(std::string_view name) const { return (dir_ / name).string(); }
    static void write(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    json run(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    std::string error_of(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_FALSE(r) << name << " " << params.dump();
        return r ? std::string() : r.error().message();
    }
    // Opens the damaged drawing as it is, without the repairs RECOVER makes.
    void open_damaged() {
        write(path("plan.dxf"), kLayerlessDxf);
        run("open", json{{"path", path("plan.dxf")}});
    }
    fs::path dir_;
    Session session_;
};

TEST_F(AuditCommandsTest, OnlyTheValueTrueRepairsAndRepairsUndo) {
    open_damaged();
    const auto before = session_.current_document()->model;
    for (const json& fix : {json("yes"), json(1), json(nullptr)}) {
        const json report = run("audit", json{{"fix", fix}});
        EXPECT_GT(report["errors"].get<int>(), 0);
        EXPECT_EQ(report["fixed"], 0);
        EXPECT_TRUE(report["message"].get<std::string>().ends_with("Run AUDIT and answer Yes to fix them."));
        EXPECT_EQ(session_.current_document()->model, before);
    }
    const json fixed = run("audit", json{{"fix", true}});
    EXPECT_EQ(fixed["fixed"], fixed["errors"]);
    EXPECT_NE(session_.current_document()->model, before);
    const json again = run("audit", json{{"fix", true}});
    EXPECT_EQ(again["errors"], 0);
    EXPECT_EQ(again["fixed"], 0);
    ASSERT_TRUE(session_.run_command_json("undo", json(nullptr)));
    EXPECT_EQ(session_.current_document()->model, before);
}

TEST_F(AuditCommandsTest, AuditLogBesideSavedDrawingsOnly) {
    session_.settings.auditctl = true;
    run("new", json{{"metric", true}});
    run("audit", json::object());
    EXPECT_TRUE(fs::is_empty(dir_ / "autosave"));
    EXPECT_FALSE(fs::exists(path("plan.adt")));
    open_damaged();
    const json report = run("audit", json::object());
    EXPECT_EQ(read(path("plan.adt")),
              "Audit of drawing: " + path("plan.dxf") + "\n\n" + report["message"].get<std::string>() + "\n");
}

TEST_F(AuditCommandsTest, DrawingRecoveryListsOpensAndDiscards) {
    const fs::path folder = dir_ / "autosave";
    const fs::path copy = folder / "plan.dxf_4120-18c2f1e6a3b_3.sv$";
    write(copy, kLayerlessDxf);
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(1));

    const json listed = run("drawingrecovery", json{{"action", "LIST"}});
    ASSERT_EQ(listed["files"].size(), 1u);
    EXPECT_EQ(listed["files"][0]["path"], copy.string());
    EXPECT_EQ(listed["files"][0]["drawing"], "plan.dxf");
    EXPECT_EQ(run("drawingrecovery", json(nullptr)), listed);

    const json opened = run("drawingrecovery", json{{"action", "open"}, {"path", copy.string()}});
    EXPECT_GT(opened["errors"].get<int>(), 0);
    EXPECT_EQ(session_.current_document()->title, "plan.dxf");
    EXPECT_EQ(session_.current_document()->path, std::nullopt);

    const std::string prefix = "invalid parameters for `drawingrecovery`: ";
    EXPECT_EQ(error_of("drawingrecovery", json{{"action", "discard"}}), prefix + "`path` is required");
    std::string other_case = copy.string();
    other_case.replace(other_case.size() - 20, 4, "PLAN");
    EXPECT_EQ(error_of("drawingrecovery", json{{"action", "discard"}, {"path", other_case}}),
              prefix + other_case + " is not a recoverable autosave file");
    EXPECT_EQ(error_of("drawingrecovery", json{{"action", "Delete"}}),
              prefix + "unknown action `delete` (list, open or discard)");

    EXPECT_EQ(run("drawingrecovery", json{{"action", "discard"}, {"path", copy.string()}})["files"], json::array());
    EXPECT_FALSE(fs::exists(copy));

    autosave::set_folder("  ");
    EXPECT_EQ(run("drawingrecovery", json::object())["files"], json::array());
}

TEST_F(AuditCommandsTest, TypedPrompts) {
    open_damaged();
    const auto before = session_.current_document()->model;
    ASSERT_TRUE(session_.submit_line("audit"));
    ASSERT_TRUE(session_.submit_line("maybe"));
    EXPECT_EQ(session_.history_lines.back(), "invalid parameters for `audit`: answer Yes or No");
    EXPECT_EQ(session_.current_document()->model, before);
    ASSERT_TRUE(session_.submit_line("n"));
    EXPECT_EQ(session_.current_document()->model, before);
    EXPECT_EQ(session_.history_lines.back(), "Run AUDIT and answer Yes to fix them.");
    ASSERT_TRUE(session_.submit_line("audit"));
    ASSERT_TRUE(session_.submit_line("YES"));
    EXPECT_NE(session_.current_document()->model, before);

    // RECOVER takes a quoted path; quotes and spaces alone cancel.
    ASSERT_TRUE(session_.submit_line("recover"));
    ASSERT_TRUE(session_.submit_line("  \"" + path("plan.dxf") + "\"  "));
    EXPECT_EQ(session_.documents.size(), 2u);
    ASSERT_TRUE(session_.submit_line("recover"));
    ASSERT_TRUE(session_.submit_line("\" \""));
    EXPECT_EQ(session_.documents.size(), 2u);

    // SCRIPT: a refused file leaves its message in the history and ends.
    ASSERT_TRUE(session_.submit_line("script"));
    ASSERT_TRUE(session_.submit_line(path("missing.scr")));
    EXPECT_TRUE(session_.history_lines.back().starts_with(path("missing.scr") + ": "));
    write(path("one.scr"), "LINE\n0,0\n4,4\n\n");
    const std::size_t lines = session_.current_document()->model->model.len();
    ASSERT_TRUE(session_.submit_line("script"));
    ASSERT_TRUE(session_.submit_line(path("one.scr")));
    EXPECT_EQ(session_.current_document()->model->model.len(), lines + 1);
}

}  // namespace
}  // namespace plandrix::engine::cmd::audit
