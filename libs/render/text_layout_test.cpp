#include "render/text_layout.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Vec2;

doc::Document drawing_with_outline_style() {
    doc::Document d;
    doc::TextStyle s;
    s.name = "Labels";
    s.font = "DejaVu Sans";
    d.text_styles.push_back(s);
    return d;
}

doc::Text text_at(Vec2 p, std::string value, std::string style) {
    doc::Text t;
    t.insert = {p.x, p.y, 0.0};
    t.height = 2.0;
    t.value = std::move(value);
    t.style = std::move(style);
    return t;
}

TEST(TextStyleLookup, NameIgnoresCaseAndUnknownNamesDrawInTheStrokeFont) {
    const doc::Document d = drawing_with_outline_style();
    EXPECT_EQ(text_style_or_standard(d, "LABELS").font, "DejaVu Sans");
    EXPECT_EQ(text_style_or_standard(d, "nothing such"), doc::TextStyle::standard());

    const fonts::TextLayout outlined = text_layout(d, text_at({0, 0}, "HI", "labels"), "HI");
    ASSERT_EQ(outlined.runs.size(), 1u);
    EXPECT_FALSE(outlined.runs[0].geometry.outlines.empty());
    EXPECT_EQ(outlined.runs[0].geometry.glyph_records.size(), 2u);

    const fonts::TextLayout stroked = text_layout(d, text_at({0, 0}, "HI", "nothing such"), "HI");
    ASSERT_EQ(stroked.runs.size(), 1u);
    EXPECT_TRUE(stroked.runs[0].geometry.outlines.empty());
    EXPECT_FALSE(stroked.runs[0].geometry.strokes.empty());
    EXPECT_EQ(stroked.lines, std::vector<std::string>{"HI"});
    EXPECT_EQ(stroked.polylines.size(), stroked.runs[0].geometry.strokes.size());
}

TEST(TextLayoutForRendering, GivenCharactersArePlacedNotTheEntityValue) {
    const doc::Document d;
    doc::Text t = text_at({100, 50}, "TAG", "Standard");
    const fonts::TextLayout layout = text_layout(d, t, "A much longer value");
    EXPECT_GT(layout.bounding_box.max_x - layout.bounding_box.min_x, 20.0);
    EXPECT_NEAR(layout.bounding_box.min_x, 100.0, 1e-9);
    EXPECT_NEAR(layout.bounding_box.max_y, 52.0, 1e-9);  // capitals are the height tall
}

TEST(MTextParams, ColumnHeightsOnlyForManualDynamicColumns) {
    const doc::Document d;
    doc::MText m;
    m.insert = {3, 4, 0};
    m.height = 2.5;
    m.width = 40;
    m.line_spacing = 1.5;
    m.line_spacing_exact = true;
    m.attach = 5;
    struct Case {
        doc::ColumnKind kind;
        bool auto_height;
        std::uint16_t count;
        std::vector<double> heights;
        std::uint32_t count_wanted;
    };
    const Case cases[] = {
        {doc::ColumnKind::Static, false, 3, {}, 3},
        {doc::ColumnKind::Dynamic, true, 2, {}, 2},
        {doc::ColumnKind::Dynamic, false, 0, {10, 12}, 1},
        {doc::ColumnKind::Dynamic, false, 1, {10, 12}, 1},
    };
    for (const Case& c : cases) {
        m.columns = doc::MTextColumns{c.kind, c.count, 1.5, 30.0, c.auto_height, {10, 12}, true};
        const fonts::TextParams p = mtext_params(d, m);
        ASSERT_TRUE(p.columns);
        EXPECT_EQ(p.columns->heights, c.heights);
        EXPECT_EQ(p.columns->count, c.count_wanted);
        EXPECT_EQ(p.columns->kind, c.kind == doc::ColumnKind::Dynamic ? 1 : 0);
        EXPECT_EQ(p.columns->gutter, 1.5);
        EXPECT_EQ(p.columns->column_height, 30.0);
        EXPECT_EQ(p.columns->flow_reversed, 1);
    }
    m.columns.reset();
    const fonts::TextParams p = mtext_params(d, m);
    EXPECT_FALSE(p.columns);
    EXPECT_EQ(p.insertion_point, (fonts::Point{3, 4}));
    EXPECT_EQ(p.height, 2.5);
    EXPECT_EQ(p.reference_width, 40.0);
    EXPECT_EQ(p.line_spacing_factor, 1.5);
    EXPECT_EQ(p.exact_line_spacing, 1);
    EXPECT_EQ(p.attachment, 5);
    EXPECT_TRUE(p.font.is_stroke());
}

TEST(MTextRunColour, OverridesAgainstAnEntityColour) {
    const ResolvedColor red{false, 255, 0, 0, 1};
    struct Case {
        fonts::ColourOverride colour;
        ResolvedColor wanted;
    };
    const Case cases[] = {
        {fonts::ColourOverride::none(), red},
        {fonts::ColourOverride::from_index(7), {true, 255, 255, 255, 7}},
        {fonts::ColourOverride::from_index(3), {false, 0, 255, 0, 3}},
        {fonts::ColourOverride::from_index(0), red},
        {fonts::ColourOverride::from_index(256), red},
        {fonts::ColourOverride::from_true_colour(0x102030), {false, 0x10, 0x20, 0x30, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(run_color(c.colour, red), c.wanted);
}

TEST(TextBoxCorners, TurnedWithTheTextAndGrownByTheMargin) {
    const doc::Document d;
    doc::Entity e;
    doc::Text t = text_at({10, 20}, "H", "Standard");
    t.rotation = std::numbers::pi / 2;
    e.kind = t;
    const auto box = text_box_corners(d, e, 0.0);
    const auto grown = text_box_corners(d, e, 1.0);
    ASSERT_TRUE(box && grown);
    // Turned a quarter: the text's height runs along -x from the insertion.
    EXPECT_NEAR((*box)[0].y, 20.0, 1e-9);  // the H starts at the insertion point
    EXPECT_NEAR((*box)[3].x, 8.0, 1e-9);   // its top lies a height away
    EXPECT_NEAR((*grown)[0].x - (*box)[0].x, 1.0, 1e-9);
    EXPECT_NEAR((*grown)[0].y - (*box)[0].y, -1.0, 1e-9);

    doc::MText m;
    m.insert = {5, 5, 0};
    m.height = 1.0;
    m.contents = "AB";
    m.rotation = std::numbers::pi;
    e.kind = m;
    const auto mbox = text_box_corners(d, e, 0.5);
    ASSERT_TRUE(mbox);
    // Top left attachment turned half round about the insertion point: the
    // box's upper left corner, grown by the margin, lands right of and below it.
    EXPECT_NEAR((*mbox)[3].x, 5.5, 1e-9);
    EXPECT_NEAR((*mbox)[3].y, 4.5, 1e-9);
    EXPECT_LT((*mbox)[2].x, 4.0);
    EXPECT_GT((*mbox)[0].y, 5.5);

    e.kind = text_at({0, 0}, " ", "Standard");  // lays out to no glyph point
    EXPECT_FALSE(text_box_corners(d, e, 0.0));
    e.kind = doc::Line{};
    EXPECT_FALSE(text_box_corners(d, e, 0.0));
}

}  // namespace
}  // namespace plandrix::render
