#include <gtest/gtest.h>

#include "fonts/font_database.hpp"
#include "fonts/font_files_test_support.hpp"
#include "fonts/measure.hpp"
#include "fonts/outline.hpp"
#include "fonts/place.hpp"
#include "fonts/shaped_text.hpp"
#include "fonts/text_codes.hpp"

namespace plandrix::fonts {
namespace {

using namespace plandrix::fonts::testing;

TEST(ShapedText, StrokeFontRightToLeftMirrorsParentheses) {
    auto g = layout_shaped_text(std::nullopt, "(1)", 6, 1, 0, 1);
    ASSERT_TRUE(g);
    ASSERT_FALSE(g->strokes.empty());
    // The leftmost glyph is the logical ")" drawn mirrored: the shape of "(",
    // whose first point is at (2, 6) ("2i1h0f0e1d2c").
    EXPECT_EQ(g->strokes[0][0], (Point{2, 6}));
    // The last thing drawn is a stroke glyph: the final gap is taken back.
    EXPECT_NEAR(g->advance, layout_stroke_text("(1)", 6, 1, 0, 0).advance, 1e-9);
}

TEST(ShapedText, LimitsAndEmptyText) {
    EXPECT_FALSE(layout_shaped_text(std::nullopt, "", 1, 1, 0, 2));
    EXPECT_FALSE(layout_shaped_text(std::nullopt, std::string(10001, 'a'), 1, 1, 0, 2));
    EXPECT_TRUE(layout_shaped_text(std::nullopt, std::string(10000, 'a'), 1, 1, 0, 2));
}

TEST(ShapedText, HebrewInALatinOnlyFaceUsesAFallbackFace) {
    auto noto = find_installed_font("Noto Sans");
    ASSERT_TRUE(noto);
    ASSERT_FALSE(face_glyph(*noto, U'\u05D0'));
    // Hebrew then Latin: the Hebrew letters come from a fallback face, the
    // Latin word from Noto Sans, whose glyph records name it.
    auto g = layout_shaped_text(*noto, "\xD7\x90\xD7\x91 ab", 10, 1, 0, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->outlines.size(), 4u);
    ASSERT_EQ(g->glyph_records.size(), 2u);
    for (const auto& r : g->glyph_records) EXPECT_EQ(r.face, *noto);
}

TEST(ShapedText, GlyphRecordsOnlyForShortLeftToRightSegments) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    const std::string hebrew = "\xD7\x90";
    auto short_seg = layout_shaped_text(*face, std::string(32, 'a') + hebrew, 10, 1, 0, 0);
    auto long_seg = layout_shaped_text(*face, std::string(33, 'a') + hebrew, 10, 1, 0, 0);
    ASSERT_TRUE(short_seg && long_seg);
    EXPECT_EQ(short_seg->glyph_records.size(), 32u);
    EXPECT_EQ(long_seg->glyph_records.size(), 0u);
    EXPECT_EQ(long_seg->outlines.size(), 34u);
}

TEST(ShapedText, ArabicPresentationFormsForFacesThatCannotJoin) {
    const FaceHandle dejavu{font_data(kDejaVuSans), 0};
    auto forms = [&](std::u32string s) {
        std::vector<SourcedChar> in;
        for (std::size_t i = 0; i < s.size(); ++i) in.push_back({s[i], i});
        std::u32string out;
        for (const auto& c : arabic_presentation_forms(dejavu, in)) out.push_back(c.c);
        return out;
    };
    EXPECT_EQ(forms(U"\u0644\u0627"), U"\uFEFB");                // lam alef: one ligature
    EXPECT_EQ(forms(U"\u0628\u0644\u0627"), U"\uFE91\uFEFC");    // after a joining letter: the final ligature
    EXPECT_EQ(forms(U"\u0628\u0628\u0628"), U"\uFE91\uFE92\uFE90");
    EXPECT_EQ(forms(U"\u0627\u0628"), U"\uFE8D\uFE8F");          // alef does not join forward
    EXPECT_EQ(forms(U"\u0628\u064E\u0628"), U"\uFE91\u064E\uFE90");  // a mark is transparent
}

TEST(ShapedText, ThaiAndArabicLayOutInTheirFaces) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    // Thai is not in DejaVu Sans: fallback faces draw it.
    auto thai = layout_shaped_text(*face, "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", 10, 1, 0, 2);
    ASSERT_TRUE(thai);
    EXPECT_GE(thai->outlines.size(), 5u);
    EXPECT_GT(thai->advance, 10.0);
    auto arabic = layout_shaped_text(std::nullopt, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 10, 1, 0, 2);
    ASSERT_TRUE(arabic);
    EXPECT_GE(arabic->outlines.size(), 4u);
    EXPECT_NEAR(text_width("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 10, 1), arabic->advance, 1e-9);
}

}  // namespace
}  // namespace plandrix::fonts
