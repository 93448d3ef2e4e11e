#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "fonts/bidi.hpp"
#include "fonts/font_database.hpp"
#include "fonts/measure.hpp"
#include "fonts/paragraph.hpp"
#include "fonts/text_layout.hpp"

namespace plandrix::fonts {
namespace {

TextParams params(double h = 1.0, double width = 0.0, std::uint8_t attach = 1) {
    TextParams p;
    p.height = h;
    p.reference_width = width;
    p.attachment = attach;
    return p;
}

// The baselines of the lines, read back from the lowest point of "H"-like
// stroke glyphs is fragile; the layout rectangle and the line texts are the
// observable results, plus the runs' geometry.
double min_x(const TextLayout& l) {
    double m = 1e300;
    for (const auto& p : l.polylines)
        for (const auto& q : p) m = std::min(m, q.x);
    return m;
}

TEST(TextLayout, EmptyAndBlankTexts) {
    for (const char* t : {"", "   "}) {
        auto l = layout_text(t, params(2.0));
        EXPECT_TRUE(l.runs.empty());
        EXPECT_TRUE(l.polylines.empty());
        EXPECT_EQ(l.lines, std::vector<std::string>{""});
        EXPECT_DOUBLE_EQ(l.bounding_box.min_y, -2.0);  // depth h below the insertion point
        EXPECT_DOUBLE_EQ(l.bounding_box.max_y, 0.0);
        EXPECT_DOUBLE_EQ(l.bounding_box.max_x - l.bounding_box.min_x, 0.0);
    }
}

TEST(TextLayout, SpacesCollapseAndTrailingSpaceIsNotSet) {
    auto l = layout_text("ab  {\\H2x;cd} ", params(1.0));
    EXPECT_EQ(l.lines, std::vector<std::string>{"ab cd"});
    const double expected = text_width("ab", 1, 1) + 14.0 / 15.0 + text_width("cd", 2, 1);
    EXPECT_NEAR(l.bounding_box.max_x, expected, 1e-9);
}

TEST(TextLayout, WrappingAndLineSpacing) {
    // Three words of width 2·w("ab")... wrap at a width that holds two.
    const double ab = text_width("ab", 1, 1);
    const double width = 2 * ab + 14.0 / 15.0 + 0.01;
    auto l = layout_text("ab ab ab", params(1.0, width));
    EXPECT_EQ(l.lines, (std::vector<std::string>{"ab ab", "ab"}));
    EXPECT_NEAR(l.bounding_box.min_y, -(1 + 5.0 / 3.0), 1e-9);
    EXPECT_NEAR(l.bounding_box.max_x, width, 1e-12);

    auto longword = layout_text("abcdefghij", params(1.0, 1.0));
    EXPECT_EQ(longword.lines, std::vector<std::string>{"abcdefghij"});  // no Thai: stays whole and overflows

    auto tall = layout_text("\\H3;\\P\\Pa", params(1.0));
    // Empty lines take the height of the break's style: 3, then 5/3·3, then 5/3·3.
    EXPECT_NEAR(tall.bounding_box.min_y, -(3 + 5.0 + 5.0), 1e-9);

    TextParams exact = params(1.0);
    exact.exact_line_spacing = 1;
    exact.line_spacing_factor = 2.0;
    auto e = layout_text("a\\P{\\H3;b}", exact);
    EXPECT_NEAR(e.bounding_box.min_y, -(1 + 5.0 / 3.0 * 2.0), 1e-9);
}

TEST(TextLayout, AttachmentPlacesTheBlock) {
    const double w = text_width("abc", 1, 1);
    auto bl = layout_text("abc", params(1.0, 0, 7));
    EXPECT_NEAR(bl.bounding_box.min_y, 0.0, 1e-12);  // last baseline on the insertion point
    EXPECT_NEAR(bl.bounding_box.max_y, 1.0, 1e-12);
    auto mc = layout_text("abc", params(1.0, 0, 5));
    EXPECT_NEAR(mc.bounding_box.min_x, -w / 2, 1e-12);
    EXPECT_NEAR(layout_text("abc", params(1.0, 0, 0)).bounding_box.max_y, 0.0, 1e-12);   // 0 acts as 1
    EXPECT_NEAR(layout_text("abc", params(1.0, 0, 12)).bounding_box.max_x, 0.0, 1e-12);  // 12 acts as 9

    // Right attachment aligns each line by its own width; the box uses the block width.
    auto right = layout_text("a\\Pabc", params(1.0, 10, 3));
    EXPECT_NEAR(right.bounding_box.min_x, -10, 1e-12);
    EXPECT_NEAR(min_x(right), -w + 0.0, 0.5);
}

TEST(TextLayout, ColourRunsAreGroupedOnlyWhenConsecutive) {
    auto l = layout_text("{\\C1;a} {\\C5;b} {\\C1;c}", params());
    ASSERT_EQ(l.runs.size(), 3u);
    EXPECT_EQ(l.runs[0].colour, ColourOverride::from_index(1));
    EXPECT_EQ(l.runs[1].colour, ColourOverride::from_index(5));
    auto same = layout_text("{\\C1;a} {\\C1;b}", params());
    EXPECT_EQ(same.runs.size(), 1u);
}

TEST(TextLayout, RightToLeftItemsAreReorderedButLineTextStays) {
    // A five-letter and a one-letter Hebrew word in a left-to-right paragraph:
    // the words swap places, so the one-letter word's glyph comes first in
    // drawing order and a blank separates it from the five-letter word.
    const std::string text = "ab \xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94 \xD7\x95";
    auto l = layout_text(text, params());
    EXPECT_EQ(l.lines, std::vector<std::string>{text});
    ASSERT_EQ(l.runs.size(), 1u);
    const auto& outlines = l.runs[0].geometry.outlines;
    ASSERT_EQ(outlines.size(), 6u) << "a Hebrew fallback face must be installed";
    auto extent = [](const Contours& c) {
        double lo = 1e300, hi = -1e300;
        for (const auto& ring : c)
            for (const auto& p : ring) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        return std::make_pair(lo, hi);
    };
    EXPECT_GT(extent(outlines[1]).first - extent(outlines[0]).second, 0.5);
    EXPECT_GT(extent(outlines[0]).first, text_width("ab", 1, 1));
}

TEST(TextLayout, DirectionHelpers) {
    EXPECT_EQ(first_strong_direction("123 abc"), 0);
    EXPECT_EQ(first_strong_direction("123 \xD7\x90"), 1);
    EXPECT_EQ(first_strong_direction("\xE2\x81\xA7\xD7\x90\xE2\x81\xA9 ab"), 0);  // strong inside an isolate is passed over
    EXPECT_EQ(first_strong_direction("123"), 2);
    EXPECT_EQ(visual_order({0, 0, 1, 1, 0}), (std::vector<std::size_t>{0, 1, 3, 2, 4}));
    EXPECT_EQ(visual_order({1, 1, 2, 2, 1}), (std::vector<std::size_t>{4, 2, 3, 1, 0}));
    EXPECT_EQ(visual_order({200, 0}), (std::vector<std::size_t>{0, 1}));
    const auto levels = bidi_levels("ab \xD7\x90\xD7\x91", 0);
    EXPECT_EQ(levels, (std::vector<std::uint8_t>{0, 0, 0, 1, 1}));
}

TEST(TextLayout, TabsAndParagraphCodesGoToTheParagraphLayout) {
    TextParams p = params();
    EXPECT_TRUE(needs_paragraph_layout("a\tb", p));
    EXPECT_TRUE(needs_paragraph_layout("\\pxqc;a", p));
    EXPECT_FALSE(needs_paragraph_layout("C:\\\\path\\\\file", p));  // an escaped backslash before p
    EXPECT_FALSE(needs_paragraph_layout("plain", p));
    p.columns = ColumnSettings{};
    EXPECT_TRUE(needs_paragraph_layout("plain", p));
}

TEST(TextLayout, RotationTurnsTheBox) {
    TextParams p = params(1.0, 4.0);
    p.rotation = M_PI / 2;
    p.insertion_point = {10, 0};
    auto l = layout_text("a", p);
    EXPECT_NEAR(l.bounding_box.min_x, 11 - 1, 1e-9);  // the block's depth now runs along +x
    EXPECT_NEAR(l.bounding_box.max_x, 11, 1e-9);
    EXPECT_NEAR(l.bounding_box.max_y, 4, 1e-9);
}

TEST(TextLayout, ConcurrentLayoutsAgree) {
    // The glyph, Thai and fallback caches are shared by every thread that lays text out.
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    TextParams p = params(2.0, 30.0);
    p.font = Font{Font::Face{*face}};
    const std::string text =
        "Plan \\U+00D8 {\\C1;red} \xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xE4\xB8\xAD\xE6\x96\x87 "
        "\xD8\xA8\xD8\xA7\xD8\xA8 \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
        "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A \\S1/2;";
    std::vector<std::size_t> points(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                const auto l = layout_text(text, p);
                std::size_t n = 0;
                for (const auto& pl : l.polylines) n += pl.size();
                points[t] = n;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_GT(points[0], 100u);
    for (int t = 1; t < 8; ++t) EXPECT_EQ(points[t], points[0]);
}

}  // namespace
}  // namespace plandrix::fonts
