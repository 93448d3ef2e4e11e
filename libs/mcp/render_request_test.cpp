#include "mcp/render_request.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/atomic.hpp"
#include "mcp/headless_backend.hpp"

namespace plandrix::mcp {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

// The size a PNG's header gives; zero when the bytes are no PNG.
Png png_of(const json& reply) {
    Png png;
    auto bytes = engine::cmd::file::base64_decode(reply.at("pngBase64").get<std::string>());
    constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!bytes || bytes->size() < 24 || !std::equal(bytes->begin(), bytes->begin() + 8, kSignature))
        return png;
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t{(*bytes)[at]} << 24) | (std::uint32_t{(*bytes)[at + 1]} << 16) |
               (std::uint32_t{(*bytes)[at + 2]} << 8) | std::uint32_t{(*bytes)[at + 3]};
    };
    png.width = be32(16);
    png.height = be32(20);
    png.bytes = std::move(*bytes);
    return png;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backend_.call("engine.execute", json{{"command", "line"}, {"params", {{"points", {{0, 0}, {40, 20}}}}}}));
    }
    json render(const json& params) {
        auto reply = backend_.call("ui.render", params);
        EXPECT_TRUE(reply) << params.dump() << ": " << (reply ? "" : reply.error());
        return reply ? *reply : json();
    }
    std::string refusal(const json& params) {
        auto reply = backend_.call("ui.render", params);
        return reply ? std::string("no error") : reply.error();
    }
    HeadlessBackend backend_;
};

TEST_F(RenderTest, ImageSizeFromTheParametersAndTheWindow) {
    struct Case {
        json params;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {json(nullptr), 1600, 1000},
        {json{{"width", 10}, {"height", 20000}}, 16, 8192},
        {json{{"width", 99.9}, {"height", "50"}}, 99, 1000},
        // A window keeps its shape: 1600 wide without a size.
        {json{{"window", {{10, 0}, {0, 20}}}}, 1600, 3200},
        {json{{"window", {{0, 0}, {40, 20}}}, {"height", 100}}, 200, 100},
        // Windows that don't count are passed over.
        {json{{"window", {{0, 0}, {0, 10}}}, {"width", 64}, {"height", 64}}, 64, 64},
        {json{{"window", {{0, 0, 0}, {1, 1}}}, {"width", 64}, {"height", 64}}, 64, 64},
        {json{{"window", {{0, 0}}}, {"width", 64}, {"height", 64}}, 64, 64},
    };
    for (const Case& c : cases) {
        const json reply = render(c.params);
        const Png png = png_of(reply);
        EXPECT_EQ(png.width, c.width) << c.params.dump();
        EXPECT_EQ(png.height, c.height) << c.params.dump();
        EXPECT_EQ(reply["width"], c.width);
        EXPECT_EQ(reply["height"], c.height);
        EXPECT_EQ(reply["truncated"], false);
    }
}

TEST_F(RenderTest, OptionErrorsAreRefusedBeforeAnythingIsDrawn) {
    const std::string use_background =
        "`: use \"dark\" (the default without a plot style), \"white\" (the default with one), \"paper\" or \"#rrggbb\"";
    const std::string tables = "default.ctb, monochrome.ctb, grayscale.ctb, default.stb, monochrome.stb";
    struct Case {
        json params;
        std::string error;
    };
    const Case cases[] = {
        {json{{"plot_style", 5}}, "`plot_style` must be a string"},
        {json{{"background", nullptr}}, "`background` must be a string"},
        {json{{"plot_style", "nosuch.ctb"}}, "unknown plot style table `nosuch.ctb`: use none or one of " + tables},
        {json{{"background", "#12345"}}, "unknown background `#12345" + use_background},
        {json{{"background", std::string(45, 'b')}}, "unknown background `" + std::string(40, 'b') + use_background},
        {json{{"plot_style", "None"}, {"background", "#ABCDEF"}}, "no error"},
        {json{{"plot_style", "MONOCHROME.CTB"}, {"background", "Paper"}}, "no error"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.params), c.error) << c.params.dump();

    // The drawing's own tables are offered too, ten at most.
    doc::Document drawing;
    for (int i = 0; i < 12; ++i) {
        doc::PlotStyleTable t;
        t.name = "own" + std::to_string(i) + ".ctb";
        drawing.plot_style_tables.push_back(t);
    }
    auto refused = render_options_from_json(drawing, json{{"plot_style", "x"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "unknown plot style table `x`: use none or one of " + tables +
                                   ", own0.ctb, own1.ctb, own2.ctb, own3.ctb, own4.ctb, own5.ctb, own6.ctb, "
                                   "own7.ctb, own8.ctb, own9.ctb and 2 more of the drawing's");
    auto own = render_options_from_json(drawing, json{{"plot_style", "OWN11.ctb"}});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->plot_style->name, "own11.ctb");
}

TEST_F(RenderTest, BackgroundDefaultsFollowThePlotStyle) {
    const doc::Document drawing;
    struct Case {
        json params;
        std::array<std::uint8_t, 3> background;
        bool table;
    };
    const Case cases[] = {
        {json::object(), kDarkBackground, false},
        {json{{"plot_style", "monochrome.ctb"}}, {255, 255, 255}, true},
        {json{{"plot_style", "none"}}, kDarkBackground, true},
        {json{{"plot_style", ""}, {"background", "WHITE"}}, {255, 255, 255}, true},
        {json{{"plot_style", "grayscale.ctb"}, {"background", "dark"}}, kDarkBackground, true},
        {json{{"background", "#0a0B0c"}}, {10, 11, 12}, false},
    };
    for (const Case& c : cases) {
        auto options = render_options_from_json(drawing, c.params);
        ASSERT_TRUE(options) << c.params.dump();
        EXPECT_EQ(options->background, c.background) << c.params.dump();
        EXPECT_EQ(options->plot_style != nullptr, c.table) << c.params.dump();
    }
}

TEST_F(RenderTest, PathWritesThePictureAndNamesTheCreatedFolder) {
    const fs::path dir = fs::temp_directory_path() / ("plandrix-render-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string target = (dir / "a" / "b.png").string();
    const json reply = render(json{{"path", target}, {"width", 32}, {"height", 32}});
    EXPECT_EQ(reply["createdFolder"], dir.string());
    std::ifstream in(target, std::ios::binary);
    const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, png_of(reply).bytes);
    // A second render into the now existing folder creates nothing.
    EXPECT_FALSE(render(json{{"path", target}, {"width", 32}, {"height", 32}}).contains("createdFolder"));
    // A folder where the file should go fails with the path first.
    fs::create_directories(dir / "c.png");
    EXPECT_EQ(refusal(json{{"path", (dir / "c.png").string()}}).rfind((dir / "c.png").string() + ": ", 0), 0u);
    fs::remove_all(dir);
}

TEST_F(RenderTest, FitFalseUsesTheShownViewAndNoDrawingIsAnError) {
    // The shown view holds only the empty corner: nothing but background.
    backend_.session().current_document()->views.model = engine::View{{1000.0, 1000.0}, 10.0, 0.0};
    const Png away = png_of(render(json{{"fit", false}, {"width", 40}, {"height", 40}}));
    const Png fitted = png_of(render(json{{"fit", "no"}, {"width", 40}, {"height", 40}}));
    EXPECT_EQ(away.width, 40u);
    EXPECT_NE(away.bytes, fitted.bytes);
    backend_.session().current_document()->views.model = engine::View{{20.0, 10.0}, 0.0, 0.0};
    EXPECT_EQ(png_of(render(json{{"fit", false}, {"width", 16}, {"height", 16}})).width, 16u);

    ASSERT_TRUE(backend_.call("engine.execute", json{{"command", "closeall"}}));
    EXPECT_EQ(refusal(json::object()), "no active document");
}

}  // namespace
}  // namespace plandrix::mcp
