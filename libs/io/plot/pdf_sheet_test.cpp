#include "io/plot/pdf_sheet.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "fonts/outline.hpp"
#include "io/pdf/pdf_test_support.hpp"

namespace plandrix::io::plot {
namespace {

using pdf::testing::as_text;
using pdf::testing::face_from;
using pdf::testing::junk_face;
using pdf::testing::kDejaVuSans;
using pdf::testing::PdfFile;
using render::Primitive;
using render::PrimitiveKind;
using render::Vec2;

// A metric sheet with anchors at the origin and scale 1: drawing
// millimetres land at ×72/25.4 points.
SheetPage metric_page() {
    SheetPage page;
    page.name = "Model";
    page.page_width = 595.0;
    page.page_height = 842.0;
    page.clip_box = {0.0, 0.0, 595.0, 842.0};
    return page;
}

// A sheet whose drawing units are page points, clipped to 0..100.
SheetPage point_page() {
    SheetPage page = metric_page();
    page.points_per_unit = 1.0;
    page.clip_box = {0.0, 0.0, 100.0, 100.0};
    return page;
}

Primitive stroke(std::uint32_t first, std::uint32_t count, float width_mm = 0.0f, std::uint8_t r = 0,
                 std::uint8_t transparency = 0) {
    Primitive p;
    p.kind = PrimitiveKind::Stroke;
    p.first = first;
    p.count = count;
    p.width = width_mm;
    p.r = r;
    p.transparency = transparency;
    return p;
}

struct Drawn {
    std::string file;     // the whole uncompressed file
    std::string content;  // the page's content stream
    std::vector<std::uint8_t> bytes;
};

// Writes one page uncompressed; the content is the page's first stream.
Drawn draw(const SheetPage& page, const LayerGroupMap& groups = {}, pdf::Writer* given = nullptr) {
    pdf::Writer own(pdf::Settings{false}, pdf::Metadata{std::nullopt, "Plandrix", "Plandrix"});
    pdf::Writer& w = given ? *given : own;
    PdfFontCache fonts(true);
    auto r = pdf_page(w, page, groups, fonts);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    auto bytes = w.finish();
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes) return {};
    Drawn d{as_text(*bytes), {}, *bytes};
    const auto start = d.file.find("stream\n");
    const auto end = d.file.find("\nendstream");
    if (start != std::string::npos && end != std::string::npos) d.content = d.file.substr(start + 7, end - start - 7);
    return d;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST(PdfPage, WorkedExampleStroke) {
    SheetPage page = metric_page();
    page.display_list.stroke_points = {{0, 0}, {100, 0}};
    page.display_list.primitives = {stroke(0, 2, 0.5f, 255)};
    const auto d = draw(page);
    EXPECT_NE(d.content.find("1 J 1 j [] 0 d 10 M\n1 0 0 RG\n1.417 w\n0 0 m\n283.465 0 l\nS\n"), std::string::npos)
        << d.content;
    EXPECT_NE(d.file.find("/ca 1 /CA 1"), std::string::npos);
    PdfFile file(d.bytes);
    EXPECT_EQ(file.run("qpdf --check").status, 0);

    page.display_list.primitives = {stroke(0, 2, 0.5f, 255, 40)};
    EXPECT_NE(draw(page).file.find("/CA 0.6"), std::string::npos);
}

TEST(PdfPage, StrokesOfOneStyleShareOnePath) {
    struct Case {
        const char* what;
        std::vector<Primitive> prims;
        std::vector<std::uint32_t> layers;
        std::size_t paths;
    };
    const std::vector<Case> cases{
        {"same width and colour", {stroke(0, 2), stroke(2, 2)}, {}, 1},
        {"a transparent line between", {stroke(0, 2), stroke(2, 2, 0, 0, 30), stroke(0, 2)}, {}, 3},
        {"transparent lines never share", {stroke(0, 2, 0, 0, 30), stroke(2, 2, 0, 0, 30)}, {}, 2},
        {"another colour", {stroke(0, 2), stroke(2, 2, 0, 9)}, {}, 2},
        {"another width", {stroke(0, 2), stroke(2, 2, 0.3f)}, {}, 2},
        {"a change of layer", {stroke(0, 2), stroke(2, 2)}, {0, 1}, 2},
        {"the same layer", {stroke(0, 2), stroke(2, 2)}, {1, 1}, 1},
    };
    for (const auto& c : cases) {
        pdf::Writer w(pdf::Settings{false}, pdf::Metadata{});
        LayerGroupMap groups{{0, w.add_layer("A", true)}, {1, w.add_layer("B", true)}};
        SheetPage page = point_page();
        page.display_list.stroke_points = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
        page.display_list.primitives = c.prims;
        page.display_list.layer_indices = c.layers;
        const auto d = draw(page, groups, &w);
        EXPECT_EQ(count_of(d.content, "S\n"), c.paths) << c.what << "\n" << d.content;
        EXPECT_EQ(count_of(d.content, "BDC"), count_of(d.content, "EMC")) << c.what;
        EXPECT_EQ(count_of(d.content, "BDC"), c.layers.empty() ? 0u : c.layers[0] == c.layers[1] ? 1u : 2u) << c.what;
    }
}

TEST(PdfPage, DotsPointsAndLinesAtTheClipBox) {
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        Primitive prim;
        std::string expect;  // empty: nothing drawn
    };
    Primitive point;
    point.kind = PrimitiveKind::Point;
    point.count = 1;
    Primitive ray;
    ray.kind = PrimitiveKind::InfiniteLine;
    ray.count = 2;
    ray.ray = true;
    Primitive xline = ray;
    xline.ray = false;
    Primitive image;
    image.kind = PrimitiveKind::Image;
    image.count = 1;
    const std::vector<Case> cases{
        {"two equal points: a round dot of radius 0.125", {{10, 10}, {10, 10}}, stroke(0, 2),
         "10.125 10 m\n10.125 10.069 10.069 10.125 10 10.125 c\n"},
        {"one point draws nothing", {{10, 10}}, stroke(0, 1), ""},
        {"a point of width 0 is a 0.5 square", {{10, 10}}, point, "9.75 9.75 m\n10.25 9.75 l\n10.25 10.25 l\n"},
        {"a ray ends at the clip box", {{50, 50}, {1, 0}}, ray, "50 50 m\n100 50 l\nS\n"},
        {"a ray never runs behind its base", {{50, 50}, {-1, 0}}, ray, "50 50 m\n0 50 l\nS\n"},
        {"an infinite line crosses the box", {{50, 50}, {0, 2}}, xline, "50 0 m\n50 100 l\nS\n"},
        {"far points are cut to the grown box", {{50, 50}, {1e12, 50}}, stroke(0, 2), "50 50 m\n101 50 l\nS\n"},
        {"non-finite points skip the primitive", {{50, 50}, {NAN, 50}}, stroke(0, 2), ""},
        {"an image draws nothing", {{50, 50}}, image, ""},
    };
    for (const auto& c : cases) {
        SheetPage page = point_page();
        page.display_list.stroke_points = c.points;
        page.display_list.primitives = {c.prim};
        const auto d = draw(page);
        // The clip rectangle comes first; what follows it is the drawing.
        const auto clip_end = d.content.find("W n\n");
        ASSERT_NE(clip_end, std::string::npos) << c.what;
        const std::string drawing = d.content.substr(clip_end + 4);
        if (c.expect.empty())
            EXPECT_EQ(drawing, "Q\n") << c.what;
        else
            EXPECT_NE(drawing.find(c.expect), std::string::npos) << c.what << "\n" << drawing;
    }
}

TEST(PdfPage, LinksAreWrittenOnlyForWebAndMailAddresses) {
    const std::string long_tail(2048 - std::string("https://a/").size(), 'x');
    struct Case {
        std::string url;
        std::optional<std::string> written;
    };
    const std::vector<Case> cases{
        {"https://example.com/plan", "https://example.com/plan"},
        {"  http://a b  ", "http://a%20b"},
        {"https://ü.example", "https://%C3%BC.example"},
        {"mailto:office@example.com", "mailto:office@example.com"},
        {"  JavaScript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/html,x", std::nullopt},
        {"https://a/" + long_tail, "https://a/" + long_tail},
        {"https://a/" + long_tail + "y", std::nullopt},
        {"https://a/(x)", "https://a/\\(x\\)"},
    };
    for (const auto& c : cases) {
        SheetPage page = point_page();
        page.link_areas = {LinkArea{10, 10, 20, 20, c.url}};
        const auto d = draw(page);
        if (c.written) {
            EXPECT_NE(d.file.find("/URI (" + *c.written + ")"), std::string::npos) << c.url;
            EXPECT_NE(d.file.find("/Rect [10 10 20 20 ]"), std::string::npos) << c.url;
        } else {
            EXPECT_EQ(d.file.find("/Annot"), std::string::npos) << c.url;
        }
    }
    SheetPage page = point_page();
    page.link_areas = {LinkArea{10, 10, 5, 20, "https://a"}, LinkArea{0, 0, INFINITY, 1, "https://a"}};
    EXPECT_EQ(draw(page).file.find("/Annot"), std::string::npos);
}

TEST(PdfPage, SheetsWithoutAreaOrClip) {
    pdf::Writer w(pdf::Settings{false}, pdf::Metadata{});
    PdfFontCache fonts(true);
    SheetPage flat = point_page();
    flat.page_width = 0.0;
    const auto r = pdf_page(w, flat, {}, fonts);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the sheet has no area");

    SheetPage inverted = point_page();
    inverted.clip_box = {50, 0, 10, 100};
    inverted.display_list.stroke_points = {{1, 1}, {2, 2}};
    inverted.display_list.primitives = {stroke(0, 2)};
    inverted.link_areas = {LinkArea{1, 1, 5, 5, "https://a"}};
    const auto d = draw(inverted);
    EXPECT_EQ(d.content, "");
    EXPECT_NE(d.file.find("/URI (https://a)"), std::string::npos);
}

TEST(PdfPage, LayerGroupsFollowTheDrawingLayers) {
    doc::Document document;
    document.layers.resize(3);
    document.layers[0].name = "0";
    document.layers[1].name = "Hidden (old)";
    document.layers[1].on = false;
    document.layers[2].name = std::string(1500, 'L');
    pdf::Writer w(pdf::Settings{false}, pdf::Metadata{});
    LayerGroupMap groups;
    pdf_layer_groups(groups, w, document, {1, 7, 0, 1, 2});
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_FALSE(groups.contains(7));
    SheetPage page = point_page();
    ASSERT_TRUE(draw(page, groups, &w).file.size());

    // The written groups: names escaped and cut, the off layer listed as off.
    pdf::Writer w2(pdf::Settings{false}, pdf::Metadata{});
    LayerGroupMap g2;
    pdf_layer_groups(g2, w2, document, {1, 2});
    const auto d = draw(point_page(), g2, &w2);
    EXPECT_NE(d.file.find("/Name (Hidden \\(old\\))"), std::string::npos);
    EXPECT_NE(d.file.find("/Name (" + std::string(1000, 'L') + ")"), std::string::npos);
    EXPECT_EQ(d.file.find(std::string(1001, 'L')), std::string::npos);
    EXPECT_NE(d.file.find("/OFF [4 0 R ]"), std::string::npos);

    // At most 4096 groups in a document.
    doc::Document many;
    many.layers.resize(5000);
    std::vector<std::uint32_t> all(5000);
    for (std::uint32_t i = 0; i < 5000; ++i) all[i] = i;
    pdf::Writer w3(pdf::Settings{false}, pdf::Metadata{});
    LayerGroupMap g3;
    pdf_layer_groups(g3, w3, many, all);
    EXPECT_EQ(g3.size(), kMaxLayerGroups);
    EXPECT_TRUE(g3.contains(4095));
    EXPECT_FALSE(g3.contains(4096));
}

TEST(PdfPage, FontCacheRemembersAndRefuses) {
    const auto dejavu = face_from(kDejaVuSans);
    const auto junk = junk_face();
    pdf::Writer w(pdf::Settings{}, pdf::Metadata{});

    PdfFontCache off(false);
    EXPECT_FALSE(off.font(w, dejavu));

    PdfFontCache cache(true);
    const auto first = cache.font(w, dejavu);
    ASSERT_TRUE(first);
    const auto again = cache.font(w, dejavu);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->index, first->index);
    EXPECT_FALSE(cache.font(w, junk));
    EXPECT_FALSE(cache.font(w, junk));
    EXPECT_EQ(cache.accepted(), 1u);
}

// "Hü" as two glyphs, each also drawn by a filled-triangles primitive.
SheetPage glyph_page(const fonts::FaceHandle& face, Vec2 x_axis = {10, 0}, Vec2 y_axis = {0, 10}) {
    SheetPage page = point_page();
    auto& list = page.display_list;
    list.fill_points = {{20, 20}, {25, 20}, {20, 30}, {30, 20}, {35, 20}, {30, 30}};
    Primitive tri;
    tri.kind = PrimitiveKind::Triangles;
    tri.count = 3;
    list.primitives = {tri, tri};
    list.primitives[1].first = 3;
    std::uint32_t k = 0;
    for (char32_t c : {U'H', U'\u00FC'}) {
        render::TextRun run;
        run.glyph.face = face;
        run.glyph.origin = {20.0 + 10.0 * k, 20};
        run.glyph.x_axis = x_axis;
        run.glyph.y_axis = y_axis;
        run.glyph.character = c;
        run.glyph.glyph_id = static_cast<std::uint16_t>(fonts::face_glyph(face, c).value_or(0));
        run.glyph.primitive = k++;
        list.text_runs.push_back(run);
    }
    return page;
}

TEST(PdfPage, GlyphsAreRealTextOrTheirTriangles) {
    const auto dejavu = face_from(kDejaVuSans);
    const auto junk = junk_face();
    struct Case {
        const char* what;
        SheetPage page;
        bool fonts_on;
        std::size_t texts;
        std::size_t fills;
    };
    const std::vector<Case> cases{
        {"embedded text", glyph_page(dejavu), true, 2, 0},
        {"all text as geometry", glyph_page(dejavu), false, 0, 2},
        {"a refused font falls back to triangles", glyph_page(junk), true, 0, 2},
        {"a degenerate glyph matrix draws nothing", glyph_page(dejavu, {10, 0}, {20, 0}), true, 0, 0},
    };
    for (const auto& c : cases) {
        pdf::Writer w(pdf::Settings{false}, pdf::Metadata{});
        PdfFontCache fonts(c.fonts_on);
        ASSERT_TRUE(pdf_page(w, c.page, {}, fonts)) << c.what;
        const auto bytes = w.finish();
        ASSERT_TRUE(bytes) << c.what;
        const std::string file = as_text(*bytes);
        const std::string content = file.substr(file.find("stream\n"), file.find("\nendstream") - file.find("stream\n"));
        EXPECT_EQ(count_of(content, " Tj ET"), c.texts) << c.what;
        EXPECT_EQ(count_of(content, "f\n"), c.fills) << c.what;
        if (c.texts > 0) {
            EXPECT_NE(content.find("/F0 1 Tf 10.000000 0.000000 0.000000 10.000000 20.000000 20.000000 Tm"),
                      std::string::npos)
                << content;
            PdfFile pdf(*bytes);
            EXPECT_EQ(pdf.run("qpdf --check").status, 0);
            EXPECT_NE(pdf.run("pdftotext", "-").output.find("Hü"), std::string::npos) << c.what;
        }
    }
}

TEST(PdfSheets, DocumentTitleAndChecks) {
    doc::Document document;
    struct Case {
        std::string title;
        std::string shown;
    };
    for (const auto& c : std::vector<Case>{{"", "Model"}, {std::string(1500, 'T'), std::string(1000, 'T')}}) {
        PlotOptions options;
        options.title = c.title;
        const auto bytes = pdf_sheets(document, {Sheet{doc::Space::model(), options}}, options, false);
        ASSERT_TRUE(bytes);
        PdfFile file(*bytes);
        EXPECT_EQ(file.run("qpdf --check").status, 0);
        const auto info = file.run("pdfinfo").output;
        EXPECT_NE(info.find("Title:           " + c.shown + "\n"), std::string::npos) << info.substr(0, 200);
        EXPECT_NE(info.find("Creator:         Plandrix"), std::string::npos);
    }
}

}  // namespace
}  // namespace plandrix::io::plot
