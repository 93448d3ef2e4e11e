#include "io/dxf_write/entity_text_fonts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/font.hpp"
#include "fonts/measure.hpp"
#include "fonts/place.hpp"

namespace plandrix::io::dxf_write {
namespace {

doc::TextStyle txt_style() {
    doc::TextStyle s;
    s.name = "T";
    s.font = "txt";
    return s;
}

// Width of "ABC" laid out in the stroke font at a height.
double laid_out_width(double height) {
    return fonts::layout_in_font(fonts::resolve_font("txt", "", false), "ABC", height, 1.0, 0.0).advance;
}

TEST(TextStartPoint, JustificationsInTheStrokeFont) {
    const double w = laid_out_width(2.0);
    const double w1 = laid_out_width(1.0);
    ASSERT_GT(w, 1.0);
    struct Case {
        const char* what;
        int halign, valign;
        double height, rotation;
        bool backwards, upside_down;
        doc::Vec2 expected;
    };
    const double pi2 = std::numbers::pi / 2;
    const Case cases[] = {
        {"left baseline keeps the insertion point", 0, 0, 2, 0, false, false, {1, 1}},
        {"aligned gives the insertion point", 3, 0, 2, 0, false, false, {1, 1}},
        {"fit gives the insertion point", 5, 2, 2, 0, false, false, {1, 1}},
        {"right baseline", 2, 0, 2, 0, false, false, {10 - w, 5}},
        {"center top", 1, 3, 2, 0, false, false, {10 - w / 2, 3}},
        {"left bottom: a third of the height", 0, 1, 2, 0, false, false, {10, 5 + 2.0 / 3}},
        {"left middle", 0, 2, 2, 0, false, false, {10, 4}},
        {"backwards negates the horizontal offset", 2, 0, 2, 0, true, false, {10 + w, 5}},
        {"upside down negates the vertical offset", 0, 3, 2, 0, false, true, {10, 7}},
        {"rotated a quarter turn", 2, 0, 2, pi2, false, false, {10, 5 - w}},
        {"zero height counts as one", 2, 3, 0, 0, false, false, {10 - w1, 4}},
    };
    for (const auto& c : cases) {
        TextStartParams p;
        p.align_pt = doc::Vec2{10, 5};
        p.insert = doc::Vec2{1, 1};
        p.height = c.height;
        p.rotation = c.rotation;
        p.halign = c.halign;
        p.valign = c.valign;
        doc::TextStyle style = txt_style();
        style.backwards = c.backwards;
        style.upside_down = c.upside_down;
        p.backwards = c.backwards;
        p.upside_down = c.upside_down;
        const doc::Vec2 got = text_start_point(style, "ABC", p);
        EXPECT_NEAR(got.x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 1e-9) << c.what;
    }
}

TEST(TextStartPoint, MiddleCentersOnTheLaidOutGlyphs) {
    TextStartParams p;
    p.align_pt = doc::Vec2{10, 5};
    p.insert = doc::Vec2{1, 1};
    p.height = 2;
    p.halign = 4;
    p.valign = 3;  // not used by middle
    // Dots sit on the baseline: the text drops only a little.
    const doc::Vec2 dots = text_start_point(txt_style(), "...", p);
    EXPECT_GT(dots.y, 4.5);
    EXPECT_LT(dots.y, 5.0);
    // No glyphs: half the height.
    const doc::Vec2 empty = text_start_point(txt_style(), "", p);
    EXPECT_NEAR(empty.x, 10, 1e-9);
    EXPECT_NEAR(empty.y, 4, 1e-9);
}

TEST(TextWidth, GrowsWithTextHeightAndWidthFactor) {
    const double one = text_width("ABC", 1.0, 1.0);
    EXPECT_GT(one, 0.0);
    EXPECT_NEAR(text_width("ABC", 2.0, 1.0), 2 * one, 1e-9);
    EXPECT_NEAR(text_width("ABC", 1.0, 0.5), one / 2, 1e-9);
    EXPECT_GT(text_width("ABCD", 1.0, 1.0), one);
    EXPECT_EQ(text_width("", 1.0, 1.0), 0.0);
}

}  // namespace
}  // namespace plandrix::io::dxf_write
