// The console program run as a process: exact output, exit codes and the
// model-context server spoken to over pipes.

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/file/atomic.hpp"
#include "engine/sample_drawing.hpp"
#include "io/open.hpp"
#include "io_plot_hooks.hpp"
#include "io/raster/load_image.hpp"
#include "io/svg_read/svg_read.hpp"
#include "runners.hpp"

namespace plandrix::console {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Ran {
    int code = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs plandrix_cli with `args`, `input` on standard input and the extra
// environment entries set; standard output and error go to files.
Ran run_cli(const std::vector<std::string>& args, const std::string& input = "",
            const std::vector<std::pair<std::string, std::string>>& env = {}, const char* stdout_path = nullptr) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("plandrix_cli_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "in", std::ios::binary) << input;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open((dir / "in").c_str(), O_RDONLY);
        int out = -1;
        if (stdout_path == nullptr) {
            out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else if (std::string_view(stdout_path) == "closed pipe") {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(126);
            ::close(ends[0]);  // nobody reads: every write is a broken pipe
            out = ends[1];
        } else {
            out = ::open(stdout_path, O_WRONLY);
        }
        const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(PLANDRIX_CLI_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PLANDRIX_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ran r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdout_path == nullptr) r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    std::filesystem::remove_all(dir);
    return r;
}

std::vector<json> reply_lines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

TEST(ConsoleCommandLine, HelpVersionAndUsageErrors) {
    Ran none = run_cli({});
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_THAT(none.err, HasSubstr("plandrix-cli: headless Plandrix"));

    Ran version = run_cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_THAT(version.out, ::testing::MatchesRegex("plandrix-cli 1\\.0\\.2 \\(Plandrix 0\\.17\\.0, [0-9a-f]{40}\\)\n"));

    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"help", "run"}, {"run", "--cmd", " x", "-h"}}) {
        Ran r = run_cli(help);
        EXPECT_EQ(r.code, 0) << help[0];
        EXPECT_THAT(r.out, HasSubstr("plandrix-cli")) << help[0];
    }

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case rejected[] = {
        {{"info", "--bogus", "a.dxf"}, "--bogus"},
        {{"run", "--cmd", " line {}"}, "expected a command id, then optionally its JSON parameters"},
        {{"mcp", "--connect", "7979"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
        {{"mcp", "--connect", ":7979"}, "expected HOST:PORT"},
        {{"mcp", "--connect", "127.0.0.1:70000"}, "expected HOST:PORT"},
        {{"mcp", "--lazy"}, "--connect"},
        {{"sample", "FloorPlan", "x.dxf"}, "FloorPlan"},
        {{"run", "--export", "a.png", "--window=1,2,3"}, "expected four numbers x0,y0,x1,y1"},
        {{"run", "--export", "a.png", "--window=0,0,10 ,5"}, "x1 must be a finite number, got `10 `"},
        {{"run", "--export", "a.png", "--window=0,0,nan,5"}, "x1 must be a finite number, got `nan`"},
        {{"run", "--export", "a.png", "--window=10,0,0,5"}, "need x0 < x1 and y0 < y1 (lower-left corner first)"},
        {{"run", "--export", "a.png", "--window=0,0,0,5"}, "need x0 < x1 and y0 < y1"},
        {{"run", "--export", "a.png", "--window=0,0,2e12,5"}, "export window: coordinates must lie within"},
        {{"run", "--export", "b.dxf", "--window=0,0,10,5"},
         "--window only applies to image output (png, svg, pdf), not `b.dxf`"},
        {{"run", "--export", "b.svgz", "--view", "extents"}, "--view only applies to image output"},
        {{"run", "--window=0,0,10,5"}, "--export"},
        {{"run", "--export", "a.png", "--window=0,0,10,5", "--view", "current"}, "--view"},
    };
    for (const Case& c : rejected) {
        Ran r = run_cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
}

TEST(ConsoleInfo, AMissingDrawingFailsWithOneErrorLineAndNoOutput) {
    Ran r = run_cli({"info", "/nonexistent/plan.dxf"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, StartsWith("error: "));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

    Ran bad_name = run_cli({"info", std::string("a\xff.dxf")});
    EXPECT_EQ(bad_name.code, 1);
    EXPECT_EQ(bad_name.err, "error: a\xff.dxf: the file name is not valid Unicode\n");
}

TEST(ConsoleInfo, SummaryOfAWrittenDrawingIsSortedWithoutEntities) {
    const auto dir = std::filesystem::temp_directory_path() / ("plandrix_info_" + std::to_string(::getpid()));
    const std::string plan = (dir / "plan.dxf").string();
    ASSERT_EQ(run_cli({"sample", "floorplan", plan}).code, 0);
    Ran pretty = run_cli({"info", plan});
    ASSERT_EQ(pretty.code, 0) << pretty.err;
    EXPECT_EQ(pretty.err, "");
    const json summary = json::parse(pretty.out);
    EXPECT_EQ(summary["entityCount"], 16);
    EXPECT_FALSE(summary.contains("entities"));
    EXPECT_EQ(pretty.out, summary.dump(2) + "\n");
    EXPECT_LT(pretty.out.find("\"blockEditor\""), pretty.out.find("\"blocks\""));
    Ran compact = run_cli({"info", "--compact", plan});
    EXPECT_EQ(compact.out, summary.dump() + "\n");
    std::filesystem::remove_all(dir);
}

TEST(ConsoleCommands, CatalogIsPrettyOrCompactWithSortedMembersAndFilters) {
    Ran pretty = run_cli({"commands", "--filter", "LINE"});
    ASSERT_EQ(pretty.code, 0) << pretty.err;
    const json list = json::parse(pretty.out);
    ASSERT_FALSE(list.empty());
    EXPECT_THAT(pretty.out, StartsWith("[\n  {\n    \"aliases\": "));
    bool has_line = false, has_pline = false;
    for (const json& c : list) {
        const std::string id = c["id"], label = c["label"];
        std::string lower_label = label;
        for (char& ch : lower_label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(id.find("line") != std::string::npos || lower_label.find("line") != std::string::npos) << id;
        has_line |= id == "line";
        has_pline |= id == "pline";
    }
    EXPECT_TRUE(has_line);
    EXPECT_TRUE(has_pline);

    Ran compact = run_cli({"commands", "--compact", "--filter", "line"});
    EXPECT_EQ(compact.out, list.dump() + "\n");

    Ran none = run_cli({"commands", "--filter", "no command has this"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "[]\n");
}

TEST(ConsoleOutput, AFailingStandardOutputIsReportedOnceAndFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Ran r = run_cli({"commands"}, "", {}, "/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "plandrix-cli: can't write to stdout: No space left on device\n");
}

TEST(ConsoleOutput, AReaderThatStopsEndsOutputSilently) {
    Ran r = run_cli({"commands"}, "", {}, "closed pipe");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ConsoleRun, CommandsPrintJsonLinesAndChainTheLastHandle) {
    Ran r = run_cli({"run", "--cmd", "line {\"points\":[[0,0],[10,0]]}", "--cmd", "circle {\"center\":[0,0],\"radius\":5}"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"handles\":[\"100\"]}\n{\"handle\":\"101\"}\n");

    Ran unchained = run_cli({"run", "--cmd", "circle {\"center\":\"{last}\",\"radius\":5}"});
    EXPECT_EQ(unchained.code, 1);
    EXPECT_EQ(unchained.out, "");
    EXPECT_EQ(unchained.err,
              "error: --cmd circle: `{last}` needs an earlier --cmd in this run to have returned a handle\n");

    Ran failing = run_cli({"run", "--cmd", "nosuchcommand"});
    EXPECT_EQ(failing.code, 1);
    EXPECT_EQ(failing.err, "error: unknown command `nosuchcommand`\n");
}

TEST(ConsoleRun, SubstituteLastReplacesWholeStringsAtAnyDepth) {
    const json params = json::parse(R"({"handle":"{last}","deep":[{"handles":["{last}","x{last}"]}],"n":1})");
    auto copy = substitute_last(params, 26);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, json::parse(R"({"handle":"1A","deep":[{"handles":["1A","x{last}"]}],"n":1})"));
    EXPECT_FALSE(substitute_last(params, std::nullopt));
    EXPECT_TRUE(substitute_last(json::parse(R"({"a":"x{last}"})"), std::nullopt));
}

TEST(ConsoleSample, FloorPlanIsWrittenByExtensionAndReadsBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("plandrix_sample_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string target = (dir / "new folder" / "plan.DXF").string();
    Ran r = run_cli({"sample", "floor", target});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string bytes = slurp(target);
    EXPECT_EQ(r.err, "created the folder " + dir.string() + ", which did not exist\nwrote " + target + " (" +
                         std::to_string(bytes.size()) + " bytes)\n");

    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    auto opened = io::open(data, target);
    ASSERT_TRUE(opened) << opened.error().message();
    const doc::Document& d = opened->document;
    EXPECT_EQ(d.store(doc::Space::model())->len(), 16u);
    std::vector<std::string> layers;
    for (const doc::Layer& l : d.layers) layers.push_back(l.name);
    EXPECT_THAT(layers, ::testing::IsSupersetOf({"A-WALL", "A-DOOR", "A-GLAZ", "A-ANNO", "A-FURN"}));

    Ran svgz = run_cli({"sample", "floorplan", (dir / "plan.svgz").string()});
    EXPECT_EQ(svgz.code, 1);
    EXPECT_EQ(svgz.err, "error: unsupported file type `svgz`\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "plan.svgz"));
    std::filesystem::remove_all(dir);
}

TEST(ConsoleSample, BracketIsTheEngineSampleDrawing) {
    const auto dir = std::filesystem::temp_directory_path() / ("plandrix_bracket_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string target = (dir / "bracket.dxf").string();
    Ran r = run_cli({"sample", "bracket", target});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string bytes = slurp(target);
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    auto opened = io::open(data, target);
    ASSERT_TRUE(opened) << opened.error().message();
    const doc::Document expected = engine::build_sample_drawing();
    EXPECT_EQ(opened->document.store(doc::Space::model())->len(), expected.store(doc::Space::model())->len());
    std::filesystem::remove_all(dir);
}

TEST(ConsoleSettings, FolderChoiceFollowsOptionThenVariables) {
    const char* saved_vesko = std::getenv("VESKO_CONFIG_DIR");
    ::unsetenv("VESKO_CONFIG_DIR");
    ::unsetenv("PLANDRIX_CONFIG_DIR");
    ::setenv("APPDATA", "/tmp/appdata", 1);
    EXPECT_EQ(choose_settings_dir({}), std::filesystem::path("/tmp/appdata/Plandrix/Vesko"));
    ::setenv("PLANDRIX_CONFIG_DIR", "/tmp/p", 1);
    EXPECT_EQ(choose_settings_dir({}), std::filesystem::path("/tmp/p"));
    ::setenv("VESKO_CONFIG_DIR", "   ", 1);
    EXPECT_EQ(choose_settings_dir({}), std::nullopt);
    Settings with_option;
    with_option.config_dir = "/tmp/o";
    EXPECT_EQ(choose_settings_dir(with_option), std::filesystem::path("/tmp/o"));
    ::unsetenv("VESKO_CONFIG_DIR");
    ::unsetenv("PLANDRIX_CONFIG_DIR");
    ::unsetenv("APPDATA");
    EXPECT_EQ(choose_settings_dir({}), std::nullopt);
    if (saved_vesko) ::setenv("VESKO_CONFIG_DIR", saved_vesko, 1);
}

TEST(ConsoleMcp, JsonRpcEnvelopeAndErrors) {
    const std::string input =
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\"}}\n"
        "   \r\n"
        "{\"id\":null,\"method\":\"ping\"}\n"
        "[]\n"
        "[1]\n"
        "[{\"method\":\"notifications/initialized\"}]\n"
        "{\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"name\":\"render\"}}\n"
        "{\"id\":7,\"result\":{}}\n"
        "{\"id\":7}\n"
        "5\n"
        "{\"id\":2,\"method\":\"notifications/initialized\"}\n"
        "{\"id\":3,\"method\":\"tools/call\",\"params\":[]}\n"
        "{\"id\":4,\"method\":\"resources/read\"}\n"
        "{\"id\":5} {\"id\":6}\n"
        "{\"id\":8,\"method\":\"initialize\",\"params\":{\"protocolVersion\":5}}\n"
        "{\"id\":\"t\",\"method\":\"tools/list\"}";  // no final line feed
    Ran r = run_cli({"mcp"}, input);
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = reply_lines(r.out);
    ASSERT_EQ(lines.size(), 12u) << r.out;
    EXPECT_EQ(lines[0]["result"]["protocolVersion"], "2024-11-05");
    EXPECT_EQ(lines[0]["result"]["serverInfo"], json({{"name", "plandrix"}, {"title", "Plandrix"}, {"version", "0.17.0"}}));
    EXPECT_THAT(lines[0]["result"]["instructions"].get<std::string>(),
                ::testing::EndsWith("look with render. Backend: headless Plandrix session."));
    std::istringstream raw(r.out);
    std::string second;
    std::getline(raw, second);
    std::getline(raw, second);
    EXPECT_EQ(second, "{\"id\":null,\"jsonrpc\":\"2.0\",\"result\":{}}");
    EXPECT_EQ(lines[2], json::parse(R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"));
    EXPECT_EQ(lines[3], json::parse(R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"));
    EXPECT_EQ(lines[4], json::parse(R"({"error":{"code":-32600,"message":"missing `method`"},"id":7,"jsonrpc":"2.0"})"));
    EXPECT_EQ(lines[5]["error"]["message"], "message must be an object");
    EXPECT_EQ(lines[6], json::parse(R"({"error":{"code":-32601,"message":"method `notifications/initialized` not found"},"id":2,"jsonrpc":"2.0"})"));
    EXPECT_EQ(lines[7], json::parse(R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":3,"jsonrpc":"2.0"})"));
    EXPECT_EQ(lines[8], json::parse(R"({"error":{"code":-32002,"message":"unknown resource ``"},"id":4,"jsonrpc":"2.0"})"));
    EXPECT_EQ(lines[9]["error"]["code"], -32700);
    EXPECT_THAT(lines[9]["error"]["message"].get<std::string>(), StartsWith("parse error: "));
    EXPECT_EQ(lines[10]["result"]["protocolVersion"], "2025-06-18");
    EXPECT_EQ(lines[11]["id"], "t");
    EXPECT_EQ(lines[11]["result"]["tools"].size(), 12u);
}

TEST(ConsoleMcp, ToolsDriveTheHeadlessSession) {
    const std::string input =
        "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"command_line\",\"arguments\":{\"text\":\"circle\"}}}\n"
        "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"execute\",\"arguments\":{\"command\":\"line\",\"params\":{\"points\":[[0,0],[10,0]]}}}}\n"
        "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"execute\",\"arguments\":{\"command\":\"nosuch\"}}}\n"
        "{\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"screenshot\"}}\n"
        "{\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"cancel\"}}\n"
        "{\"id\":6,\"method\":\"resources/read\",\"params\":{\"uri\":\"plandrix://commands\"}}\n"
        "{\"id\":7,\"method\":\"tools/call\",\"params\":{\"name\":\"ui_inspect\"}}\n";
    Ran r = run_cli({"mcp"}, input);
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = reply_lines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;

    const json state = json::parse(lines[0]["result"]["content"][0]["text"].get<std::string>());
    EXPECT_FALSE(lines[0]["result"].contains("isError"));
    EXPECT_THAT(state["prompt"].get<std::string>(), StartsWith("CIRCLE "));
    EXPECT_EQ(state["running"], "circle");
    EXPECT_EQ(state["output"].back(), "Command: CIRCLE") << state;
    EXPECT_FALSE(state.contains("error")) << state;

    EXPECT_EQ(json::parse(lines[1]["result"]["content"][0]["text"].get<std::string>()), json::parse(R"({"handles":["100"]})"));
    EXPECT_EQ(lines[2]["result"], json::parse(R"({"content":[{"text":"unknown command `nosuch`","type":"text"}],"isError":true})"));
    EXPECT_EQ(lines[3]["result"]["content"][0]["text"], "no UI in headless mode; use render");
    EXPECT_FALSE(lines[4]["result"].contains("isError"));
    EXPECT_EQ(json::parse(lines[4]["result"]["content"][0]["text"].get<std::string>())["running"], nullptr);
    const json contents = lines[5]["result"]["contents"][0];
    EXPECT_EQ(contents["uri"], "plandrix://commands");
    EXPECT_TRUE(json::parse(contents["text"].get<std::string>()).is_array());
    EXPECT_EQ(lines[6]["result"]["content"][0]["text"],
              "unknown method `ui.inspect`; `control.methods` lists them (docs/control-protocol.md)");
}

// The picture of the headless session comes back as one PNG image block
// of the asked size, and a path also gets the file.
TEST(ConsoleMcp, RenderAnswersAPngOfTheAskedSize) {
    const auto dir = std::filesystem::temp_directory_path() / ("plandrix_cli_render_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string png_path = (dir / "shots" / "plan.png").string();
    const std::string input =
        "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"execute\",\"arguments\":{\"command\":\"line\","
        "\"params\":{\"points\":[[0,0],[100,50]]}}}}\n"
        "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"render\",\"arguments\":{\"width\":64,\"height\":48,"
        "\"background\":\"#FF0000\"}}}\n"
        "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"render\",\"arguments\":{\"window\":[[0,0],[100,50]],"
        "\"width\":200,\"plot_style\":\"Monochrome.ctb\",\"path\":\"" + png_path + "\"}}}\n"
        "{\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"render\",\"arguments\":{\"background\":\"#f00\"}}}\n"
        "{\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"render\",\"arguments\":{\"width\":8}}}\n";
    Ran r = run_cli({"mcp"}, input);
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = reply_lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;

    const auto picture = [](const json& result) -> std::optional<io::raster::RasterImage> {
        if (result["content"].size() != 1 || result["content"][0]["type"] != "image" ||
            result["content"][0]["mimeType"] != "image/png" || result.contains("isError"))
            return std::nullopt;
        auto bytes = engine::cmd::file::base64_decode(result["content"][0]["data"].get<std::string>());
        if (!bytes) return std::nullopt;
        auto image = io::raster::load_image(*bytes);
        if (!image) return std::nullopt;
        return std::move(*image);
    };
    const auto small = picture(lines[1]["result"]);
    ASSERT_TRUE(small) << lines[1];
    EXPECT_EQ(small->width, 64u);
    EXPECT_EQ(small->height, 48u);
    // The corner is the background asked for, and the line is drawn over it.
    EXPECT_EQ(std::vector<std::uint8_t>(small->pixels.begin(), small->pixels.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < small->pixels.size(); i += 4)
        if (small->pixels[i] != 255 || small->pixels[i + 1] != 0 || small->pixels[i + 2] != 0) ++drawn;
    EXPECT_GT(drawn, 20u);

    // A window and a width give the window's shape; the file is the picture.
    const auto windowed = picture(lines[2]["result"]);
    ASSERT_TRUE(windowed) << lines[2];
    EXPECT_EQ(windowed->width, 200u);
    EXPECT_EQ(windowed->height, 100u);
    ASSERT_TRUE(std::filesystem::exists(png_path));
    EXPECT_EQ(slurp(png_path), std::string(reinterpret_cast<const char*>(engine::cmd::file::base64_decode(
                                               lines[2]["result"]["content"][0]["data"].get<std::string>())
                                               ->data()),
                                           std::filesystem::file_size(png_path)));

    EXPECT_EQ(lines[3]["result"],
              json({{"content", {{{"type", "text"},
                                  {"text", "unknown background `#f00`: use \"dark\" (the default without a plot "
                                           "style), \"white\" (the default with one), \"paper\" or \"#rrggbb\""}}}},
                    {"isError", true}}));
    EXPECT_EQ(lines[4]["error"]["code"], -32602) << lines[4];
    std::filesystem::remove_all(dir);
}

TEST(ConsoleMcp, InvalidUtf8EndsTheServerWithAnError) {
    Ran r = run_cli({"mcp"}, "{\"id\":1,\"method\":\"ping\"}\n\xff\n{\"id\":2,\"method\":\"ping\"}\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(reply_lines(r.out).size(), 1u);
    EXPECT_EQ(r.err, "error: stream did not contain valid UTF-8\n");
}

// A stand-in control port on loopback: answers each request line with ok
// and echoes the token it was given.
class FakeControlPort {
public:
    FakeControlPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string buffer;
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                buffer.append(chunk, static_cast<std::size_t>(n));
                for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                    const json request = json::parse(buffer.substr(0, end));
                    buffer.erase(0, end + 1);
                    const std::string reply =
                        json({{"ok", true}, {"result", {{"method", request["method"]}, {"token", request.value("token", "")}}}}).dump() + "\n";
                    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            ::close(c);
        });
    }
    ~FakeControlPort() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(ConsoleMcpBridge, SendsTheTokenFileToTheLoopbackControlPort) {
    FakeControlPort control;
    const auto folder = std::filesystem::temp_directory_path() / ("plandrix_token_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("plandrix-control-" + std::to_string(control.port()) + ".token")) << "abc123\n";
    const std::string address = "127.0.0.1:" + std::to_string(control.port());
    Ran r = run_cli({"mcp", "--connect", address},
                    "{\"id\":1,\"method\":\"tools/list\"}\n"
                    "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"inspect_drawing\"}}\n",
                    {{"LOCALAPPDATA", folder.string()}});
    std::filesystem::remove_all(folder);
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = reply_lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["result"]["tools"].size(), 15u);
    EXPECT_EQ(json::parse(lines[1]["result"]["content"][0]["text"].get<std::string>()),
              json({{"method", "drawing.inspect"}, {"token", "abc123"}}));
}

TEST(ConsoleMcpBridge, RefusesToSendTheTokenOffThisMachine) {
    Ran now = run_cli({"mcp", "--connect", "192.0.2.10:7979"}, "{\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(now.code, 1);
    EXPECT_EQ(now.out, "");
    EXPECT_THAT(now.err, StartsWith("error: cannot connect to 192.0.2.10:7979: refusing to connect to 192.0.2.10:7979"));

    Ran lazy = run_cli({"mcp", "--connect", "192.0.2.10:7979", "--lazy"},
                       "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"inspect_drawing\"}}\n");
    EXPECT_EQ(lazy.code, 0);
    const auto lines = reply_lines(lazy.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["result"]["isError"], true);
    EXPECT_THAT(lines[0]["result"]["content"][0]["text"].get<std::string>(), HasSubstr("refusing to connect"));
}

// The text a shell command prints, and its exit status.
std::pair<int, std::string> shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, out};
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::filesystem::path fresh_dir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ConsoleConvert, EverySampleBecomesDxfPdfPngAndSvg) {
    const auto dir = fresh_dir("plandrix_convert_");
    std::size_t samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLANDRIX_SAMPLES_DIR)) {
        if (entry.path().extension() != ".dxf") continue;
        ++samples;
        const std::string in = entry.path().string();
        const std::string stem = entry.path().stem().string();
        const std::string original = slurp(in);
        auto source = io::open(std::vector<std::uint8_t>(original.begin(), original.end()), in);
        ASSERT_TRUE(source) << in;
        const auto* measurement = source->document.header.get("MEASUREMENT");
        const bool metric = measurement != nullptr && measurement->as_i64() == 1;
        const bool empty = source->document.model.len() == 0;

        for (const char* ext : {"dxf", "pdf", "png", "svg"}) {
            const std::string out = (dir / (stem + "." + ext)).string();
            Ran r = run_cli({"convert", in, out});
            ASSERT_EQ(r.code, 0) << in << " -> " << ext << ": " << r.err;
            EXPECT_EQ(r.out, "");
            const std::string bytes = slurp(out);
            EXPECT_THAT(r.err, ::testing::EndsWith("wrote " + out + " (" + std::to_string(bytes.size()) + " bytes)\n"));
            const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            const std::string e = ext;
            if (e == "dxf") {
                auto back = io::open(data, out);
                ASSERT_TRUE(back) << out;
                EXPECT_EQ(back->document.model.len(), source->document.model.len()) << out;
            } else if (e == "pdf") {
                const auto [check, check_text] = shell("qpdf --check '" + out + "'");
                EXPECT_EQ(check, 0) << out << "\n" << check_text;
                const auto [info, info_text] = shell("pdfinfo '" + out + "'");
                ASSERT_EQ(info, 0) << info_text;
                // Model space on the default page: A4 landscape for a metric
                // drawing, letter landscape otherwise.
                EXPECT_THAT(info_text, HasSubstr(metric ? "841.89 x 595.276 pts" : "792 x 612 pts")) << out;
                EXPECT_THAT(info_text, ::testing::ContainsRegex("Pages: +1\n")) << out;
            } else if (e == "png") {
                auto image = io::raster::load_image(data);
                ASSERT_TRUE(image) << out;
                EXPECT_EQ(image->width, 2400u);
                EXPECT_EQ(image->height, 1600u);
                std::size_t drawn = 0;
                for (std::size_t i = 0; i < image->pixels.size(); i += 4)
                    if (image->pixels[i] != 33 || image->pixels[i + 1] != 40 || image->pixels[i + 2] != 48) ++drawn;
                if (!empty) {
                    EXPECT_GT(drawn, 1000u) << out;
                }
            } else {
                auto back = io::svg_read::read_svg(data);
                ASSERT_TRUE(back) << out << ": " << back.error().message();
                if (!empty) {
                    EXPECT_GT(back->model.len(), 0u) << out;
                }
            }
        }
    }
    EXPECT_GT(samples, 0u);
    std::filesystem::remove_all(dir);
}

TEST(ConsoleConvert, FramingInPlaceAndFormatRules) {
    const auto dir = fresh_dir("plandrix_convert_rules_");
    const std::string in = (dir / "plan.dxf").string();
    ASSERT_EQ(run_cli({"sample", "bracket", in}).code, 0);
    const std::string before = slurp(in);

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const std::string dxf_out = (dir / "out.dxf").string();
    const Case cases[] = {
        {{"convert", in, dxf_out, "--window=0,0,10,10"}, 2,
         "error: --window only applies to image output (png, svg, pdf), not `" + dxf_out + "`"},
        {{"convert", in, dxf_out, "--view", "extents"}, 2,
         "error: --view only applies to image output (png, svg, pdf), not `" + dxf_out + "`"},
        {{"convert", in, (dir / "a.png").string(), "--window=0,0,10,10", "--view", "current"}, 2, "error: "},
        {{"convert", in, in}, 2,
         "error: " + in +
             " is an input file, so the result would replace the original: choose another output, or pass "
             "--in-place to overwrite it"},
        {{"convert", in, (dir / "." / "plan.dxf").string()}, 2, "is an input file"},
        {{"convert", in, (dir / "plan.svgz").string()}, 1, "error: unsupported file type `svgz`"},
    };
    for (const auto& c : cases) {
        Ran r = run_cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[2] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.err)) << c.args[2];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "plan.svgz"));
    EXPECT_FALSE(std::filesystem::exists(dxf_out));
    EXPECT_EQ(slurp(in), before);

    Ran in_place = run_cli({"convert", in, in, "--in-place"});
    EXPECT_EQ(in_place.code, 0) << in_place.err;

    // A window frames the image; missing folders are created and named first.
    const std::string nested = (dir / "new" / "deeper" / "w.svg").string();
    Ran framed = run_cli({"convert", in, nested, "--window=0,0,30,20"});
    ASSERT_EQ(framed.code, 0) << framed.err;
    EXPECT_THAT(framed.err, StartsWith("created the folder " + (dir / "new").string() + ", which did not exist\nwrote "));
    EXPECT_THAT(slurp(nested), HasSubstr("viewBox=\"0 0 30.000000 20.000000\""));

    Ran current = run_cli({"convert", in, (dir / "c.png").string(), "--view", "CURRENT"});
    EXPECT_EQ(current.code, 0) << current.err;
    std::filesystem::remove_all(dir);
}

TEST(ConsolePlotHooks, ReachThePlotEntryAndThePictureExports) {
    install_io_plot_hooks();
    const auto hooks = engine::plot_hooks::installed();
    ASSERT_TRUE(hooks && hooks->plot && hooks->export_file);
    const doc::Document drawing = engine::build_sample_drawing();
    auto svg = hooks->plot(drawing, doc::Space::model(), json{{"output", "svg"}});
    ASSERT_TRUE(svg) << svg.error();
    EXPECT_EQ(std::string(svg->begin(), svg->begin() + 4), "<svg");
    EXPECT_EQ(hooks->plot(drawing, doc::Space::model(), json{{"output", "tiff"}}).error(),
              "unsupported file type `tiff`");
    auto png = hooks->export_file(drawing, "dir/Picture.PNG", std::nullopt);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->at(1), 'P');
    EXPECT_EQ(hooks->export_file(drawing, "x.pdf", std::array{0.0, 0.0, -1.0, 1.0}).error(),
              "export window: width and height must be positive (got -1 x 1)");
}

}  // namespace
}  // namespace plandrix::console
