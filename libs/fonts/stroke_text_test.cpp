#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/glyph_geometry.hpp"
#include "fonts/measure.hpp"
#include "fonts/stroke_font.hpp"
#include "fonts/text_codes.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {
namespace {

using P = std::vector<Point>;

TEST(GlyphGeometry, AppendRenumbersRecordsAndTransformTurnsEdges) {
    GlyphGeometry a;
    for (int i = 0; i < 3; ++i) a.outlines.push_back({{{0, 0}, {1, 0}, {0, 1}, {0, 0}}});
    GlyphGeometry b;
    GlyphRecord r;
    r.x_edge = {5, 0};
    b.add_outline({}, &r);
    b.add_outline({}, &r);
    a.append(b);
    ASSERT_EQ(a.glyph_records.size(), 2u);
    EXPECT_EQ(a.glyph_records[0].outline_index, 3u);
    EXPECT_EQ(a.glyph_records[1].outline_index, 4u);

    a.transform({0, 0}, std::numbers::pi / 2, {10, 0});
    EXPECT_NEAR(a.glyph_records[0].x_edge.x, 0, 1e-12);
    EXPECT_NEAR(a.glyph_records[0].x_edge.y, 5, 1e-12);
    EXPECT_NEAR(a.glyph_records[0].origin.x, 10, 1e-12);
    EXPECT_EQ(a.glyph_records[1].outline_index, 4u);
    EXPECT_NEAR(a.outlines[0][0][1].x, 10, 1e-12);  // (1, 0) turns to (0, 1), then moves
    EXPECT_NEAR(a.outlines[0][0][1].y, 1, 1e-12);
}

TEST(GlyphGeometry, YRangeIgnoresNonFiniteAndKeepsEmptyRange) {
    GlyphGeometry g;
    EXPECT_EQ(GlyphGeometry::y_range(g, {1, 2}), std::make_pair(1.0, 2.0));
    g.strokes.push_back({{0, -3}, {0, NAN}, {0, INFINITY}, {0, 7}});
    EXPECT_EQ(GlyphGeometry::y_range(g, {1, 2}), std::make_pair(-3.0, 7.0));
}

TEST(StrokeFont, TableCoversTheDocumentedCharacters) {
    int count = 0;
    for (char32_t c = 0; c < 0x3000; ++c) count += stroke_glyph(c).has_value();
    EXPECT_EQ(count, 155);
    for (char32_t c : {U'\u00B0', U'\u00B1', U'\u2300', U' ', U'~', U'\u0178', U'\u2022'}) EXPECT_TRUE(stroke_glyph(c)) << int(c);
    for (char32_t c : {U'\u20AC', U'\u00C6', U'\u4E2D', U'\u00D7', U'\u00DF'}) EXPECT_FALSE(stroke_glyph(c)) << int(c);
    EXPECT_EQ(stroke_glyph('0')->strokes, stroke_glyph('O')->strokes);
    EXPECT_EQ(stroke_glyph(0xD8)->strokes, stroke_glyph(0x2300)->strokes);
    EXPECT_TRUE(stroke_glyph(' ')->strokes.empty());
}

TEST(StrokeLayout, LetterAAtHeightSixPlainAndSlanted) {
    auto g = layout_stroke_text("A", 6, 1, 0, 0);
    ASSERT_EQ(g.strokes.size(), 2u);
    EXPECT_EQ(g.strokes[0], (P{{0, 0}, {2, 6}, {4, 0}}));
    EXPECT_EQ(g.strokes[1], (P{{1, 3}, {3, 3}}));
    EXPECT_DOUBLE_EQ(g.advance, 4.0);

    auto s = layout_stroke_text("A", 6, 1, std::numbers::pi / 4, 0);
    EXPECT_NEAR(s.strokes[0][1].x, 8, 1e-9);
    EXPECT_NEAR(s.strokes[1][0].x, 4, 1e-9);
    EXPECT_NEAR(s.strokes[1][1].x, 6, 1e-9);
}

TEST(StrokeLayout, SinglePointStrokeBecomesShortDash) {
    GlyphGeometry g;
    draw_stroke_glyph(g, "2c x 1", 0, 1, 3, 0);  // "x 1" are skipped pairs and a lone character
    ASSERT_EQ(g.strokes.size(), 1u);
    EXPECT_EQ(g.strokes[0], (P{{6, 0}, {6.2, 0}}));
}

struct WidthCase {
    const char* text;
    double advance;
};

TEST(StrokeLayout, AdvanceWidths) {
    const WidthCase cases[] = {
        {"", 0.0}, {"A", 4.0}, {"AB", 9.6}, {" ", 2.4}, {"\xE2\x80\x8D\xEF\xBB\xBF", 0.0}, {"A\xE2\x80\x8D" "B", 9.6},
        {"\xEE\x80\x80", 5.6 - 1.6},  // a private-use character has no fallback: the box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(layout_stroke_text(c.text, 6, 1, 0, 0).advance, c.advance, 1e-9);
    }
    auto ab = layout_stroke_text("AB", 6, 1, 0, 0);
    EXPECT_NEAR(ab.strokes[2][0].x, 5.6, 1e-9);  // "B" starts at the second pen position
}

TEST(TextCodes, DecodesControlCodes) {
    struct Case {
        const char* in;
        std::u32string out;
    };
    const Case cases[] = {
        {"%%c%%D%%p", U"\u2300\u00B0\u00B1"}, {"%%%%", U"%%"},   {"%", U"%"},     {"%%", U"%%"},
        {"%%1234", U"{4"},                    {"%%65B", U"AB"},   {"%%x", U"%%x"}, {"\\U+00e9!", U"\u00E9!"},
        {"\\U+00G9", U"\\U+00G9"},            {"\\u+0041", U"A"}, {"\\U+D800", U"\\U+D800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::u32string got;
        for (const auto& d : decode_text_codes(c.in)) got.push_back(d.c);
        EXPECT_EQ(got, c.out);
    }
}

TEST(TextCodes, UnderlineCoversExactlyTheWord) {
    auto g = layout_stroke_text("A %%uBC%%u D", 6, 1, 0, 0);
    // Pens: A 0, space 5.6, B 9.6, C 15.2, space 20.8; the line closes at the space.
    const Polyline* under = nullptr;
    for (const auto& s : g.strokes)
        if (s.size() == 2 && std::abs(s[0].y + 1.2) < 1e-9 && std::abs(s[1].y + 1.2) < 1e-9) under = &s;
    ASSERT_NE(under, nullptr);
    EXPECT_NEAR((*under)[0].x, 9.6, 1e-9);
    EXPECT_NEAR((*under)[1].x, 20.8, 1e-9);

    auto open = layout_stroke_text("%%uAB", 6, 1, 0, 0);
    EXPECT_NEAR(open.strokes.back()[1].x, 9.6, 1e-9);  // still open at the end: stops at the run's width
}

TEST(TextCodes, DecorationStrokesJoinConsecutiveSpans) {
    const std::vector<CharSpan> spans = {{0, 1, true, false}, {1, 2, true, true}, {2, 3, false, true}, {3, 4, true, false}};
    const auto lines = decoration_strokes(spans, 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (P{{0, -2}, {2, -2}}));
    EXPECT_EQ(lines[1], (P{{3, -2}, {4, -2}}));
    EXPECT_EQ(lines[2], (P{{1, 12}, {3, 12}}));
}

TEST(Measure, TextWidthMatchesLayoutAndEdgeCases) {
    EXPECT_DOUBLE_EQ(text_width("", 6, 1), 0);
    EXPECT_DOUBLE_EQ(text_width("\xE2\x80\x8B", 6, 1), 0);
    EXPECT_NEAR(text_width("A", 6, 1), 4, 1e-12);
    EXPECT_NEAR(text_width("AB", 6, 1), 9.6, 1e-12);
    EXPECT_DOUBLE_EQ(text_width("AB", -6, 1), 0);
    EXPECT_DOUBLE_EQ(text_width("AB", 6, -1), 0);
    for (const char* t : {"Hello, world", "%%c25 %%p0.1", "x\\U+00B0"})
        EXPECT_NEAR(text_width(t, 2.5, 0.8), layout_stroke_text(t, 2.5, 0.8, 0, 0).advance, 1e-9) << t;
    EXPECT_NEAR(space_width(Font{}, 6, 1), 5.6, 1e-12);
    EXPECT_NEAR(char_advance('A', 6, 1), 5.6, 1e-12);
}

TEST(Measure, FallbackIdeographKeepsFullAdvance) {
    // U+4E2D is drawn from a CJK fallback face: em-high, raised, no gap after.
    const std::string text = "A\xE4\xB8\xAD";
    auto g = layout_stroke_text(text, 10, 1, 0, 0);
    ASSERT_EQ(g.outlines.size(), 1u) << "a CJK fallback face must be installed";
    double min_y = 1e9;
    for (const auto& ring : g.outlines[0])
        for (const auto& p : ring) min_y = std::min(min_y, p.y);
    EXPECT_GT(min_y, 0.0);  // raised by 0.12 h, so it stays above the baseline
    EXPECT_NEAR(text_width(text, 10, 1), g.advance, 1e-9);
    EXPECT_GT(g.advance, 56.0 / 6.0 + 8);  // "A" with its gap, then about one em
}

TEST(Unicode, Utf8RoundTripAndMalformedBytes) {
    const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";
    EXPECT_EQ(utf8_to_u32(s), U"a\u00E9\U0001F600");
    EXPECT_EQ(u32_to_utf8(utf8_to_u32(s)), s);
    EXPECT_EQ(utf8_to_u32("\xC3"), U"\uFFFD");
    EXPECT_EQ(utf8_to_u32("\xED\xA0\x80x"), U"\uFFFD\uFFFD\uFFFDx");
}

}  // namespace
}  // namespace plandrix::fonts
