#include "engine/cmd/file/commands.hpp"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/backup.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-filecmd-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        backups_enabled = true;
        fs::remove_all(dir_);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
    std::string path(std::string_view name) const { return (dir_ / name).string(); }
    // The message of a failed run.
    std::string error_of(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_FALSE(r) << name << " " << params.dump();
        return r ? std::string() : r.error().message();
    }
    json run(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    bool modified() const {
        const DocumentEntry* d = session_.current_document();
        return d->model.get() != d->saved_model.get();
    }
    void add_line() {
        ASSERT_TRUE(session_.run_command_json("line", json{{"points", {{0, 0}, {10, 5}}}}));
    }
    fs::path dir_;
    Session session_;
};

TEST_F(FileCommandsTest, SaveAsThenOpenRoundTripsTheDrawing) {
    run("new", json{{"metric", true}});
    add_line();
    EXPECT_TRUE(modified());
    const json saved = run("saveas", json{{"path", path("plan.dxf")}});
    EXPECT_EQ(saved["path"], path("plan.dxf"));
    EXPECT_EQ(saved["version"], "2018");
    EXPECT_EQ(saved["binary"], false);
    EXPECT_EQ(saved["bytes"].get<std::uint64_t>(), fs::file_size(dir_ / "plan.dxf"));
    EXPECT_FALSE(modified());
    EXPECT_EQ(session_.current_document()->title, "plan.dxf");
    EXPECT_EQ(session_.current_document()->path, path("plan.dxf"));

    const json opened = run("open", json{{"path", path("plan.dxf")}});
    EXPECT_EQ(opened["index"], 1);
    EXPECT_EQ(opened["entities"], 1);
    EXPECT_EQ(session_.documents.size(), 2u);
    EXPECT_FALSE(modified());

    const json from_data = run("open", json{{"data", base64_encode(read(dir_ / "plan.dxf"))}, {"name", "x/in.dxf"}});
    EXPECT_FALSE(from_data.contains("entities"));
    EXPECT_EQ(session_.current_document()->title, "in.dxf");
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
}

TEST_F(FileCommandsTest, SaveAsVersionIsRecordedAndKeptByQsave) {
    run("new", json{{"metric", true}});
    const json saved = run("saveas", json{{"path", path("sub/dir/plan")}, {"version", 2004}});
    EXPECT_EQ(saved["version"], "2004");
    EXPECT_EQ(saved["createdFolder"], path("sub"));
    EXPECT_EQ(session_.current_document()->title, "plan");
    EXPECT_EQ(session_.current_document()->model->header.get_str("ACADVER", ""), "AC1018");
    EXPECT_FALSE(modified());
    EXPECT_NE(read(dir_ / "sub/dir/plan").find("AC1018"), std::string::npos);
    run("qsave", json(nullptr));
    EXPECT_NE(read(dir_ / "sub/dir/plan").find("AC1018"), std::string::npos);
}

TEST_F(FileCommandsTest, VersionWhenNoneIsAskedAndVersionErrors) {
    run("new", json{{"metric", true}});
    struct Case {
        doc::HeaderValue acadver;
        const char* year;
    };
    const Case cases[] = {
        {doc::HeaderValue::Text{"AC1009"}, "2000"},  // releases before 2004 save as 2000
        {doc::HeaderValue::Text{" ac1021 "}, "2007"},
        {doc::HeaderValue::Text{"AC1099"}, "2018"},
        {doc::HeaderValue::Text{"R14"}, "2018"},
        {doc::HeaderValue::Int{1015}, "2018"},
    };
    for (const Case& c : cases) {
        doc::make_mut(session_.current_document()->model).header.set("ACADVER", c.acadver);
        EXPECT_EQ(run("saveas", json{{"path", path("v.dxf")}})["version"], c.year) << c.acadver.to_json();
    }
    EXPECT_EQ(run("saveas", json{{"path", path("v.dxf")}, {"version", "R2018"}})["version"], "2018");
    EXPECT_EQ(run("saveas", json{{"path", path("v.dxf")}, {"version", 2013}})["version"], "2013");
    EXPECT_EQ(error_of("saveas", json{{"path", path("v.dxf")}, {"version", 2019}}),
              "invalid parameters for `saveas`: unknown version `2019` (use 2000, 2004, 2007, 2010, 2013, 2018)");
    EXPECT_EQ(error_of("saveas", json{{"path", path("v.dxf")}, {"version", std::string(50, '9')}}),
              "invalid parameters for `saveas`: unknown version `" + std::string(40, '9') +
                  "` (use 2000, 2004, 2007, 2010, 2013, 2018)");
}

TEST_F(FileCommandsTest, BinaryDrawingsAreSavedBackAsBinary) {
    run("new", json{{"metric", true}});
    run("saveas", json{{"path", path("b.dxf")}, {"binary", true}});
    ASSERT_TRUE(read(dir_ / "b.dxf").starts_with("AutoCAD Binary DXF"));
    run("open", json{{"path", path("b.dxf")}});
    add_line();
    run("qsave", json(nullptr));
    EXPECT_TRUE(read(dir_ / "b.dxf").starts_with("AutoCAD Binary DXF"));
    const std::string bytes = read(dir_ / "b.dxf");
    EXPECT_TRUE(file_looks_whole(bytes.substr(0, 4096), bytes.substr(bytes.size() - 8), bytes.size()));
}

TEST_F(FileCommandsTest, QsaveKeepsTheReplacedDrawingAsBackup) {
    run("new", json{{"metric", true}});
    run("saveas", json{{"path", path("plan.dxf")}});
    const std::string first = read(dir_ / "plan.dxf");
    add_line();
    run("qsave", json(nullptr));
    EXPECT_EQ(read(dir_ / "plan.dxf.bak"), first);
    const std::string second = read(dir_ / "plan.dxf");
    EXPECT_NE(second, first);

    backups_enabled = false;
    add_line();
    run("qsave", json(nullptr));
    EXPECT_EQ(read(dir_ / "plan.dxf.bak"), first);  // untouched with backups off
}

TEST_F(FileCommandsTest, CutDrawingNeverReplacesAGoodBackup) {
    run("new", json{{"metric", true}});
    write(dir_ / "plan.dxf", "  0\nSECTION\n  2\nHEADER\n");
    write(dir_ / "plan.dxf.bak", "good backup");
    run("saveas", json{{"path", path("plan.dxf")}});
    EXPECT_EQ(read(dir_ / "plan.dxf.bak"), "good backup");
    const std::string now = read(dir_ / "plan.dxf");
    EXPECT_TRUE(file_looks_whole(now.substr(0, 4096), now.substr(now.size() - 256), now.size()));

    // Without a backup the cut file becomes it.
    write(dir_ / "other.dxf", "  0\nSECTION\n");
    run("saveas", json{{"path", path("other.dxf")}});
    EXPECT_EQ(read(dir_ / "other.dxf.bak"), "  0\nSECTION\n");
}

TEST_F(FileCommandsTest, PicturesOpenUntitledSoSavingNeverOverwritesThem) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><line x1="0" y1="0" x2="10" y2="10" stroke="black"/></svg>)";
    write(dir_ / "pic.svg", svg);
    // A reader that takes anything: what matters is where the drawing came from.
    auto hooks = *file_hooks::installed();
    hooks.open = [](std::span<const std::uint8_t>, std::string_view) -> std::expected<doc::Document, std::string> {
        return doc::Document::new_metric();
    };
    file_hooks::install(hooks);
    run("open", json{{"path", path("pic.svg")}});
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
    EXPECT_EQ(error_of("qsave", json(nullptr)),
              "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}");
    EXPECT_EQ(read(dir_ / "pic.svg"), svg);
}

// RECOVER keeps the path of a drawing it can write back; a picture, or a
// drawing whose folder refuses the replacing write, comes back untitled so a
// later QSAVE can never overwrite the source.
TEST_F(FileCommandsTest, RecoveredSourcesThatCannotBeSavedInPlaceComeBackUntitled) {
    auto hooks = *file_hooks::installed();
    hooks.open = [](std::span<const std::uint8_t>, std::string_view) -> std::expected<doc::Document, std::string> {
        return doc::Document::new_metric();
    };
    file_hooks::install(hooks);
    write(dir_ / "pic.svg", "<svg/>");
    write(dir_ / "plan.dxf", "damaged");
    run("recover", json{{"path", path("pic.svg")}});
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
    EXPECT_EQ(error_of("qsave", json(nullptr)),
              "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}");
    EXPECT_EQ(read(dir_ / "pic.svg"), "<svg/>");
    run("recover", json{{"path", path("plan.dxf")}});
    EXPECT_EQ(session_.current_document()->path, path("plan.dxf"));

    // The superuser may write anywhere; only others see a read-only folder.
    if (::geteuid() == 0) return;
    fs::create_directory(dir_ / "locked");
    write(dir_ / "locked" / "plan.dxf", "damaged");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    run("recover", json{{"path", path("locked/plan.dxf")}});
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(FileCommandsTest, ErrorsNameTheCommandAndThePath) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.dxf").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.dxf");
    const std::pair<std::pair<std::string, json>, std::string> cases[] = {
        {{"open", json::object()}, "invalid parameters for `open`: `path` or `data` (base64) is required"},
        {{"open", json{{"path", 3}}}, "invalid parameters for `open`: `path` or `data` (base64) is required"},
        {{"open", json{{"data", "Zm9v\t"}}}, "invalid parameters for `open`: invalid base64"},
        {{"open", json{{"path", path("pipe.dxf")}}}, "invalid parameters for `open`: " + path("pipe.dxf") + ": not a regular file"},
        {{"open", json{{"path", path("folder.dxf")}}}, "invalid parameters for `open`: " + path("folder.dxf") + ": not a regular file"},
        {{"open", json{{"path", path("none.dxf")}}}, "invalid parameters for `open`: " + path("none.dxf") + ": No such file or directory"},
        {{"new", json{{"template", 1}}}, "invalid parameters for `new`: `template` must be a file path"},
        {{"new", json{{"template", path("none.dwt")}}}, "invalid parameters for `new`: template " + path("none.dwt") + ": No such file or directory"},
    };
    for (const auto& [call, message] : cases) EXPECT_EQ(error_of(call.first, call.second), message) << call.second.dump();
    EXPECT_TRUE(session_.documents.empty());

    run("new", json{{"metric", true}});
    const std::pair<json, std::string> saves[] = {
        {json::object(), "invalid parameters for `saveas`: `path` is required"},
        {json{{"path", path("a.dxf")}, {"version", "2019"}},
         "invalid parameters for `saveas`: unknown version `2019` (use 2000, 2004, 2007, 2010, 2013, 2018)"},
        {json{{"path", path("a.dxf")}, {"binary", "yes"}}, "invalid parameters for `saveas`: `binary` must be true or false"},
        {json{{"path", path("a.dwg")}, {"binary", true}}, "invalid parameters for `saveas`: binary applies to DXF files only"},
        {json{{"path", path("pipe.dxf")}}, "invalid parameters for `save`: " + path("pipe.dxf") + ": not a regular file"},
    };
    for (const auto& [params, message] : saves) EXPECT_EQ(error_of("saveas", params), message) << params.dump();
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.dxf"));
    EXPECT_FALSE(fs::exists(dir_ / "a.dxf"));
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
}

TEST_F(FileCommandsTest, NewFromTemplateIsUntitledAndCloseKeepsTheCurrentOne) {
    run("new", json{{"metric", true}});
    run("saveas", json{{"path", path("tpl.dxf")}});
    const json made = run("new", json{{"template", path("tpl.dxf")}});
    EXPECT_EQ(made["template"], path("tpl.dxf"));
    EXPECT_EQ(made["title"], "Drawing2");
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
    run("new", json{{"metric", false}});
    ASSERT_EQ(session_.documents.size(), 3u);

    session_.current = 2;
    run("close", json{{"index", 0}});
    EXPECT_EQ(session_.current, 1u);
    EXPECT_EQ(session_.current_document()->title, "Drawing3");
    EXPECT_EQ(error_of("close", json{{"index", 5}}), "invalid parameters for `close`: no such drawing");
    run("close", json(nullptr));
    run("close", json{{"index", -1}});
    EXPECT_TRUE(session_.documents.empty());
}

// A template with an empty model space opens on its limits; one with
// something drawn, or with limits that make no box, keeps the fitted view.
TEST_F(FileCommandsTest, EmptyTemplateOpensOnItsLimits) {
    struct Case {
        const char* name;
        doc::Vec3 min, max;
        bool drawn;
        std::optional<View> view;  // none: not the limits
    };
    const Case cases[] = {
        {"a3.dxf", {0, 0, 0}, {420, 297, 0}, false, View{{210, 148.5}, 297, 0}},
        {"flat.dxf", {-5, 2, 0}, {5, 2, 0}, false, std::nullopt},
        {"inverted.dxf", {10, 10, 0}, {0, 0, 0}, false, std::nullopt},
        {"drawn.dxf", {0, 0, 0}, {420, 297, 0}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        run("new", json{{"metric", true}});
        if (c.drawn) run("line", json{{"points", {{1, 1}, {2, 2}}}});
        DocumentEntry& entry = *session_.current_document();
        doc::Document drawing = *entry.model;
        drawing.header.set("LIMMIN", doc::HeaderValue::Point{c.min});
        drawing.header.set("LIMMAX", doc::HeaderValue::Point{c.max});
        entry.model = doc::make_shared_record<doc::Document>(std::move(drawing));
        run("saveas", json{{"path", path(c.name)}});
        run("new", json{{"template", path(c.name)}});
        const View view = effective_view(*session_.current_document());
        if (c.view) {
            EXPECT_EQ(view, *c.view) << c.name;
        } else {
            EXPECT_NE(view.height, 297.0) << c.name;
        }
    }
}

}  // namespace
}  // namespace plandrix::engine::cmd::file

namespace plandrix::engine::cmd::file {
namespace {

TEST_F(FileCommandsTest, SwitchBytesAndCloseAll) {
    run("new", json{{"metric", true}});
    run("saveas", json{{"path", path("plan.dxf")}});
    run("new", json{{"metric", true}});
    EXPECT_EQ(error_of("document.switch", json{{"index", "0"}}), "invalid parameters for `document.switch`: `index` is required");
    EXPECT_EQ(error_of("document.switch", json{{"index", 2}}), "invalid parameters for `document.switch`: no such drawing");
    run("document.switch", json{{"index", 0}});
    add_line();
    const json bytes = run("document.bytes", json{{"format", "dxf"}});
    const auto decoded = base64_decode(bytes["data"].get<std::string>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(bytes["bytes"], decoded->size());
    EXPECT_TRUE(modified());  // bytes write no file and leave the drawing changed
    EXPECT_EQ(session_.current_document()->path, path("plan.dxf"));
    run("closeall", json(nullptr));
    EXPECT_TRUE(session_.documents.empty());
    EXPECT_EQ(error_of("document.bytes", json::object()), "command `document.bytes` is not available right now: no drawing open");
}

// A drawing whose current layer is one it never defines: the audit finds it
// and makes layer 0 current.
constexpr std::string_view kLayerlessDxf =
    "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\nGhost\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n0\n20\n0\n11\n5\n"
    "21\n5\n0\nENDSEC\n0\nEOF\n";

TEST_F(FileCommandsTest, RecoverRepairsAndCopiesCountAsChanged) {
    write(path("damaged.dxf"), kLayerlessDxf);
    session_.settings.auditctl = true;
    const json repaired = run("recover", json{{"path", path("damaged.dxf")}});
    EXPECT_GT(repaired["errors"].get<int>(), 0);
    EXPECT_EQ(repaired["fixed"], repaired["errors"]);
    EXPECT_EQ(repaired["index"], 0);
    EXPECT_EQ(repaired["uid"], session_.documents[0].identity);
    EXPECT_TRUE(modified());
    EXPECT_EQ(session_.current_document()->path, path("damaged.dxf"));
    EXPECT_TRUE(read(path("damaged.adt")).starts_with("Audit of drawing: " + path("damaged.dxf") + "\n\n"));

    // A clean drawing by path stays unchanged and saves back in place.
    run("saveas", json{{"path", path("clean.dxf")}});
    const json clean = run("recover", json{{"path", path("clean.dxf")}});
    EXPECT_EQ(clean["errors"], 0);
    EXPECT_FALSE(modified());
    run("qsave", json(nullptr));

    // A copy is untitled, keeps the given title and counts as changed.
    run("recover", json{{"path", path("clean.dxf")}, {"copy", true}, {"title", "Plan (recovered)"}});
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
    EXPECT_EQ(session_.current_document()->title, "Plan (recovered)");
    EXPECT_TRUE(modified());

    // Bytes under an empty name are read as DXF and titled with the empty text.
    run("recover", json{{"data", base64_encode(read(path("clean.dxf")))}, {"name", ""}});
    EXPECT_EQ(session_.current_document()->title, "");
    EXPECT_EQ(session_.current_document()->path, std::nullopt);
}

TEST_F(FileCommandsTest, RecoverAndScriptRefusals) {
    const struct {
        const char* command;
        json params;
        std::string message;
    } cases[] = {
        {"recover", json::object(), "`path` or `data` (base64) is required"},
        {"recover", json{{"data", "@@"}}, "invalid base64"},
        {"recover", json{{"data", base64_encode(std::string_view("\x01\x02 not a drawing"))}, {"name", "x.dxf"}},
         "x.dxf can't be read: "},
        {"script", json::object(), "`path` or `data` (base64) is required"},
        {"script", json{{"path", path("missing.scr")}}, path("missing.scr") + ": "},
    };
    run("new", json{{"metric", true}});
    for (const auto& c : cases) {
        const std::string message = error_of(c.command, c.params);
        EXPECT_TRUE(message.starts_with(fmt::format("invalid parameters for `{}`: {}", c.command, c.message)))
            << message;
    }
    EXPECT_EQ(session_.documents.size(), 1u);
}

TEST_F(FileCommandsTest, ScriptCountsLinesAndRunsThem) {
    run("new", json{{"metric", true}});
    const json four = run("script", json{{"data", base64_encode(std::string_view("LINE\n0,0\n1,1\n\n"))}});
    EXPECT_EQ(four["lines"], 4);
    EXPECT_EQ(session_.current_document()->model->model.len(), 1u);
    write(path("two.scr"), "LINE\n2,2\n3,3\n");
    EXPECT_EQ(run("script", json{{"path", path("two.scr")}})["lines"], 3);
    EXPECT_EQ(session_.current_document()->model->model.len(), 2u);
}

TEST_F(FileCommandsTest, HistoryFromResultSplitsLines) {
    history_from_result(session_, json{{"message", "first\r\nsecond\r\n"}});
    history_from_result(session_, json{{"message", 3}});
    history_from_result(session_, json("text"));
    ASSERT_GE(session_.history_lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(session_.history_lines.end() - 2, session_.history_lines.end()),
              (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
