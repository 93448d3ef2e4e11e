#include "render/dim/geometry.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "render/dim/test_dimensions.hpp"

#include "render/dim/builder.hpp"

namespace plandrix::render {
namespace {

using testing::expect_near;
using testing::horizontal;
using doc::Vec3;

TEST(DimLayoutContext, ScaleFixedHeightAndArrowKinds) {
    const doc::Dimension d;
    doc::DimStyle s;
    s.scale = 0.0;
    DimLayoutContext c = DimLayoutContext::make(d, s, 2.0, {});
    EXPECT_DOUBLE_EQ(c.scale, 2.0);
    EXPECT_DOUBLE_EQ(c.arrow_size, 0.36);
    EXPECT_DOUBLE_EQ(c.text_height, 0.36);
    EXPECT_DOUBLE_EQ(c.gap, 0.18);
    EXPECT_DOUBLE_EQ(DimLayoutContext::make(d, s, 0.0, {}).scale, 1.0);
    EXPECT_DOUBLE_EQ(DimLayoutContext::make(d, s, std::nan(""), {}).scale, 1.0);
    s.scale = 3.0;
    EXPECT_DOUBLE_EQ(DimLayoutContext::make(d, s, 2.0, {}).scale, 3.0);

    // A fixed text height is not scaled.
    DimTextFont font;
    font.fixed_height = 5.0;
    EXPECT_DOUBLE_EQ(DimLayoutContext::make(d, s, 1.0, font).text_height, 5.0);

    // The first arrow falls back to the common block, the second has its own.
    s.arrow_block = "_Oblique";
    s.arrow_block2 = "_ClosedBlank";
    c = DimLayoutContext::make(d, s, 1.0, {});
    EXPECT_EQ(c.arrow1, 6);
    EXPECT_EQ(c.arrow2, 1);
    EXPECT_FALSE(c.ticks);
    s.tick_size = 0.1;
    EXPECT_TRUE(DimLayoutContext::make(d, s, 1.0, {}).ticks);
}

TEST(DimLayoutContext, TextExtents) {
    const doc::Dimension d;
    const doc::DimStyle s;
    const DimLayoutContext c = DimLayoutContext::make(d, s, 1.0, {});
    EXPECT_EQ(text_extent_width(c, ""), (std::pair{0.0, 0.0}));
    const auto [w1, h1] = text_extent_width(c, "1");
    const auto [w3, h3] = text_extent_width(c, "111");
    EXPECT_GT(w1, 0.0);
    EXPECT_GT(w3, 2.0 * w1);
    EXPECT_NEAR(h1, 0.18, 0.18 * 0.05);  // capitals and digits are the text height tall
}

TEST(DimensionShared, AngleRules) {
    constexpr double kPi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(dim::normalized_angle(-kPi / 2), 3 * kPi / 2);
    EXPECT_EQ(dim::normalized_angle(2 * kPi), 0.0);
    EXPECT_EQ(dim::normalized_angle(INFINITY), 0.0);
    EXPECT_DOUBLE_EQ(dim::readable_angle(kPi), 0.0);
    EXPECT_DOUBLE_EQ(dim::readable_angle(kPi / 2), kPi / 2);
    EXPECT_DOUBLE_EQ(dim::readable_angle(3 * kPi / 2), kPi / 2);
}

TEST(DimensionShared, TicksAndArrowheadTrims) {
    doc::Dimension d;
    doc::DimStyle s;
    s.tick_size = 0.1;
    DimLayoutContext c = DimLayoutContext::make(d, s, 1.0, {});
    DimensionGeometry g;
    // Both ends of a horizontal line get the same slash rising to the right.
    EXPECT_EQ(dim::draw_arrowhead(c, g, 0, {0, 0}, {-1, 0}), 0.0);
    EXPECT_EQ(dim::draw_arrowhead(c, g, 0, {10, 0}, {1, 0}), 0.0);
    ASSERT_EQ(g.polylines.size(), 2u);
    const double k = 0.1 / std::sqrt(2.0);
    expect_near(g.polylines[0][0], {-k, -k});
    expect_near(g.polylines[0][1], {k, k});
    expect_near(g.polylines[1][0], {10 - k, -k});
    EXPECT_TRUE(g.fills.empty());

    s.tick_size = 0.0;
    c = DimLayoutContext::make(d, s, 1.0, {});
    struct Case {
        dim::ArrowKind kind;
        double trim;
    };
    for (const Case cs : {Case{0, 0.0}, {1, 0.18}, {17, 0.18}, {5, 0.045}, {15, 0.045}, {11, 0.09}, {12, 0.09},
                          {6, 0.0}, {19, 0.0}}) {
        DimensionGeometry h;
        EXPECT_DOUBLE_EQ(dim::draw_arrowhead(c, h, cs.kind, {0, 0}, {1, 0}), cs.trim) << int(cs.kind);
    }
}

TEST(DimensionShared, ExtensionLines) {
    doc::DimStyle s;  // offset 0.0625, extension 0.18
    EXPECT_TRUE(dim::extension_line({1, 1}, {1, 1}, s, 1.0).empty());
    auto l = dim::extension_line({0, 0}, {0, 5}, s, 2.0);
    ASSERT_EQ(l.size(), 2u);
    expect_near(l[0], {0, 0.125});
    expect_near(l[1], {0, 5.36});
    // A fixed length starts that far before the foot when the line is longer.
    s.fixed_ext = true;
    s.fixed_ext_length = 1.0;
    expect_near(dim::extension_line({0, 0}, {0, 5}, s, 1.0)[0], {0, 4});
    expect_near(dim::extension_line({0, 0}, {0, 1}, s, 1.0)[0], {0, 0.0625});
}

TEST(DimensionShared, CutByCircle) {
    DimensionGeometry g;
    dim::add_line(g, {{0, 0}, {10, 0}});
    dim::add_extension_line(g, {{0, -5}, {0, 0.5}});
    dim::add_second_extension_line(g, {{10, -5}, {10, 0.5}});
    dim::add_late_line(g, {{0, 2}, {10, 2}});
    dim::add_line(g, {{3, 3}});  // too short: never stored
    ASSERT_EQ(g.polylines.size(), 4u);

    DimensionGeometry same = g;
    dim::cut_by_circle(same, {5, 0}, 0.0, 2);
    EXPECT_EQ(same.polylines, g.polylines);

    // The middle of the dimension line and of the late line go; the second
    // extension line is shortened at its end; the indices follow.
    dim::cut_by_circle(g, {5, 1}, 1.5, 2);
    dim::cut_by_circle(g, {10, 0.5}, 0.25, 1);
    ASSERT_EQ(g.polylines.size(), 6u);
    EXPECT_EQ(g.kinds, (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0}));
    const double half = std::sqrt(1.5 * 1.5 - 1.0);
    expect_near(g.polylines[0][1], {5 - half, 0});
    expect_near(g.polylines[1][0], {5 + half, 0});
    EXPECT_EQ(g.second_extension_lines, std::vector<std::size_t>{3});
    expect_near(g.polylines[3][1], {10, 0.25});
    EXPECT_EQ(g.late_polylines, (std::vector<std::size_t>{4, 5}));
}

TEST(DimensionBuilder, RotationBreaksFrameAndBox) {
    doc::Dimension d = horizontal(10);
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).text_rotation, 0.0);
    d.text_rotation = 0.5;
    const DimensionGeometry turned = dimension_text_geometry(d, {}, 1.0);
    EXPECT_EQ(turned.text_rotation, 0.5);
    EXPECT_EQ(turned.text_height, 0.18);
    EXPECT_EQ(turned.plain_text, "10.0000");
    EXPECT_FALSE(turned.text_strokes.empty());

    // A break splits the dimension line; size 0 cuts nothing; past the
    // first 1000 breaks nothing more is cut.
    d = horizontal(10);
    const std::size_t plain = dimension_text_geometry(d, {}, 1.0).polylines.size();
    d.marks.breaks.push_back({Vec3{1, 1, 0}, 0.0, false});
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).polylines.size(), plain);
    d.marks.breaks.assign(1000, {Vec3{50, 50, 0}, 1.0, false});
    d.marks.breaks.push_back({Vec3{1, 1, 0}, 0.5, false});
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).polylines.size(), plain);
    d.marks.breaks.erase(d.marks.breaks.begin());
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).polylines.size(), plain + 1);

    // The inspection frame: late lines around the text; none for shape 2 or
    // an empty text.
    d = horizontal(10);
    d.marks.inspect = doc::Inspection{1, "A", "100%"};
    DimensionGeometry g = dimension_text_geometry(d, {}, 1.0);
    EXPECT_EQ(g.text, "A  10.0000  100%");
    EXPECT_EQ(g.late_polylines.size(), 6u);  // 2 separators, top, bottom, 2 ends
    EXPECT_EQ(g.polylines[g.late_polylines.back()].size(), 3u);
    d.marks.inspect->shape = 0;
    g = dimension_text_geometry(d, {}, 1.0);
    const auto& round_end = g.polylines[g.late_polylines.back()];
    ASSERT_EQ(round_end.size(), 13u);
    {
        // The right end bulges out to the text's half extents plus two gaps.
        const auto [w, h] = text_extent_width(DimLayoutContext::make(d, {}, 1.0, {}), g.text);
        expect_near(round_end[0], {5 + w / 2 + 0.09, 1 + h / 2 + 0.09});
        expect_near(round_end[6], {5 + w / 2 + h / 2 + 0.18, 1});
    }
    d.marks.inspect->shape = 2;
    EXPECT_TRUE(dimension_text_geometry(d, {}, 1.0).late_polylines.empty());
    d.marks.inspect = doc::Inspection{1, "", ""};
    d.text = " ";
    EXPECT_TRUE(dimension_text_geometry(d, {}, 1.0).late_polylines.empty());

    // Text fill gives the box around the text, in order; not for empty text.
    d = horizontal(10);
    doc::DimStyle s;
    s.text_fill = 1;
    g = dimension_text_geometry(d, s, 1.0);
    ASSERT_EQ(g.text_box.size(), 4u);
    const double w = text_extent_width(DimLayoutContext::make(d, s, 1.0, {}), g.text).first;
    expect_near(g.text_box[0], {5 - w / 2 - 0.09, g.text_box[0].y});
    expect_near(g.text_box[2], {5 + w / 2 + 0.09, g.text_box[2].y});
    EXPECT_LT(g.text_box[0].y, 1.0);
    EXPECT_GT(g.text_box[2].y, 1.0);
    d.text = " ";
    EXPECT_TRUE(dimension_text_geometry(d, s, 1.0).text_box.empty());
}

TEST(DimensionGeometryEntry, StyleByNameAndDimscaleFromTheHeader) {
    doc::Document doc;
    doc::DimStyle big;
    big.name = "Big";
    big.arrow_size = 1.0;
    big.scale = 0.0;
    doc.dim_styles.push_back(big);
    doc::Dimension d = horizontal(10);
    d.style = "BIG";
    EXPECT_NEAR(dimension_geometry(doc, d).fills[0][1].x, 1.0, 1e-12);
    d.style = "Missing";
    EXPECT_NEAR(dimension_geometry(doc, d).fills[0][1].x, 0.18, 1e-12);

    d.style = "Big";
    struct Case {
        doc::HeaderValue value;
        double scale;
    };
    for (const Case& c : {Case{doc::HeaderValue::Text{" 2.5"}, 2.5}, {doc::HeaderValue::Text{"two"}, 1.0},
                          {doc::HeaderValue::Point{{2, 2, 2}}, 1.0}, {doc::HeaderValue::Int{2}, 2.0},
                          {doc::HeaderValue::Real{NAN}, 1.0}}) {
        doc.header.set("DIMSCALE", c.value);
        EXPECT_NEAR(dimension_geometry(doc, d).fills[0][1].x, c.scale, 1e-12) << c.scale;
    }

    // The text style's fixed height sets the text height.
    for (auto& ts : doc.text_styles)
        if (ts.name == "Standard") ts.height = 5.0;
    EXPECT_DOUBLE_EQ(dimension_geometry(doc, d).text_height, 5.0);
}

}  // namespace
}  // namespace plandrix::render
