#include "engine/cmd/exchange/exchange.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/plot_hooks.hpp"
#include "engine/session.hpp"
#include "io/raster/load_image.hpp"

namespace plandrix::engine::cmd::exchange {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every "plot" call the engine made, with its parameters.
std::vector<json>& plot_calls() {
    static std::vector<json> calls;
    return calls;
}

// Stands in for the PLOT command, which is not in the engine yet: it writes
// or answers a small file that names the sheet it was asked for, and fails
// for a layout named "Broken".
CommandList stand_in_plot() {
    CommandSpec spec;
    spec.name = "plot";
    spec.label = "Print...";
    spec.guard = &require_document;
    spec.run = [](Session&, const json& params) -> std::expected<json, CommandError> {
        plot_calls().push_back(params);
        const std::string layout = params.value("layout", "");
        if (layout == "Broken") return std::unexpected(CommandError::invalid_params("plot", "the sheet is broken"));
        const std::string bytes = "%PDF " + layout + " " + params.value("pages", json::array()).dump();
        json result{{"format", "pdf"}, {"bytes", bytes.size()}, {"layout", layout}, {"pages", 1}};
        if (params.contains("path")) {
            const std::string path = params.at("path").get<std::string>();
            if (!file::save_document_to_path(path, bytes)) return std::unexpected(CommandError::plain("write failed"));
            result["path"] = path;
        } else {
            result["data"] = file::base64_encode(bytes);
        }
        return result;
    };
    return {spec};
}
const bool plot_registered = add_command_family(CommandFamily::LayoutPlot, &stand_in_plot);

// The picture exports answer the extension they were asked for.
void install_picture_hooks() {
    plot_hooks::install(plot_hooks::PlotHooks{
        [](const doc::Document&, const doc::Space&, const json&) -> std::expected<std::vector<std::uint8_t>, std::string> {
            return std::vector<std::uint8_t>{'%', 'P', 'D', 'F'};
        },
        [](const doc::Document&, std::string_view path,
           const std::optional<std::array<double, 4>>&) -> std::expected<std::vector<std::uint8_t>, std::string> {
            return std::vector<std::uint8_t>(path.begin(), path.end());
        }});
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plot_registered);
        file::install_io_file_hooks();
        install_picture_hooks();
        plot_calls().clear();
        dir_ = fs::temp_directory_path() / ("plandrix-exchange-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        session_.new_document(true);
    }
    void TearDown() override { fs::remove_all(dir_); }

    doc::Document& drawing() { return doc::make_mut(session_.current_document()->model); }
    void add_line(double x0, double y0, double x1, double y1) {
        ASSERT_TRUE(drawing().add_entity(doc::Space::model(), {},
                                         doc::Line{doc::Vec3{x0, y0, 0}, doc::Vec3{x1, y1, 0}}));
    }
    void add_frame(double x0, double y0, double w, double h) {
        doc::LwPolyline poly;
        for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}})
            poly.vertices.push_back(doc::PolyVertex{doc::Vec2{x, y}});
        poly.closed = true;
        ASSERT_TRUE(drawing().add_entity(doc::Space::model(), {}, poly));
    }
    json ok(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << r.error().message();
        return r ? *r : json();
    }
    std::string error_of(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_FALSE(r);
        return r ? std::string() : r.error().message();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    Session session_;
    fs::path dir_;
};

TEST_F(ExchangeTest, ExportChoosesTheFormatAndLeavesTheDocumentAlone) {
    const std::string format_error =
        "invalid parameters for `export`: `format` must be dxf, dwg, svg, png or pdf (or give a `path` with one of "
        "those extensions)";
    EXPECT_EQ(error_of("export", json()), format_error);
    EXPECT_EQ(error_of("export", json{{"path", path("plan.dwt")}}), format_error);
    EXPECT_EQ(error_of("export", json{{"path", path(".dxf")}}), format_error);

    const DocumentEntry before = *session_.current_document();
    // A given format wins over the path's extension.
    const json dxf = ok("export", json{{"path", path("plan.txt")}, {"format", "dxf"}});
    EXPECT_EQ(dxf["format"], "dxf");
    EXPECT_EQ(dxf["message"], "Exported to " + path("plan.txt"));
    const std::string text = read(path("plan.txt"));
    EXPECT_EQ(dxf["bytes"], text.size());
    EXPECT_NE(text.find("SECTION"), std::string::npos);

    const json pdf = ok("export", json{{"format", " .PDF"}});
    EXPECT_EQ(pdf["format"], "pdf");
    const auto decoded = file::base64_decode(pdf["data"].get<std::string>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "export.pdf");
    EXPECT_EQ(pdf["bytes"], decoded->size());

    const DocumentEntry& after = *session_.current_document();
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.path, before.path);
    EXPECT_EQ(after.saved_model, after.model);
}

TEST_F(ExchangeTest, ExportCreatesMissingFolders) {
    const std::string target = path("new/deeper/plan.svg");
    const json r = ok("export", json{{"path", target}});
    EXPECT_EQ(r["createdFolder"], path("new"));
    EXPECT_EQ(read(target), "export.svg");
    EXPECT_EQ(session_.history_lines.back(),
              "Created the folder " + path("new") + ", which did not exist. Check the path if you did not mean to.");
}

TEST(ExchangeNames, OutputBaseAndFileNameFilter) {
    const struct {
        std::string path, folder, stem;
    } bases[] = {
        {"/out/set.pdf", "/out", "set"},   {"/out/set", "/out", "set"},     {"/out/..", "/out", "Drawing"},
        {"/out/a.b.pdf", "/out", "a.b"},   {"/out/.pdf", "/out", ".pdf"},  {"set.pdf", "", "set"},
        {"/out/set.pdf/", "/out", "set"},  {"/", "", "Drawing"},
    };
    for (const auto& c : bases) {
        const OutputBase base = output_base(c.path);
        EXPECT_EQ(base.folder, c.folder) << c.path;
        EXPECT_EQ(base.stem, c.stem) << c.path;
    }
    EXPECT_EQ(sanitize_file_name("A/B: 1"), "A_B_ 1");
    EXPECT_EQ(sanitize_file_name("Ansicht S\u00fcd"), "Ansicht S\u00fcd");
    EXPECT_EQ(sanitize_file_name("x?*\u2192y.z-_"), "x___y.z-_");
    EXPECT_EQ(sanitize_file_name(""), "");
}

TEST_F(ExchangeTest, PublishPlotsEachSheetIntoItsOwnFile) {
    doc::Document& d = drawing();
    d.layouts.clear();
    d.layouts.push_back(doc::DrawingLayout::named("Second", 2));
    d.layouts.push_back(doc::DrawingLayout::named("A/B: 1", 1));
    d.layouts.push_back(doc::DrawingLayout::named("A?B: 1", 3));

    // An empty model space is left out; layouts follow in tab order.
    const json r = ok("publish", json{{"path", path("set.pdf")}});
    ASSERT_EQ(r["sheets"].size(), 3u);
    EXPECT_EQ(r["sheets"][0]["layout"], "A/B: 1");
    EXPECT_EQ(r["sheets"][0]["path"], path("set-A_B_ 1.pdf"));
    EXPECT_EQ(r["sheets"][1]["path"], path("set-Second.pdf"));
    // The third sheet's filtered name is the first one's: it gets a file of
    // its own instead of replacing the first.
    EXPECT_EQ(r["sheets"][2]["path"], path("set-A_B_ 1-2.pdf"));
    EXPECT_EQ(read(path("set-A_B_ 1.pdf")), "%PDF A/B: 1 []");
    EXPECT_EQ(read(path("set-A_B_ 1-2.pdf")), "%PDF A?B: 1 []");
    EXPECT_EQ(r["message"], "Published 3 sheet(s): " + path("set-A_B_ 1.pdf") + ", " + path("set-Second.pdf") + ", " +
                                path("set-A_B_ 1-2.pdf"));

    add_line(0, 0, 1, 1);
    const json data = ok("publish", json{{"layouts", {"MODEL", "second"}}});
    EXPECT_EQ(data["sheets"][0]["layout"], "Model");
    EXPECT_EQ(data["sheets"][1]["layout"], "Second");
    EXPECT_TRUE(data["sheets"][1].contains("data"));
    EXPECT_EQ(data["message"], "Published 2 sheet(s)");
}

TEST_F(ExchangeTest, PublishRefusesBadSheetListsBeforePlotting) {
    drawing().layouts.push_back(doc::DrawingLayout::named("Broken", 9));
    const std::string p = "invalid parameters for `publish`: ";
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {json{{"layouts", "Model"}}, "`layouts` must be a list of layout names"},
        {json{{"layouts", {"Model", 3}}}, "`layouts` must be a list of layout names"},
        {json{{"layouts", json::array()}}, "there are no sheets to publish"},
        {json{{"layouts", {"Nowhere"}}}, "no layout `Nowhere`"},
        {json{{"layouts", json(std::vector<std::string>(257, "Model"))}}, "at most 256 sheets can be published at once"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of("publish", c.params), p + c.message);
    EXPECT_TRUE(plot_calls().empty());
    EXPECT_EQ(error_of("publish", json{{"layouts", {"Broken"}}}),
              p + "Broken: invalid parameters for `plot`: the sheet is broken");
}

TEST_F(ExchangeTest, SheetBooksFindFramesByHeightAndPaper) {
    add_frame(0, 0, 210, 297);                // A4 upright
    add_frame(500, 0.0004, 420, 297);         // A3 sideways, same row
    add_frame(1000, 0, 300, 297);             // no paper
    add_frame(0, 1000, 210, 297.0004);        // next row
    add_frame(300, 1000, 210, 297.001);       // not a frame
    add_frame(0, 2000.0006, 210, 296.9996);   // third row
    const json r = ok("pdfbook", json{{"path", path("North^South.pdf")}});
    EXPECT_EQ(r["skipped"], 1);
    EXPECT_EQ(r["message"], "Plotted 3 book(s), 4 sheet(s)");
    ASSERT_EQ(r["books"].size(), 3u);
    EXPECT_EQ(r["books"][0]["name"], "North");
    EXPECT_EQ(r["books"][0]["pages"], 2);
    EXPECT_EQ(r["books"][1]["path"], path("South.pdf"));
    EXPECT_EQ(r["books"][2]["name"], "North_South-3");
    const json& pages = plot_calls()[0]["pages"];
    EXPECT_EQ(pages[0]["paper"], "ISO A4 (210.00 x 297.00 MM)");
    EXPECT_EQ(pages[0]["landscape"], false);
    EXPECT_EQ(pages[1]["paper"], "ISO A3 (297.00 x 420.00 MM)");
    EXPECT_EQ(pages[1]["landscape"], true);
    EXPECT_EQ(pages[0]["window"], json::parse("[[0,0],[210,297]]"));
    EXPECT_EQ(plot_calls()[0]["margins"], json::parse("[0,0,0,0]"));
}

TEST_F(ExchangeTest, SheetBooksNeverShareAFile) {
    add_frame(0, 0, 210, 297);
    add_frame(0, 500, 210, 297);
    add_frame(0, 1000, 210, 297);
    const json r = ok("pdfbook", json{{"path", path("set.pdf")}, {"names", {"A", 7, "a"}}});
    ASSERT_EQ(r["books"].size(), 3u);
    EXPECT_EQ(r["books"][0]["path"], path("A.pdf"));
    EXPECT_EQ(r["books"][1]["path"], path("a-2.pdf"));
    EXPECT_EQ(r["books"][2]["path"], path("set-3.pdf"));

    // An untitled drawing without a path answers the books as data.
    const json data = ok("pdfbook", json{{"unit", 1}});
    EXPECT_EQ(data["books"][0]["name"], "Drawing");
    EXPECT_EQ(data["books"][1]["name"], "Drawing-2");
    EXPECT_TRUE(data["books"][1].contains("data"));
}

TEST_F(ExchangeTest, SheetBooksNeedFramesAndPlotting) {
    add_frame(0, 0, 21, 29.7);
    EXPECT_EQ(error_of("pdfbook", json{{"frameHeight", 297.5}}),
              "invalid parameters for `pdfbook`: no closed polylines 297.5 mm high (sheet frames) in model space");
    EXPECT_EQ(ok("pdfbook", json{{"unit", 10}})["books"].size(), 1u);
    plot_hooks::install({});
    EXPECT_EQ(error_of("pdfbook", json()), "invalid parameters for `pdfbook`: plotting is not available in this build");
    install_picture_hooks();
}

TEST_F(ExchangeTest, AttachShareAndOrbit) {
    const std::string attach_error =
        "ATTACH is not available yet for this file: only raster images (PNG, JPEG, BMP, TIFF; see IMAGEATTACH) can be "
        "attached, PDF/DWF/DGN underlays can't be shown yet";
    for (const json& params : {json{{"path", "a.pdf"}}, json{{"path", "noext"}}, json{{"path", "dir/.png"}}, json()})
        EXPECT_EQ(error_of("attach", params), attach_error) << params.dump();
    // An image goes to image attachment, whatever the case of its extension.
    EXPECT_NE(error_of("attach", json{{"path", "a.PNG"}}), attach_error);
    EXPECT_EQ(error_of("share", json{{"x", 1}}),
              "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the "
              "drawing and send the file");
    EXPECT_EQ(error_of("3dorbit", json()), "3DORBIT is not available yet: Plandrix draws in 2D (plan view) only");
}

TEST(ExchangeCatalog, AliasesUndoAndGuard) {
    EXPECT_EQ(resolve_command("pdfb"), "pdfbook");
    EXPECT_EQ(resolve_command("PRINTPDF"), "pdfbook");
    EXPECT_EQ(resolve_command("3do"), "3dorbit");
    EXPECT_EQ(resolve_command("orbit"), "3dorbit");
    EXPECT_EQ(resolve_command("pre"), "preview");
    for (const CommandSpec& row : commands())
        EXPECT_EQ(row.records_undo, row.name == "import" || row.name == "attach") << row.name;
    Session empty;
    for (const char* name : {"import", "export", "preview", "publish", "pdfbook", "attach", "share", "3dorbit"}) {
        auto r = empty.run_command_json(name, json());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), fmt::format("command `{}` is not available right now: no drawing open", name));
    }
}

// The preview decoded: its size and whether any pixel is not white.
struct Picture {
    std::uint32_t width = 0, height = 0;
    bool drawn = false;
};
Picture decode(const json& result) {
    const auto bytes = file::base64_decode(result.at("data").get<std::string>());
    EXPECT_TRUE(bytes);
    auto image = io::raster::load_image(*bytes);
    EXPECT_TRUE(image);
    Picture p{image->width, image->height, false};
    for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4)
        if (image->pixels[i] != 255 || image->pixels[i + 1] != 255 || image->pixels[i + 2] != 255) p.drawn = true;
    return p;
}

TEST_F(ExchangeTest, PreviewSizesTheSheet) {
    const json blank = ok("preview", json());
    EXPECT_EQ(blank["paper"], "ISO A4 (210.00 x 297.00 MM)");
    EXPECT_EQ(blank["layout"], "Model");
    const Picture empty = decode(blank);
    EXPECT_EQ(empty.width, 1200u);
    EXPECT_EQ(empty.height, 848u);
    EXPECT_FALSE(empty.drawn);

    add_line(0, 0, 100, 50);
    EXPECT_TRUE(decode(ok("preview", json{{"width", 300}})).drawn);

    const struct {
        json width;
        std::uint32_t pixels;
    } widths[] = {{10, 16}, {100000, 4096}, {-5, 1200}, {640.5, 1200}, {"300", 1200}};
    for (const auto& c : widths) EXPECT_EQ(ok("preview", json{{"width", c.width}})["width"], c.pixels) << c.width;

    const json letter = ok("preview", json{{"paper", "Letter"}, {"width", 100}});
    EXPECT_EQ(letter["paper"], "ANSI A (8.50 x 11.00 Inches)");
    EXPECT_EQ(error_of("preview", json{{"paper", "A9"}}), "invalid parameters for `preview`: unknown paper size `A9`");
    EXPECT_EQ(error_of("preview", json{{"fit", false}, {"scale", 1e-310}}),
              "invalid parameters for `preview`: the drawing is too large to preview at this scale");
}

TEST_F(ExchangeTest, PreviewOfAnImperialDrawingAndOfALayout) {
    session_.new_document(false);
    const json r = ok("preview", json());
    EXPECT_EQ(r["paper"], "ANSI A (8.50 x 11.00 Inches)");
    EXPECT_EQ(r["height"], 927);
    const json layout = ok("preview", json{{"layout", "LAYOUT1"}, {"width", 200}});
    EXPECT_EQ(layout["layout"], "Layout1");
    EXPECT_EQ(error_of("preview", json{{"layout", "Nowhere"}}), "invalid parameters for `preview`: no layout `Nowhere`");
}

}  // namespace
}  // namespace plandrix::engine::cmd::exchange
