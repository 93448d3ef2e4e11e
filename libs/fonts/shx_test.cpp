#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fonts/font.hpp"
#include "fonts/measure.hpp"
#include "fonts/settings.hpp"
#include "fonts/shx.hpp"
#include "fonts/shx_test_files.hpp"

namespace plandrix::fonts {
namespace {

using namespace plandrix::fonts::testing;
using P = std::vector<Point>;

std::shared_ptr<ShxFont> parse_ok(const Bytes& b) {
    auto f = parse_shx(b);
    EXPECT_TRUE(f.has_value());
    return f ? *f : nullptr;
}

// A font of one shape (number 1) with the given program.
ShxGlyphPtr glyph_of(const Bytes& program, bool vertical_font = false, bool vertical = false) {
    Shapes s = {info("t", {6, 2, static_cast<std::uint8_t>(vertical_font ? 2 : 0)}), {1, definition("s", program)}};
    auto f = parse_ok(shape_file(s));
    return f ? shx_glyph(*f, 1, vertical) : nullptr;
}

TEST(ShxShapes, InterpreterPrograms) {
    auto g = glyph_of({1, 0x14, 0x10, 0});
    ASSERT_TRUE(g);
    ASSERT_EQ(g->strokes.size(), 1u);
    EXPECT_EQ(g->strokes[0], (P{{0, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(g->advance, (Point{1, 1}));

    EXPECT_EQ(glyph_of({1, 0x10, 2, 0x10, 1, 0x10, 0})->strokes.size(), 2u);  // pen up splits
    EXPECT_TRUE(glyph_of({1, 2, 0})->strokes.empty());                          // down then up: nothing
    EXPECT_EQ(glyph_of({3, 0, 1, 0x40, 0})->advance, (Point{4, 0}));            // divide by 0: unchanged
    EXPECT_EQ(glyph_of({3, 2, 3, 2, 1, 0x40, 0})->advance, (Point{1, 0}));      // halved twice
    EXPECT_EQ(glyph_of({8, 3, 0xFE, 9, 1, 1, 2, 2, 0, 0, 0})->advance, (Point{6, 1}));

    auto circle = glyph_of({1, 10, 1, 0x00, 0});
    ASSERT_EQ(circle->strokes.size(), 1u);
    EXPECT_EQ(circle->strokes[0].size(), 65u);  // 64 segments
    EXPECT_NEAR(circle->advance.x, 0, 1e-12);
    auto up = glyph_of({2, 10, 1, 0x00, 0});
    EXPECT_TRUE(up->strokes.empty());
    EXPECT_NEAR(up->advance.x, 0, 1e-12);
    EXPECT_NEAR(up->advance.y, 0, 1e-12);

    auto half = glyph_of({1, 12, 2, 0, 127, 0});  // bulge 127: half circle to (2, 0)
    EXPECT_NEAR(half->advance.x, 2, 1e-9);
    EXPECT_NEAR(half->advance.y, 0, 1e-9);
    double lowest = 0;
    for (const auto& p : half->strokes[0]) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, -1, 1e-9);  // counter-clockwise from the left end passes below
}

TEST(ShxShapes, VerticalOnlyCommands) {
    const Bytes prog = {1, 14, 0x10, 0x14, 0};
    EXPECT_EQ(glyph_of(prog, true, false)->advance, (Point{0, 1}));  // horizontal text skips the vector
    EXPECT_EQ(glyph_of(prog, true, true)->advance, (Point{1, 1}));
    EXPECT_EQ(glyph_of(prog, false, false)->advance, (Point{1, 1}));
}

TEST(ShxShapes, FailingProgramsGiveNoGlyph) {
    EXPECT_FALSE(glyph_of({7, 9, 0}));           // missing subshape
    EXPECT_FALSE(glyph_of({7, 1, 0}));           // calls itself: depth limit
    EXPECT_FALSE(glyph_of({8, 5}));              // operands run past the end
    EXPECT_FALSE(glyph_of({4, 255, 4, 255, 4, 255, 0}));  // scale above 1e7
    Bytes pushes;
    for (int i = 0; i < 65; ++i) pushes.push_back(5);
    EXPECT_FALSE(glyph_of(pushes));
    // Shape 1 calls shape 2 many times, shape 2 is many no-ops: more than the step limit.
    Bytes calls, noops(30000, 15);
    for (int i = 0; i < 30000; ++i) {
        calls.push_back(7);
        calls.push_back(2);
    }
    auto f = parse_ok(shape_file({{1, definition("a", calls)}, {2, definition("b", noops)}}));
    EXPECT_FALSE(shx_glyph(*f, 1, false));
    EXPECT_TRUE(shx_glyph(*f, 2, false));
}

TEST(ShxShapes, GlyphCacheIsEmptiedAtItsBound) {
    Shapes s;
    for (unsigned n = 1; n <= ShxFont::kGlyphCacheMax + 1; ++n) s.push_back({n, definition("", {0x10, 0})});
    auto f = parse_ok(shape_file(s));
    for (unsigned n = 1; n <= ShxFont::kGlyphCacheMax; ++n) shx_glyph(*f, static_cast<std::uint16_t>(n), false);
    EXPECT_EQ(f->glyph_cache_size(), ShxFont::kGlyphCacheMax);
    shx_glyph(*f, static_cast<std::uint16_t>(ShxFont::kGlyphCacheMax + 1), false);
    EXPECT_EQ(f->glyph_cache_size(), 1u);
}

TEST(ShxFiles, ParseErrorsAndKeptDefinitions) {
    EXPECT_EQ(parse_shx(Bytes(24, 'x')).error(), ShxParseError::NotShx);
    EXPECT_EQ(parse_shx(Bytes(20, 'x')).error(), ShxParseError::NotShx);
    std::vector<std::pair<unsigned, unsigned>> ranges(257, {0x81, 0x9F});
    EXPECT_EQ(parse_shx(big_font(ranges, {{0x8140, definition("", {0x10, 0})}})).error(), ShxParseError::TooLarge);
    EXPECT_EQ(parse_shx(shape_file({info("only", {6, 2})})).error(), ShxParseError::Empty);

    // The index promises a third definition the file does not hold.
    Bytes b = shape_file({{65, definition("A", {0x10, 0})}, {66, definition("B", {0x14, 0})}, {67, definition("C", {0x10, 0})}});
    b.resize(b.size() - 2);
    auto f = parse_ok(b);
    EXPECT_TRUE(f->has_shape(65));
    EXPECT_TRUE(f->has_shape(66));
    EXPECT_FALSE(f->has_shape(67));

    auto dup = parse_ok(shape_file({{65, definition("A", {0x10, 0})}, {65, definition("A2", {0x14, 0})}}));
    EXPECT_EQ(shx_glyph(*dup, 65, false)->advance, (Point{1, 0}));

    auto uni = parse_ok(unifont("Uni", {10, 3, 0, 0}, {{0x4E2D, definition("zh", {0x10, 0})}, {0, definition("", {0x14, 0})}}));
    EXPECT_EQ(uni->kind, ShxKind::UniFont);
    EXPECT_EQ(uni->name, "Uni");
    EXPECT_EQ(uni->above, 10);
    EXPECT_TRUE(uni->has_shape(0x4E2D));

    auto big = parse_ok(big_font({{0xA1, 0xFE}}, {info("Big", {8, 0, 0, 12, 0}), {0xD6D0, definition("", {0x10, 0})}}));
    EXPECT_EQ(big->cell_width, 12);  // extended big font: character width
    EXPECT_EQ(big->below, 0);
}

TEST(ShxFiles, RandomBytesNeverCrashTheParserOrInterpreter) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        Bytes b = round % 3 == 0 ? shape_file({}) : round % 3 == 1 ? big_font({{0x81, 0xFE}}, {}) : unifont("r", {}, {});
        const std::size_t extra = rng() % 400;
        for (std::size_t i = 0; i < extra; ++i) b.push_back(static_cast<std::uint8_t>(rng()));
        for (std::size_t i = 24; i < b.size() && i < 40; ++i)
            if (rng() % 2) b[i] = static_cast<std::uint8_t>(rng());
        auto f = parse_shx(b);
        if (!f) continue;
        for (const auto& [n, range] : (*f)->shapes) {
            shx_glyph(**f, n, false);
            shx_glyph(**f, n, true);
        }
    }
}

TEST(ShxFiles, FileNames) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"txt", "txt.shx"},          {"C:\\fonts\\TXT.SHX", "txt.shx"}, {"romans.ttf", nullptr},
                          {"my font", nullptr},        {".shx", nullptr},                {"a:b", nullptr},
                          {"Plandrix Stroke", nullptr}, {"../../etc/passwd", "passwd.shx"}, {"", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto got = shx_file_name(c.in);
        if (c.out) EXPECT_EQ(got.value_or("<none>"), c.out);
        else EXPECT_FALSE(got);
    }
    EXPECT_EQ(split_shx_path("a;;\"b;c\";d").size(), 3u);
    EXPECT_EQ(split_shx_path("a;;\"b;c\";d")[1], "b;c");
}

class ShxFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::filesystem::temp_directory_path() / ("plandrix_shx_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "other");
        const Shapes latin = {info("Latin", {6, 2}), {'A', definition("A", {1, 0x60, 0})}, {'(', definition("", {1, 0x10, 0})},
                              {')', definition("", {1, 0x14, 0})},       {127, definition("", {1, 0x12, 0})}};
        write_file(dir_ / "TXT.SHX", shape_file(latin));
        write_file(dir_ / "Mixed.Shx", shape_file(latin));
        write_file(dir_ / "gbcbig.shx", big_font({{0xA1, 0xFE}}, {info("GB", {6, 2}), {0xD6D0, definition("", {1, 0x60, 0})}}));
        write_file(dir_ / "other" / "txt.shx", shape_file({{'B', definition("B", {1, 0x10, 0})}}));
        write_file(dir_ / "notshx.shx", Bytes(100, 'x'));
        add_shx_folder(dir_ / "other");
        add_shx_folder(dir_);
        set_codepage_decoder(&tiny_decoder);
    }
    static void TearDownTestSuite() {
        set_codepage_decoder(nullptr);
        set_fontalt("");
        std::filesystem::remove_all(dir_);
    }
    static std::filesystem::path dir_;
};
std::filesystem::path ShxFolders::dir_;

TEST_F(ShxFolders, LoadsByCaseProbeAndListingAndCachesMisses) {
    auto txt = load_shx("txt");
    ASSERT_TRUE(txt);
    EXPECT_TRUE(txt->has_shape('A'));  // the drawing folder added last wins over the earlier one
    EXPECT_EQ(load_shx("TXT.shx"), txt);
    EXPECT_TRUE(load_shx("mixed"));
    EXPECT_FALSE(load_shx("notshx"));
    EXPECT_FALSE(load_shx("missing"));
    const auto gen = shx_generation();
    write_file(dir_ / "missing.shx", shape_file({{'A', definition("A", {1, 0x10, 0})}}));
    EXPECT_FALSE(load_shx("missing"));  // the miss is cached
    add_shx_folder(dir_ / "other");
    add_shx_folder(dir_);
    EXPECT_GT(shx_generation(), gen);
    EXPECT_TRUE(load_shx("missing"));   // folders changed: looked up again
}

TEST_F(ShxFolders, LookupAndCodePages) {
    auto main = load_shx("txt");
    auto big = load_shx("gbcbig");
    ASSERT_TRUE(main && big);
    struct NameCase {
        const char* name;
        CodePage page;
    };
    for (const auto& c : {NameCase{"@extfont2.shx", CodePage::ShiftJis}, NameCase{"whgtxt", CodePage::EucKr},
                          NameCase{"chineset.shx", CodePage::Big5}, NameCase{"gbcbig.shx", CodePage::Gbk},
                          NameCase{"mybig.shx", CodePage::Gbk}})
        EXPECT_EQ(big_font_codepage(main, big, c.name, false).code_page, c.page) << c.name;
    auto sjis_ranges = parse_ok(big_font({{0x81, 0x9F}}, {{0x88A4, definition("", {0x10, 0})}}));
    EXPECT_EQ(big_font_codepage(main, sjis_ranges, "mybig.shx", false).code_page, CodePage::ShiftJis);

    const ShxFontSet set = big_font_codepage(main, big, "gbcbig.shx", false);
    EXPECT_EQ(shx_lookup(set, U'\u4E2D')->shape, 0xD6D0);
    EXPECT_EQ(shx_lookup(set, U'\u4E2D')->font, big.get());
    EXPECT_EQ(shx_lookup(set, U'\u00B0')->shape, 127);  // no 256 and no 0xB0: the 127 shape
    EXPECT_FALSE(shx_lookup(set, U'\u20AC'));           // Windows-1252 0x80 is never shape 128
    auto narrow = parse_ok(big_font({{0xA1, 0xB0}}, {{0xD6D0, definition("", {0x10, 0})}}));
    EXPECT_FALSE(shx_big_lookup(big_font_codepage(nullptr, narrow, "gb", false), U'\u4E2D'));  // lead byte outside
}

TEST(ShxLookup, HebrewShapeFilesAndUnicodeUnifonts) {
    Shapes hebrew;
    for (unsigned n = 224; n <= 250; ++n) hebrew.push_back({n, definition("", {0x10, 0})});
    auto heb = parse_ok(shape_file(hebrew));
    EXPECT_EQ(shx_hebrew_layout(*heb), std::make_pair(true, false));
    const ShxFontSet set{CodePage::Gbk, heb, nullptr, false};
    EXPECT_EQ(shx_main_lookup(set, U'\u05D0')->shape, 224);
    EXPECT_EQ(shx_main_lookup(set, U'\u05EA')->shape, 250);
    EXPECT_FALSE(shx_main_lookup(set, U'\U00010000'));

    auto uni = parse_ok(unifont("U", {6, 2, 0, 0}, {{0x4E2D, definition("", {0x10, 0})}, {0x2300, definition("", {0x14, 0})},
                                                   {0xB0, definition("", {0x10, 0})}, {256, definition("", {0x14, 0})}}));
    const ShxFontSet uset{CodePage::Gbk, uni, nullptr, false};
    EXPECT_EQ(shx_lookup(uset, U'\u4E2D')->shape, 0x4E2D);
    EXPECT_EQ(shx_lookup(uset, U'\u2300')->shape, 0x2300);
    EXPECT_EQ(shx_lookup(uset, U'\u00B0')->shape, 0xB0);  // a Unicode unifont asks for the character first
}

TEST_F(ShxFolders, LayoutMirrorsAndFallsBack) {
    const ShxFontSet set = big_font_codepage(load_shx("txt"), nullptr, "", false);
    auto g = layout_shx_text(set, "A", 6, 1, 0);
    ASSERT_EQ(g.strokes.size(), 1u);
    EXPECT_EQ(g.strokes[0], (P{{0, 0}, {6, 0}}));
    EXPECT_DOUBLE_EQ(g.advance, 6);
    EXPECT_DOUBLE_EQ(Font::advance_width(set, "AAA", 6, 1), layout_shx_text(set, "AAA", 6, 1, 0).advance);

    // In a right-to-left run "(" takes the shape of ")", which draws upward.
    auto rtl = layout_shx_text(set, "\xD7\x90(", 6, 1, 0);
    bool vertical_stroke = false;
    for (const auto& s : rtl.strokes)
        if (s.size() == 2 && s[0].x == s[1].x && s[1].y > s[0].y) vertical_stroke = true;
    EXPECT_TRUE(vertical_stroke);

    // "Z" has no shape: stroke font glyph and advance.
    EXPECT_NEAR(layout_shx_text(set, "Z", 6, 1, 0).advance, char_advance('Z', 6, 1), 1e-12);
    EXPECT_DOUBLE_EQ(layout_shx_text(set, "\xE2\x80\x8D", 6, 1, 0).advance, 0);
    EXPECT_DOUBLE_EQ(layout_shx_text(set, "", 6, 1, 0).advance, 0);
}

TEST_F(ShxFolders, ResolveFontOrder) {
    for (const char* n : {"Plandrix Stroke", " plandrix STROKE ", ""})
        EXPECT_TRUE(resolve_font(n, "", false).is_stroke()) << n;
    auto big_only = resolve_font("", "gbcbig", false);
    ASSERT_TRUE(big_only.shx());
    EXPECT_FALSE(big_only.shx()->main);
    EXPECT_TRUE(big_only.shx()->big);

    set_fontalt("txt, gbcbig");
    auto alt = resolve_font("nosuchfont", "nosuchbig", false);
    ASSERT_TRUE(alt.shx());
    EXPECT_EQ(alt.shx()->main, load_shx("txt"));
    EXPECT_EQ(alt.shx()->big, load_shx("gbcbig"));
    EXPECT_TRUE(resolve_font("plandrix stroke", "", false).is_stroke());
    EXPECT_TRUE(resolve_font("Plandrix Stroke2", "", false).shx());  // not the stroke font: FONTALT serves

    set_fontalt("DejaVu Sans");
    EXPECT_TRUE(resolve_font("nosuchfont", "", false).face());
    set_fontalt("");
    EXPECT_TRUE(resolve_font("nosuchfont", "", false).is_stroke());
}

}  // namespace
}  // namespace plandrix::fonts
