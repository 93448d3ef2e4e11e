#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fonts/measure.hpp"
#include "fonts/paragraph.hpp"

namespace plandrix::fonts {
namespace {

TEST(ParagraphCodes, ReadAndWrite) {
    ParagraphSettings s;
    parse_mtext_paragraph(s, "xi-3,l3,t3");
    EXPECT_EQ(s.first_line_indent, -3);
    EXPECT_EQ(s.left_indent, 3);
    ASSERT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(s.tabs[0].position, 3);
    EXPECT_EQ(format_mtext_paragraph(s), "\\pxi-3,l3,t3;");

    struct Case {
        const char* arg;
        double left;
        double first;
        ParagraphAlign align;
    };
    const Case cases[] = {{"l-5", 0, 0, ParagraphAlign::None}, {"i-5", 0, -5, ParagraphAlign::None},
                          {"l7,l20000", 7, 0, ParagraphAlign::None}, {"l7,lfoo", 7, 0, ParagraphAlign::None},
                          {"qc,qz", 0, 0, ParagraphAlign::Center}, {"qc,q*", 0, 0, ParagraphAlign::None},
                          {"qj,q", 0, 0, ParagraphAlign::None}, {"l*", 0, 0, ParagraphAlign::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        ParagraphSettings t;
        parse_mtext_paragraph(t, c.arg);
        EXPECT_EQ(t.left_indent, c.left);
        EXPECT_EQ(t.first_line_indent, c.first);
        EXPECT_EQ(t.alignment, c.align);
    }
}

TEST(ParagraphCodes, TabLists) {
    ParagraphSettings s;
    parse_mtext_paragraph(s, "t4,c8,r12,2");
    ASSERT_EQ(s.tabs.size(), 4u);
    const double pos[] = {2, 4, 8, 12};
    const std::uint8_t kind[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.tabs[i].position, pos[i]);
        EXPECT_EQ(s.tabs[i].kind, kind[i]);
    }
    ParagraphSettings q;
    q.alignment = ParagraphAlign::Right;
    parse_mtext_paragraph(q, "t4,q");
    EXPECT_EQ(q.tabs.size(), 1u);
    EXPECT_EQ(q.alignment, ParagraphAlign::None);

    std::string many = "t0";
    for (int i = 1; i < 70; ++i) many += "," + std::to_string(i);
    ParagraphSettings m;
    parse_mtext_paragraph(m, many + ",-1");
    EXPECT_EQ(m.tabs.size(), 64u);
    EXPECT_EQ(m.tabs.back().position, 63);
    EXPECT_EQ(format_mtext_number(2.5), "2.5");
    EXPECT_EQ(format_mtext_number(3), "3");
    EXPECT_EQ(format_mtext_number(0.00001), "0");
    EXPECT_EQ(format_mtext_number(-0.00001), "0");
}

TEST(ParagraphCodes, ListsAndLabels) {
    EXPECT_EQ(make_mtext_list({"one", "two"}, 0, 0), "\\pxi-3,l3,t3;\xE2\x80\xA2\tone\\P\xE2\x80\xA2\ttwo");
    EXPECT_EQ(make_mtext_list({"x"}, 1, 5), "\\pxi-5,l5,t5;1.\tx");
    EXPECT_EQ(letter_label(0, false), "a.");
    EXPECT_EQ(letter_label(25, false), "z.");
    EXPECT_EQ(letter_label(26, false), "aa.");
    EXPECT_EQ(list_label(2, 27), "ab.");
    EXPECT_EQ(list_label(3, 27), "AB.");
}

TextParams params(double width = 0.0, std::uint8_t attach = 1) {
    TextParams p;
    p.reference_width = width;
    p.attachment = attach;
    return p;
}

double first_x_of_line(const TextLayout& l, double y_top, double y_bottom) {
    double m = 1e300;
    for (const auto& p : l.polylines)
        for (const auto& q : p)
            if (q.y <= y_top && q.y >= y_bottom) m = std::min(m, q.x);
    return m;
}

TEST(ParagraphLayout, TabsAdvanceToStopsAndMultiples) {
    // Without stops a TAB goes to the next multiple of 4h; a pen at exactly 4h goes on to 8h.
    auto l = layout_mtext_paragraphs("\tI", params(), RunStyle{});
    EXPECT_NEAR(first_x_of_line(l, 0, -2), 4, 1e-9);
    const double w_ab = text_width("ab", 1, 1);
    ASSERT_LT(w_ab, 4);
    auto right = layout_mtext_paragraphs("\\pxtr10;\tI", params(), RunStyle{});
    EXPECT_NEAR(first_x_of_line(right, 0, -2), 10 - text_width("I", 1, 1), 1e-9);
}

TEST(ParagraphLayout, ListItemWrapsToTheIndent) {
    const std::string list = make_mtext_list({"aaa aaa aaa aaa"}, 0, 3);
    const double width = 3 + 2 * text_width("aaa", 1, 1) + 14.0 / 15.0 + 0.01;
    auto l = layout_mtext_paragraphs(list, params(width), RunStyle{});
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_NEAR(first_x_of_line(l, 0, -1.5), 0.0, 0.3);  // the bullet at 0
    // The continuation line starts at the left indent (the "a" glyph starts at its pen).
    EXPECT_NEAR(first_x_of_line(l, -2.0, -3.5), 3.0, 1e-9);
}

TEST(ParagraphLayout, JustifiedSpreadsAllButTheLastLine) {
    const double w = 4 * text_width("aa", 1, 1);
    auto j = layout_mtext_paragraphs("\\pxqj;aa aa aa aa aa aa", params(w), RunStyle{});
    ASSERT_GE(j.lines.size(), 2u);
    double right_first = -1e300, right_last = -1e300;
    for (const auto& p : j.polylines)
        for (const auto& q : p) {
            if (q.y > -1.5) right_first = std::max(right_first, q.x);
            if (q.y < -3.7) right_last = std::max(right_last, q.x);
        }
    EXPECT_NEAR(right_first, w, 0.2);  // spread to the full width
    EXPECT_LT(right_last, w - 1);      // the paragraph's last line is not spread
}

TEST(ParagraphLayout, SpaceBeforeAndAfter) {
    // The second of three paragraphs asks for 1 h before and 2 h after it; the
    // third sets both back to 0.
    auto plain = layout_mtext_paragraphs("a\\Pb\\Pc", params(), RunStyle{});
    auto spaced = layout_mtext_paragraphs("a\\P\\pxb1,a2;b\\P\\pxb0,a0;c", params(), RunStyle{});
    EXPECT_NEAR(spaced.bounding_box.min_y, plain.bounding_box.min_y - 3, 1e-9);
}

TEST(ParagraphLayout, ColumnsFlowAndBlockWidth) {
    TextParams p = params(5.0);
    ColumnSettings cs;
    cs.count = 3;
    cs.gutter = 1;
    cs.column_height = 3;  // the first line (1) and one more (5/3) fit
    p.columns = cs;
    auto l = layout_mtext_paragraphs("a\\Pb\\Pc", p, RunStyle{});
    EXPECT_NEAR(l.bounding_box.max_x - l.bounding_box.min_x, 3 * 5 + 2 * 1, 1e-9);
    double third_line_x = 1e300;
    for (const auto& pl : l.polylines)
        for (const auto& q : pl)
            if (q.y > -1.01) third_line_x = std::max(third_line_x == 1e300 ? -1e300 : third_line_x, q.x);
    EXPECT_GT(third_line_x, 6.0);  // "c" moved to the second column

    auto broken = layout_mtext_paragraphs("a\\Nb", p, RunStyle{});
    double b_x = -1e300;
    for (const auto& pl : broken.polylines)
        for (const auto& q : pl) b_x = std::max(b_x, q.x);
    EXPECT_GT(b_x, 6.0);  // the column break moves "b" on
}

TEST(ParagraphLayout, RightToLeftLinesAreReordered) {
    const std::string text = "\\pxqr;\xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94 \xD7\x95";
    auto l = layout_mtext_paragraphs(text, params(), RunStyle{});
    ASSERT_EQ(l.runs.size(), 1u);
    const auto& outlines = l.runs[0].geometry.outlines;
    ASSERT_EQ(outlines.size(), 6u);
    double first_hi = -1e300, second_lo = 1e300;
    for (const auto& ring : outlines[0])
        for (const auto& q : ring) first_hi = std::max(first_hi, q.x);
    for (const auto& ring : outlines[1])
        for (const auto& q : ring) second_lo = std::min(second_lo, q.x);
    EXPECT_GT(second_lo - first_hi, 0.5);  // the one-letter word now stands first, a blank after it
}

TEST(ParagraphLayout, RandomContentsNeverBreakTheLayout) {
    // Contents come from files: any mix of codes, braces, tabs and scripts
    // must lay out without fault and with a finite box.
    static const char* pieces[] = {"\\", "{", "}", "\\S", "\\p", "\\P", "\\N", ";", "/", "#", "^", "\\H", "x", "2",
                                   "-", ".", "\t", "\\U+", "\\M+", "05D0", "a", " ", "\\pxt", "qj", "l3,", "i-9",
                                   "\xD7\x90", "\xE0\xB8\x81", "\xE0\xB8\xB1", "\\C", "\\f", "|b1", "\\~", "\n"};
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        TextParams p;
        p.reference_width = (rng() % 3) * 5.0;
        if (rng() % 3 == 0) {
            ColumnSettings cs;
            cs.kind = static_cast<std::uint8_t>(rng() % 3);
            cs.count = static_cast<std::uint32_t>(rng() % 4);
            cs.column_height = (rng() % 4) * 2.0;
            cs.heights = {1.0, std::nan("")};
            p.columns = cs;
        }
        p.attachment = static_cast<std::uint8_t>(rng() % 12);
        const auto l = layout_text(text, p);
        EXPECT_FALSE(l.lines.empty());
        EXPECT_TRUE(std::isfinite(l.bounding_box.min_x) && std::isfinite(l.bounding_box.max_y)) << text;
        mtext_plain_text(text);
    }
}

}  // namespace
}  // namespace plandrix::fonts
