#include "io/plot/plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "io/plot/png_sheet.hpp"
#include "io/plot/sheet_display_list.hpp"
#include "io/plot/sheets.hpp"
#include "io/raster/load_image.hpp"

namespace plandrix::io::plot {
namespace {

using nlohmann::json;

doc::Document drawing(std::int64_t measurement) {
    doc::Document d;
    d.header.set("MEASUREMENT", doc::HeaderValue{doc::HeaderValue::Int{measurement}});
    return d;
}

doc::Handle add_line(doc::Document& d, double x0, double y0, double x1, double y1,
                     const doc::Space& space = doc::Space::model()) {
    auto h = d.add_entity(space, doc::Common{}, doc::Line{{x0, y0, 0}, {x1, y1, 0}});
    EXPECT_TRUE(h);
    return *h;
}

std::string message_of(const std::expected<Bytes, IoError>& r) { return r ? "" : r.error().message(); }

// --- Options ---------------------------------------------------------------

TEST(PlotOptions, ReadsLenientlyByTheRules) {
    const PlotOptions o = read_options(json::parse(R"({
        "width": 420, "height": 297, "scale": 2, "offset": [5, -10], "window": [[10, 20], [0, 0]],
        "margins": [5, 5, "x", 5, 5], "title": "T", "plotStyleTable": "monochrome.ctb", "paper": "A3",
        "compress": false, "layers": false, "offLayers": true, "text": "GEOMETRY", "hyperlinks": false,
        "landscape": false, "fit": false, "center": true, "lineweights": false, "plotTransparency": true,
        "links": [{"handle": "1A", "url": "  https://a.example  "}, {"handle": -5, "url": "u"},
                  {"handle": 2, "url": "   "}]})"));
    EXPECT_EQ(o.paper_size, (std::array{420.0, 297.0}));
    EXPECT_EQ(o.scale, 2.0);
    EXPECT_EQ(o.offset, (std::array{5.0, -10.0}));
    EXPECT_EQ(o.window, (std::array{0.0, 0.0, 10.0, 20.0}));
    EXPECT_EQ(o.margins, (std::array{5.0, 5.0, 5.0, 5.0}));
    EXPECT_EQ(o.title, "T");
    EXPECT_EQ(o.plot_style_table, "monochrome.ctb");
    EXPECT_EQ(o.paper, "A3");
    EXPECT_FALSE(o.compress);
    EXPECT_FALSE(o.layers);
    EXPECT_TRUE(o.off_layers);
    EXPECT_TRUE(o.text_as_geometry);
    EXPECT_FALSE(o.hyperlinks);
    EXPECT_EQ(o.landscape, false);
    EXPECT_EQ(o.fit, false);
    EXPECT_EQ(o.center, true);
    EXPECT_EQ(o.lineweights, false);
    EXPECT_EQ(o.plot_transparency, true);
    ASSERT_EQ(o.links.size(), 1u);
    EXPECT_EQ(o.links[0].handle.value, 0x1Au);
    EXPECT_EQ(o.links[0].url, "https://a.example");
}

TEST(PlotOptions, WrongOrOutOfRangeValuesCountAsAbsent) {
    struct Case {
        const char* json;
        bool (*absent)(const PlotOptions&);
    };
    const Case cases[] = {
        {R"({"width": 300})", [](const PlotOptions& o) { return !o.paper_size; }},
        {R"({"width": 0, "height": 200})", [](const PlotOptions& o) { return !o.paper_size; }},
        {R"({"scale": 0})", [](const PlotOptions& o) { return !o.scale; }},
        {R"({"scale": -1})", [](const PlotOptions& o) { return !o.scale; }},
        {R"({"margins": [1, 2, 3, 4, 5]})", [](const PlotOptions& o) { return !o.margins; }},
        {R"({"margins": [5, 5, 5, 1001]})", [](const PlotOptions& o) { return !o.margins; }},
        {R"({"window": [[0, 0], [0, 10]]})", [](const PlotOptions& o) { return !o.window; }},
        {R"({"window": [[0, 0], [5]]})", [](const PlotOptions& o) { return !o.window; }},
        {R"({"text": "geometryx"})", [](const PlotOptions& o) { return !o.text_as_geometry; }},
        {R"({"landscape": "yes", "compress": 0})", [](const PlotOptions& o) { return !o.landscape && o.compress; }},
        {R"([1, 2])", [](const PlotOptions& o) { return o.title.empty() && o.layers && !o.fit; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.absent(read_options(json::parse(c.json)))) << c.json;
    const PlotOptions long_name = read_options(json{{"plotStyleTable", std::string(300, 'x')}});
    EXPECT_EQ(long_name.plot_style_table, std::string(260, 'x'));
}

TEST(PlotOptions, OffsetIsCheckedBeforeAnyOutput) {
    const std::string message = "plot offset must contain exactly two finite values from -100000 to 100000 mm";
    for (const char* bad : {R"({"offset": [1, 2, 3]})", R"({"offset": [1, "2"]})", R"({"offset": null})",
                            R"({"offset": [100001, 0]})"}) {
        const json options = json::parse(bad);
        auto checked = parse_offset(options);
        ASSERT_FALSE(checked) << bad;
        EXPECT_EQ(checked.error(), message);
        for (const char* output : {"pdf", "png", "svg"}) {
            json with = options;
            with["output"] = output;
            EXPECT_EQ(message_of(plot(drawing(1), doc::Space::model(), with)), message) << bad << " " << output;
        }
    }
    EXPECT_TRUE(parse_offset(json::parse(R"({"offset": [100000, -100000]})")));
    EXPECT_TRUE(parse_offset(json::parse("[]")));
    EXPECT_TRUE(parse_offset(json::object()));
}

// --- Sheets and page setups ------------------------------------------------

std::vector<std::string> names(const std::vector<Sheet>& sheets) {
    std::vector<std::string> out;
    for (const auto& s : sheets) out.push_back(s.space.is_model() ? "Model" : *s.space.layout_name());
    return out;
}

TEST(PlotSheets, FormedFromPagesLayoutsOrTheCallersSpace) {
    doc::Document d = drawing(1);
    d.layouts = {doc::DrawingLayout::named("Layout2", 2), doc::DrawingLayout::named("Layout1", 1)};
    const auto formed = [&](const char* text) {
        const json j = json::parse(text);
        return plot_sheets(d, doc::Space::paper("Layout2"), j, read_options(j));
    };
    EXPECT_EQ(names(*formed(R"({"layouts": "ALL"})")), (std::vector<std::string>{"Layout1", "Layout2"}));
    EXPECT_EQ(names(*formed(R"({"layouts": ["MODEL", "layout1", "Layout1"]})")),
              (std::vector<std::string>{"Model", "Layout1", "Layout1"}));
    EXPECT_EQ(names(*formed("{}")), (std::vector<std::string>{"Layout2"}));
    EXPECT_TRUE(formed(R"({"layouts": []})")->empty());

    // pages win over layouts; each page is a fitted, centred model sheet.
    const auto pages = formed(R"({"layouts": "all", "compress": false, "lineweights": false,
        "pages": [{"window": [[0, 0], [10, 10]], "center": false, "paper": "A3", "title": "x"}]})");
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 1u);
    const PlotOptions& o = pages->front().options;
    EXPECT_TRUE(pages->front().space.is_model());
    EXPECT_EQ(o.window, (std::array{0.0, 0.0, 10.0, 10.0}));
    EXPECT_EQ(o.fit, true);
    EXPECT_FALSE(o.center);
    EXPECT_FALSE(o.compress);
    EXPECT_EQ(o.paper, "A3");
    EXPECT_EQ(o.lineweights, false);
    EXPECT_TRUE(o.title.empty());

    add_line(d, 0, 0, 1, 1);
    EXPECT_EQ(names(*formed(R"({"layouts": "all"})")), (std::vector<std::string>{"Model", "Layout1", "Layout2"}));
}

TEST(PlotSheets, RefusedWithTheirMessages) {
    doc::Document d = drawing(1);
    json too_many_pages = {{"pages", json::array()}};
    for (int i = 0; i < 257; ++i) too_many_pages["pages"].push_back(json::object());  // no window: never read
    json too_many_layouts = {{"layouts", json::array()}};
    for (int i = 0; i < 257; ++i) too_many_layouts["layouts"].push_back("Layout1");
    const std::pair<json, std::string> cases[] = {
        {json::parse(R"({"pages": {}})"), "`pages` must be a list of {window, paper?, landscape?}"},
        {too_many_pages, "at most 256 sheets fit in one PDF"},
        {too_many_layouts, "at most 256 sheets fit in one PDF"},
        {json::parse(R"({"pages": [{"window": [[0, 0], [0, 5]]}]})"), "each page needs a `window` with two corners"},
        {json::parse(R"({"layouts": [3]})"), "`layouts` must be a list of layout names"},
        {json::parse(R"({"layouts": "none"})"), "`layouts` must be a list of layout names"},
        {json::parse(R"({"layouts": ["Layout1", "Nowhere"]})"), "no layout `Nowhere`"},
        {json::parse(R"({"layouts": []})"), "there are no sheets to plot"},
        {json::parse(R"({"paper": "Z9", "width": 100, "height": 100})"), "unknown paper size `Z9`"},
    };
    for (const auto& [options, message] : cases)
        EXPECT_EQ(message_of(plot(d, doc::Space::model(), options)), message) << options.dump();
    EXPECT_EQ(message_of(plot(d, doc::Space::paper("Nowhere"), json::object())), "no layout `Nowhere`");
}

TEST(PlotSheets, LayoutPageSetupFillsTheEffectiveOptions) {
    doc::Document d = drawing(1);
    doc::PlotSettings& page = d.layouts.front().page;
    const doc::Space layout = doc::Space::paper(d.layouts.front().name);
    page.plot_area = "window";
    page.plot_window = {50, 40, 10, 20};
    page.scale_to_fit = true;
    page.center = true;

    PlotOptions given;
    given.window = std::array{0.0, 0.0, 1.0, 1.0};  // never used for a layout
    PlotOptions e = effective_options(d, layout, given);
    EXPECT_EQ(e.window, (std::array{10.0, 20.0, 50.0, 40.0}));
    EXPECT_EQ(e.fit, true);
    EXPECT_EQ(e.center, true);

    given.fit = false;
    e = effective_options(d, layout, given);
    EXPECT_FALSE(e.window);

    page.plot_area = "extents";
    e = effective_options(d, layout, PlotOptions{});
    EXPECT_EQ(e.fit, true);
    EXPECT_FALSE(e.window);

    page.plot_area = "layout";
    page.scale = 0.5;
    e = effective_options(d, layout, PlotOptions{});
    EXPECT_FALSE(e.fit);
    EXPECT_FALSE(e.scale);

    page.scale_to_fit = false;
    e = effective_options(d, layout, PlotOptions{});
    EXPECT_EQ(e.scale, 0.5);
    // Model space takes the options as they are.
    EXPECT_EQ(effective_options(d, doc::Space::model(), given).window, given.window);
}

// --- Sheet layout ------------------------------------------------------------

TEST(SheetDisplayList, MetricA4WorkedExample) {
    doc::Document d = drawing(1);
    add_line(d, 0, 0, 100, 50);
    PlotOptions o;
    o.landscape = false;
    o.margins = std::array{10.0, 10.0, 10.0, 10.0};
    auto page = sheet_display_list(d, doc::Space::model(), o, {});
    ASSERT_TRUE(page);
    const double k = 72.0 / 25.4;
    EXPECT_NEAR(page->page_width, 210 * k, 1e-9);
    EXPECT_NEAR(page->page_height, 297 * k, 1e-9);
    EXPECT_NEAR(page->scale, 1.9, 1e-12);
    EXPECT_EQ(page->region_anchor, (std::array{50.0, 25.0}));
    EXPECT_EQ(page->paper_anchor, (std::array{105.0, 148.5}));
    const auto origin = page->to_page(0, 0);
    EXPECT_NEAR(origin[0], 28.35, 0.01);
    EXPECT_NEAR(origin[1], 286.30, 0.01);
    EXPECT_NEAR(page->clip_box[0], 10 * k, 1e-9);
    EXPECT_NEAR(page->clip_box[3], 287 * k, 1e-9);
    EXPECT_EQ(page->name, "Model");
    EXPECT_FALSE(page->display_list.primitives.empty());
}

TEST(SheetDisplayList, PaperUnitsPlacementAndScale) {
    // An empty drawing: scale 1, region anchor 0, paper anchor the printable centre.
    auto empty = sheet_display_list(drawing(0), doc::Space::model(), PlotOptions{}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->scale, 1.0);
    EXPECT_EQ(empty->region_anchor, (std::array{0.0, 0.0}));
    EXPECT_EQ(empty->points_per_unit, 72.0);
    EXPECT_NEAR(empty->page_width, 792.0, 1e-9);  // imperial letter, landscape: 11 x 8.5 inches
    EXPECT_NEAR(empty->page_height, 612.0, 1e-9);
    EXPECT_NEAR(empty->paper_anchor[0], 5.5, 1e-12);
    PlotOptions portrait;
    portrait.landscape = false;
    EXPECT_NEAR(sheet_display_list(drawing(0), doc::Space::model(), portrait, {})->page_width, 612.0, 1e-9);

    doc::Document metric = drawing(1);
    add_line(metric, 0, 0, 20, 10);
    PlotOptions offset;
    offset.center = false;
    offset.offset = std::array{5.0, 10.0};
    offset.margins = std::array{10.0, 10.0, 10.0, 10.0};
    auto placed = sheet_display_list(metric, doc::Space::model(), offset, {});
    EXPECT_EQ(placed->region_anchor, (std::array{0.0, 0.0}));
    EXPECT_EQ(placed->paper_anchor, (std::array{15.0, 20.0}));

    PlotOptions scaled;
    scaled.fit = false;
    scaled.scale = 2.0;
    scaled.margins = std::array{-1.0, std::nan(""), 0.0, 0.0};  // count as 0
    auto at_two = sheet_display_list(metric, doc::Space::model(), scaled, {});
    EXPECT_EQ(at_two->scale, 2.0);
    EXPECT_EQ(at_two->region_anchor, (std::array{10.0, 5.0}));
    EXPECT_EQ(at_two->paper_anchor, (std::array{297.0 / 2, 105.0}));

    PlotOptions wide;
    wide.margins = std::array{150.0, 0.0, 150.0, 0.0};  // left + right ≥ paper width
    auto whole = sheet_display_list(metric, doc::Space::model(), wide, {});
    EXPECT_EQ(whole->clip_box[0], 0.0);
    EXPECT_NEAR(whole->clip_box[2], whole->page_width, 1e-9);

    // A layout plotted at scale 1 without a window is not placed.
    doc::Document d = drawing(1);
    d.layouts.front().page.paper_mm = true;
    auto layout = sheet_display_list(d, doc::Space::paper(d.layouts.front().name), PlotOptions{}, {});
    ASSERT_TRUE(layout);
    const auto p = layout->to_page(10, 20);
    EXPECT_NEAR(p[0], 10 * 72.0 / 25.4, 1e-9);
    EXPECT_NEAR(p[1], 20 * 72.0 / 25.4, 1e-9);
    EXPECT_EQ(layout->clip_box, (std::array{0.0, 0.0, layout->page_width, layout->page_height}));
}

TEST(SheetDisplayList, LinkAreasAndUsedLayers) {
    doc::Document d = drawing(1);
    const doc::Handle inside = add_line(d, 0, 0, 100, 50);
    const doc::Handle dot = d.add_entity(doc::Space::model(), doc::Common{}, doc::Point{{50, 25, 0}}).value();
    PlotOptions o;
    o.landscape = false;
    o.window = std::array{0.0, 0.0, 100.0, 50.0};
    o.margins = std::array{10.0, 10.0, 10.0, 10.0};
    const std::vector<PlotLink> links{{inside, "https://a"}, {dot, "https://b"}, {doc::Handle{0xFFFF}, "https://c"}};
    auto page = sheet_display_list(d, doc::Space::model(), o, links);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->link_areas.size(), 2u);
    const LinkArea& line = page->link_areas[0];
    EXPECT_EQ(line.url, "https://a");
    EXPECT_NEAR(line.x0, page->clip_box[0], 1e-9);  // grown by 2 points, clipped to the printable area
    const LinkArea& point = page->link_areas[1];
    EXPECT_NEAR(point.x1 - point.x0, 4.0, 1e-9);
    EXPECT_NEAR(point.y1 - point.y0, 4.0, 1e-9);
    EXPECT_EQ(page->used_layers, (std::vector<std::uint32_t>{0}));

    o.layers = false;
    EXPECT_TRUE(sheet_display_list(d, doc::Space::model(), o, {})->used_layers.empty());
    o.window = std::array{500.0, 500.0, 600.0, 600.0};  // the entities lie outside the clip box
    EXPECT_TRUE(sheet_display_list(d, doc::Space::model(), o, links)->link_areas.empty());
}

TEST(SheetDisplayList, PlotLinksAddTheDrawingsHyperlinksOnce) {
    doc::Document d = drawing(1);
    doc::Common linked;
    linked.xdata = {{1001, "PE_URL"}, {1000, " https://x "}};
    const doc::Handle a = d.add_entity(doc::Space::model(), linked, doc::Line{{0, 0, 0}, {1, 1, 0}}).value();
    const doc::Handle b = d.add_entity(doc::Space::model(), linked, doc::Line{{0, 0, 0}, {2, 2, 0}}).value();
    PlotOptions o;
    o.links = {{b, "https://given"}};
    EXPECT_EQ(plot_links(d, o), (std::vector<PlotLink>{{b, "https://given"}, {a, "https://x"}}));
    o.hyperlinks = false;
    EXPECT_EQ(plot_links(d, o), (std::vector<PlotLink>{{b, "https://given"}}));
}

// --- Entry and outputs -----------------------------------------------------

bool starts_with(const Bytes& b, std::string_view magic) {
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin(), [](char m, std::uint8_t c) {
               return static_cast<std::uint8_t>(m) == c;
           });
}

TEST(PlotEntry, OutputIsChosenByTheOutputKey) {
    doc::Document d = drawing(1);
    add_line(d, 0, 0, 10, 10);
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "%PDF-"},
        {R"({"output": 5})", "%PDF-"},
        {R"({"output": "PNG", "resolution": 50})", "\x89PNG"},
        {R"({"output": "Svg"})", "<svg"},
        {R"({"output": "svg", "center": true, "offset": [5, 5]})", "<svg"},
    };
    for (const auto& [options, magic] : cases) {
        auto bytes = plot(d, doc::Space::model(), json::parse(options));
        ASSERT_TRUE(bytes) << options << ": " << bytes.error().message();
        EXPECT_TRUE(starts_with(*bytes, magic)) << options;
    }
    EXPECT_EQ(message_of(plot(d, doc::Space::model(), json::parse(R"({"output": "Tiff"})"))),
              "unsupported file type `tiff`");
    EXPECT_EQ(message_of(plot(d, doc::Space::model(), json::parse(R"({"output": ""})"))), "unsupported file type ``");
    const char* svg_offset = "model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot";
    EXPECT_EQ(message_of(plot(d, doc::Space::model(), json::parse(R"({"output": "svg", "center": false})"))),
              svg_offset);
    EXPECT_TRUE(plot(d, doc::Space::paper("Layout1"), json::parse(R"({"output": "svg", "center": false})")));
}

TEST(PlotEntry, WritePdfChecksItsSheets) {
    const doc::Document d = drawing(1);
    EXPECT_EQ(message_of(write_pdf(d, {}, PlotOptions{})), "there are no sheets to plot");
    Sheet far{doc::Space::model(), PlotOptions{}};
    far.options.offset = std::array{0.0, 1e6};
    EXPECT_EQ(message_of(write_pdf(d, {Sheet{doc::Space::model(), PlotOptions{}}, far}, PlotOptions{})),
              "plot offset must contain two finite values within ±100000 mm");
    EXPECT_EQ(message_of(write_pdf(d, std::vector<Sheet>(257, Sheet{doc::Space::model(), PlotOptions{}}),
                                   PlotOptions{})),
              "at most 256 sheets fit in one PDF");
    PlotOptions window;
    window.window = std::array{0.0, 0.0, 10.0, 10.0};
    EXPECT_TRUE(starts_with(*export_pdf(d, doc::Space::model(), window), "%PDF-"));
}

TEST(PlotEntry, LayoutMarginsArePlottedFromACopy) {
    doc::Document d = drawing(1);
    const doc::Document before = d;
    auto bytes = plot(d, doc::Space::paper("layout1"), json::parse(R"({"margins": [20, 20, 20, 20]})"));
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(d.layouts.front().page, before.layouts.front().page);
}

TEST(PngSheet, ImageSizeWithinThePixelLimits) {
    struct Case {
        const char* what;
        double width, height, unit_mm, dpi;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"A4 at 300 dpi", 210, 297, 1, 300, 2480, 3508},
        {"letter on a metric sheet", 215.9, 279.4, 1, 300, 2550, 3300},
        {"letter on an inch sheet", 8.5, 11, 25.4, 300, 2550, 3300},
        {"A0 at 2400 dpi is reduced to 40 Mpx", 841, 1189, 1, 2400, 5319, 7520},
        {"a long strip keeps within 16384 pixels", 100000, 10, 1, 300, 16384, 2},
    };
    for (const auto& c : cases) {
        const auto s = sheet_image_size(c.width, c.height, c.unit_mm, c.dpi);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->width, c.w) << c.what;
        EXPECT_EQ(s->height, c.h) << c.what;
    }
    EXPECT_FALSE(sheet_image_size(INFINITY, 10, 1, 300));
    const std::pair<json, double> resolutions[] = {
        {json{{"resolution", 10}}, 50}, {json{{"resolution", 5000}}, 2400}, {json{{"resolution", "600"}}, 300},
        {json::object(), 300},          {json{{"resolution", 72.5}}, 72.5},
    };
    for (const auto& [options, dpi] : resolutions) EXPECT_EQ(sheet_resolution(options), dpi) << options.dump();
}

TEST(PngSheet, PaintsTheSheetWhiteOutsideThePrintableArea) {
    doc::Document d = drawing(1);
    add_line(d, 0, 0, 100, 100);
    add_line(d, 0, 100, 100, 0);
    const json options = json::parse(R"({"resolution": 50, "landscape": false, "margins": [20, 20, 20, 20]})");
    auto bytes = png_sheet(d, doc::Space::model(), options);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto image = raster::load_image(*bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 413u);  // A4 portrait at 50 dpi
    ASSERT_EQ(image->height, 585u);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t i = (std::size_t{y} * image->width + x) * 4;
        return std::array{image->pixels[i], image->pixels[i + 1], image->pixels[i + 2]};
    };
    // The crossing of the two lines sits at the page centre and is drawn.
    EXPECT_NE(pixel(206, 292), (std::array<std::uint8_t, 3>{255, 255, 255}));
    std::size_t dark = 0;
    for (std::uint32_t y = 0; y < image->height; ++y)
        for (std::uint32_t x = 0; x < image->width; ++x)
            if (pixel(x, y)[0] < 128) {
                ++dark;
                // 20 mm at 50 dpi ≈ 39 pixels of margin on every side.
                EXPECT_TRUE(x >= 39 && x < 374 && y >= 39 && y < 546) << x << "," << y;
            }
    EXPECT_GT(dark, 300u);
}

}  // namespace
}  // namespace plandrix::io::plot
