#include "io/pdf/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "doc/text.hpp"
#include "fonts/outline.hpp"
#include "io/pdf/pdf_test_support.hpp"

namespace plandrix::io::pdf {
namespace {

using testing::as_text;
using testing::PdfFile;

using testing::face_from;
using testing::junk_face;
using testing::kDejaVuSans;

std::uint16_t glyph_of(const fonts::FaceHandle& face, char32_t c) {
    return static_cast<std::uint16_t>(fonts::face_glyph(face, c).value_or(0));
}

Path square(float x, float y, float side) {
    Path p;
    p.move_to(x, y);
    p.line_to(x + side, y);
    p.line_to(x + side, y + side);
    p.line_to(x, y + side);
    p.close();
    return p;
}

TEST(PdfWriter, DocumentWithPagesLabelsLayersLinksAndTextPassesTheCheckers) {
    for (bool compress : {true, false}) {
        Writer w(Settings{compress}, Metadata{"Plan (rev \\2) — Bü", "Plandrix", "Plandrix"});
        const GroupRef walls = w.add_layer("Walls (new)", true);
        const GroupRef hidden = w.add_layer("Möbel", false);
        w.open_layers_panel();
        const auto face = face_from(kDejaVuSans);
        const auto font = w.load_font(face);
        ASSERT_TRUE(font);

        w.start_page(595.0f, 842.0f, "Model");
        w.add_link(10, 10, 100, 40, "https://example.com/a%20b");
        w.push_clip(square(0, 0, 500));
        ASSERT_TRUE(w.begin_optional_content(walls));
        w.set_fill(std::nullopt);
        w.set_stroke(StrokeStyle{Rgb{255, 0, 0}, 1.5f, 10.0f, 0.6f});
        Path line;
        line.move_to(0, 0);
        line.line_to(283.46f, 0);
        w.draw_path(line);
        ASSERT_TRUE(w.end_optional_content());
        ASSERT_TRUE(w.begin_optional_content(hidden));
        w.set_stroke(std::nullopt);
        w.set_fill(FillStyle{Rgb{0, 128, 0}, 0.5f});
        w.draw_path(square(300, 300, 50));
        ASSERT_TRUE(w.end_optional_content());
        ASSERT_TRUE(w.begin_optional_content(walls));
        w.set_fill(FillStyle{Rgb{0, 0, 255}, 1.0f});
        const std::string word = "Hü";
        float x = 100;
        for (char32_t c : {U'H', U'\u00FC'}) {
            const std::string text = c == U'H' ? "H" : "\u00FC";
            w.draw_glyph(*font, glyph_of(face, c), text, 1.0f, Matrix{20, 0, 0, 20, x, 400});
            x += 20;
        }
        ASSERT_TRUE(w.end_optional_content());
        w.pop_clip();
        ASSERT_TRUE(w.finish_page());
        w.start_page(792.0f, 612.0f, "Layout (1)");
        ASSERT_TRUE(w.finish_page());
        auto bytes = w.finish();
        ASSERT_TRUE(bytes) << bytes.error().message();

        PdfFile file(*bytes);
        const auto check = file.run("qpdf --check");
        EXPECT_EQ(check.status, 0) << check.output;
        const auto info = file.run("pdfinfo");
        EXPECT_NE(info.output.find("Pages:           2"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("Title:           Plan (rev \\2) — Bü"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("Producer:        Plandrix"), std::string::npos) << info.output;
        const auto sizes = file.run("pdfinfo -f 1 -l 2");
        EXPECT_NE(sizes.output.find("Page    1 size:  595 x 842 pts"), std::string::npos) << sizes.output;
        EXPECT_NE(sizes.output.find("Page    2 size:  792 x 612 pts"), std::string::npos) << sizes.output;
        const auto text = file.run("pdftotext -f 1 -l 1", "-");
        EXPECT_NE(text.output.find(word), std::string::npos) << text.output;
        const auto json = file.run("qpdf --json --json-key=pagelabels");
        EXPECT_NE(json.output.find("\"/P\": \"u:Model\""), std::string::npos) << json.output;
        EXPECT_NE(json.output.find("\"/P\": \"u:Layout (1)\""), std::string::npos) << json.output;
        EXPECT_EQ(json.output.find("\"/S\""), std::string::npos) << "labels carry no numbering style";
        if (!compress) {
            const std::string raw = as_text(*bytes);
            EXPECT_NE(raw.find("/PageMode /UseOC"), std::string::npos);
            EXPECT_NE(raw.find("/Name (Walls \\(new\\))"), std::string::npos);
            EXPECT_NE(raw.find("/Subtype /CIDFontType2"), std::string::npos);
            EXPECT_NE(raw.find("/CIDToGIDMap /Identity"), std::string::npos);
            EXPECT_NE(raw.find("/URI (https://example.com/a%20b)"), std::string::npos);
            EXPECT_NE(raw.find("/CA 0.6"), std::string::npos);
            EXPECT_NE(raw.find("1 J 1 j [] 0 d 10 M"), std::string::npos);
            // The hidden layer (object 5, after "Walls" as 4) is listed as off.
            EXPECT_NE(raw.find("5 0 obj\n<< /Type /OCG /Name <FEFF004D00F600620065006C> >>"), std::string::npos);
            EXPECT_NE(raw.find("/OFF [5 0 R ]"), std::string::npos);
        }
    }
}

TEST(PdfWriter, SubsetKeepsTheDocumentSmall) {
    struct Case {
        const char* path;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {kDejaVuSans, "A"},
             {"/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf", "\u65E5\u672C"},
             {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "\uD55C"},
         }) {
        Writer w(Settings{true}, Metadata{std::nullopt, "Plandrix", "Plandrix"});
        const auto face = face_from(c.path);
        const auto font = w.load_font(face);
        ASSERT_TRUE(font) << c.path;
        w.start_page(100, 100, "Model");
        float x = 10;
        for (std::size_t i = 0; i < c.text.size();) {
            char32_t ch = 0;
            const std::size_t len = doc::text::decode_utf8(c.text, i, ch);
            w.draw_glyph(*font, glyph_of(face, ch), c.text.substr(i, len), 1.0f, Matrix{10, 0, 0, 10, x, 10});
            x += 12;
            i += len;
        }
        ASSERT_TRUE(w.finish_page());
        auto bytes = w.finish();
        ASSERT_TRUE(bytes) << c.path;
        EXPECT_LT(bytes->size(), face.data->bytes().size() / 10) << c.path;
        PdfFile file(*bytes);
        EXPECT_EQ(file.run("qpdf --check").status, 0) << c.path;
        EXPECT_NE(file.run("pdftotext", "-").output.find(c.text), std::string::npos) << c.path;
    }
}

TEST(PdfWriter, RefusesWhatIsNotAFontAndUnbalancedSections) {
    Writer w(Settings{}, Metadata{});
    EXPECT_FALSE(w.load_font(junk_face()));
    EXPECT_FALSE(w.load_font(fonts::FaceHandle{face_from(kDejaVuSans).data, 3}));
    w.start_page(100, 100, "x");
    const auto end = w.end_optional_content();
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().message(), "optional content marks are not balanced");
    const auto foreign = w.begin_optional_content(GroupRef{5});
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().message(), "an optional content group from another document was used");
    const GroupRef g = w.add_layer("A", true);
    ASSERT_TRUE(w.begin_optional_content(g));
    const auto page = w.finish_page();
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error().kind, WriterError::Kind::Validation);

    Writer links(Settings{}, Metadata{});
    links.start_page(100, 100, "x");
    links.add_link(0, 0, NAN, 10, "https://a");
    ASSERT_TRUE(links.finish_page());
    const auto doc = links.finish();
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message(), "a link annotation has no finite bounding box");
}

TEST(PdfWriter, StringsFromDrawingsAreEscaped) {
    struct Case {
        std::string in;
        std::string out;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", "(plain)"},
             {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
             {") /Type /Catalog (", "(\\) /Type /Catalog \\()"},
             {"line\nbreak", "(line\\012break)"},
             {"ü", "<FEFF00FC>"},
             {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
             {"a\xFF", "<FEFF0061FFFD>"},
         })
        EXPECT_EQ(text_string(c.in), c.out) << c.in;
}

TEST(PdfWriter, ErrorTexts) {
    EXPECT_EQ((WriterError{WriterError::Kind::Internal, "boom"}.message()), "PDF export failed internally: boom");
    EXPECT_EQ((WriterError{WriterError::Kind::FontTooLarge, {}}.message()),
              "font exceeds the 536870912-byte embedding limit");
    EXPECT_EQ((WriterError{WriterError::Kind::UnreadableFont, {}}.message()), "font could not be read for embedding");
    EXPECT_EQ((WriterError{WriterError::Kind::BadFontVariation, {}}.message()),
              "font variation coordinates must be finite and number at most 256");
}

}  // namespace
}  // namespace plandrix::io::pdf
