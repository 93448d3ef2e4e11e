#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "render/dim/test_dimensions.hpp"

#include "render/dim/builder.hpp"
#include "render/dim/geometry.hpp"

namespace plandrix::render {
namespace {

using testing::expect_near;
using testing::horizontal;
using doc::Vec3;
constexpr double kPi = std::numbers::pi;

// The width and height of the text the builder lays out for this style.
std::pair<double, double> extents(const doc::Dimension& d, const doc::DimStyle& s, const std::string& text) {
    return text_extent_width(DimLayoutContext::make(d, s, 1.0, {}), text);
}

std::vector<std::vector<Vec2>> lines_of_kind(const DimensionGeometry& g, std::uint8_t kind) {
    std::vector<std::vector<Vec2>> out;
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
        if (g.kind_of(i) == kind) out.push_back(g.polylines[i]);
    return out;
}

TEST(LinearLayout, TextAndArrowsInsideWithAGapAroundTheText) {
    const doc::Dimension d = horizontal(10);
    const doc::DimStyle s;
    const DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
    EXPECT_EQ(g.text, "10.0000");
    EXPECT_DOUBLE_EQ(g.measurement, 10.0);
    const auto [w, h] = extents(d, s, g.text);
    ASSERT_GT(w, 0.0);
    expect_near(g.text_position, {5, 1});
    EXPECT_EQ(g.text_rotation, 0.0);

    // Extension lines: offset 0.0625 from the origin, 0.18 beyond the line.
    const auto ext = lines_of_kind(g, 1);
    ASSERT_EQ(ext.size(), 2u);
    expect_near(ext[0][0], {0, 0.0625});
    expect_near(ext[0][1], {0, 1.18});
    EXPECT_EQ(g.second_extension_lines, std::vector<std::size_t>{1});

    // Closed filled arrowheads pointing outward at both feet.
    ASSERT_EQ(g.fills.size(), 2u);
    expect_near(g.fills[0][0], {0, 1});
    EXPECT_NEAR(g.fills[0][1].x, 0.18, 1e-12);
    expect_near(g.fills[1][0], {10, 1});
    EXPECT_NEAR(g.fills[1][1].x, 10 - 0.18, 1e-12);

    // The dimension line stops w/2 + gap either side of the text centre.
    const auto dim_lines = lines_of_kind(g, 0);
    ASSERT_EQ(dim_lines.size(), 2u);
    expect_near(dim_lines[0][0], {0, 1});
    expect_near(dim_lines[0][1], {5 - w / 2 - 0.09, 1});
    expect_near(dim_lines[1][0], {5 + w / 2 + 0.09, 1});
    expect_near(dim_lines[1][1], {10, 1});
}

TEST(LinearLayout, ShortDimensionPutsTheTextBeyondTheSecondExtensionLine) {
    const doc::Dimension d = horizontal(0.5);
    const doc::DimStyle s;
    const DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
    const double w = extents(d, s, g.text).first;
    expect_near(g.text_position, {0.5 + w / 2 + 0.36 + 0.09, 1});
    ASSERT_EQ(g.fills.size(), 2u);  // arrows still inside: 0.36 < 0.5
    expect_near(g.fills[0][0], {0, 1});
    const auto dim_lines = lines_of_kind(g, 0);
    ASSERT_EQ(dim_lines.size(), 2u);
    expect_near(dim_lines[0][0], {0, 1});
    expect_near(dim_lines[0][1], {0.5, 1});
    // Continued from foot2 for 0.36, ending one gap before the text.
    expect_near(dim_lines[1][0], {0.5, 1});
    expect_near(dim_lines[1][1], {0.86, 1});
}

TEST(LinearLayout, FitDecisionsWithTooLittleRoom) {
    {
        // fit 0: arrowheads outside pointing in, 2-arrow tails, nothing between.
        const doc::Dimension d = horizontal(0.3);
        doc::DimStyle s;
        s.fit = 0;
        const DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
        ASSERT_EQ(g.fills.size(), 2u);
        expect_near(g.fills[0][0], {0, 1});
        EXPECT_NEAR(g.fills[0][1].x, -0.18, 1e-12);
        expect_near(g.fills[1][0], {0.3, 1});
        EXPECT_NEAR(g.fills[1][1].x, 0.48, 1e-12);
        const auto dim_lines = lines_of_kind(g, 0);
        ASSERT_GE(dim_lines.size(), 2u);
        expect_near(dim_lines[0][0], {-0.36, 1});
        expect_near(dim_lines[0][1], {0, 1});
        expect_near(dim_lines[1][0], {0.3, 1});
        expect_near(dim_lines[1][1], {0.66, 1});
        for (const auto& l : dim_lines)
            for (const Vec2 p : l) EXPECT_FALSE(p.x > 1e-9 && p.x < 0.3 - 1e-9) << p.x;
        // forceLineInside adds the line between the extension lines.
        s.force_line_inside = true;
        const DimensionGeometry forced = dimension_text_geometry(d, s, 1.0);
        EXPECT_EQ(lines_of_kind(forced, 0).size(), dim_lines.size() + 1);
    }
    {
        // textInside: the text stays centred, arrows go outside.
        const doc::Dimension d = horizontal(0.3);
        doc::DimStyle s;
        s.text_inside = true;
        const DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
        expect_near(g.text_position, {0.15, 1});
        ASSERT_EQ(g.fills.size(), 2u);
        EXPECT_NEAR(g.fills[0][1].x, -0.18, 1e-12);
    }
}

TEST(LinearLayout, VerticalPlacement) {
    const doc::Dimension d = horizontal(10);
    doc::DimStyle s;
    s.text_above = 1;
    DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
    expect_near(g.text_position, {5, 1 + 0.09 + 0.6 * 0.18});
    EXPECT_EQ(lines_of_kind(g, 0).size(), 1u);  // no gap

    s.text_above = 0;
    s.text_vertical_pos = 0.5;
    g = dimension_text_geometry(d, s, 1.0);
    expect_near(g.text_position, {5, 1 + 0.09});
    EXPECT_EQ(lines_of_kind(g, 0).size(), 2u);  // still centred: keeps its gap

    s.text_vertical_pos = 1.0;
    g = dimension_text_geometry(d, s, 1.0);
    expect_near(g.text_position, {5, 1.18});
    EXPECT_EQ(lines_of_kind(g, 0).size(), 1u);
}

TEST(LinearLayout, DirectionsSuppressionsAndObliqueFeet) {
    {
        // A vertical line pointing down: the text reads from bottom to top.
        doc::Dimension d = horizontal(10);
        d.kind.value = doc::DimKind::Linear{-kPi / 2};
        d.p14 = {0, -10, 0};
        d.defpt = {1, -10, 0};
        doc::DimStyle s;
        s.text_inside_horizontal = false;
        EXPECT_NEAR(dimension_text_geometry(d, s, 1.0).text_rotation, kPi / 2, 1e-12);
    }
    {
        // suppressDim1: nothing before the middle, one arrowhead.
        doc::DimStyle s;
        s.suppress_dim1 = true;
        const DimensionGeometry g = dimension_text_geometry(horizontal(10), s, 1.0);
        EXPECT_EQ(g.fills.size(), 1u);
        for (const auto& l : lines_of_kind(g, 0))
            for (const Vec2 p : l) EXPECT_GE(p.x, 5.0 - 1e-9);
    }
    {
        // An oblique angle parallel to the line falls back to square feet;
        // 45 degrees slants the extension lines.
        doc::Dimension d = horizontal(10);
        d.marks.oblique = 0.0;
        DimensionGeometry g = dimension_text_geometry(d, {}, 1.0);
        EXPECT_NEAR(lines_of_kind(g, 1)[0][1].x, 0.0, 1e-12);
        d.marks.oblique = kPi / 4;
        g = dimension_text_geometry(d, {}, 1.0);
        const auto ext = lines_of_kind(g, 1);
        EXPECT_NEAR(ext[0][1].x - ext[0][0].x, ext[0][1].y - ext[0][0].y, 1e-12);
        EXPECT_DOUBLE_EQ(g.measurement, 10.0);
    }
}

TEST(LinearLayout, TextOverTheFirstExtensionLineAndJog) {
    doc::Dimension d = horizontal(10);
    doc::DimStyle s;
    s.text_just = 3;
    DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
    const auto [w, h] = extents(d, s, g.text);
    EXPECT_NEAR(g.text_rotation, kPi / 2, 1e-12);
    expect_near(g.text_position, {-(0.09 + h / 2), 1 + 0.18 + 0.09 + w / 2});

    d = horizontal(10);
    d.marks.jog_line = Vec3{3, 5, 0};
    g = dimension_text_geometry(d, {}, 1.0);
    const double js = 1.5 * 0.18;
    const auto& zigzag = g.polylines.back();
    ASSERT_EQ(zigzag.size(), 4u);
    expect_near(zigzag[0], {3 - js / 2, 1});
    expect_near(zigzag[1], {3 - js / 8, 1 + js / 2});
    expect_near(zigzag[3], {3 + js / 2, 1});
    // The line under the zigzag is cut away.
    for (std::size_t i = 0; i + 1 < g.polylines.size(); ++i)
        for (const Vec2 p : g.polylines[i])
            if (g.kind_of(i) == 0 && std::abs(p.y - 1) < 1e-9) {
                EXPECT_FALSE(std::abs(p.x - 3) < js / 2 - 1e-9);
            }
}

doc::Dimension three_point(Vec2 arc_point) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Angular3P{};
    d.p15 = {0, 0, 0};
    d.p13 = {1, 0, 0};
    d.p14 = {0, 1, 0};
    d.defpt = {arc_point.x, arc_point.y, 0};
    return d;
}

TEST(AngularLayout, SideOfTheArcPointDecidesTheAngle) {
    const doc::DimStyle s;
    DimensionGeometry g = dimension_text_geometry(three_point({2, 2}), s, 1.0);
    EXPECT_NEAR(g.measurement, kPi / 2, 1e-12);
    EXPECT_EQ(g.text, "90\xC2\xB0");
    // The arc runs counter-clockwise from the first point's side.
    expect_near(g.polylines[0].front(), {2 * std::sqrt(2.0), 0});
    expect_near(g.polylines[0].back(), {0, 2 * std::sqrt(2.0)});

    g = dimension_text_geometry(three_point({-2, -2}), s, 1.0);
    EXPECT_NEAR(g.measurement, 3 * kPi / 2, 1e-12);
    EXPECT_EQ(g.text, "270\xC2\xB0");
    expect_near(g.polylines[0].front(), {0, 2 * std::sqrt(2.0)});

    // Coincident rays: a full turn, the text opposite the start.
    doc::Dimension full = three_point({2, 0});
    full.p14 = full.p13;
    g = dimension_text_geometry(full, s, 1.0);
    EXPECT_NEAR(g.measurement, 2 * kPi, 1e-12);
    EXPECT_LT(g.text_position.x, -2.0);
}

TEST(AngularLayout, TextOverridesZeroSuppressionAndExtensionLines) {
    doc::Dimension d = three_point({2, 2});
    d.text = " ";
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).text, "");
    d.text = "A <>";
    EXPECT_EQ(dimension_text_geometry(d, {}, 1.0).text, "A 90\xC2\xB0");

    doc::DimStyle s;
    s.angular_decimals = 2;
    s.angular_zero_suppression = 2;
    EXPECT_EQ(dimension_text_geometry(three_point({2, 2}), s, 1.0).text, "90\xC2\xB0");

    // Points inside the arc get lines out to it; one beyond it gets none.
    d = three_point({0.5, 0.5});  // arc radius ~0.707, both points farther
    d.p13 = {1, 0, 0};
    DimensionGeometry g = dimension_text_geometry(d, {}, 1.0);
    EXPECT_TRUE(lines_of_kind(g, 1).empty());
    g = dimension_text_geometry(three_point({2, 2}), {}, 1.0);
    const auto ext = lines_of_kind(g, 1);
    ASSERT_EQ(ext.size(), 2u);
    expect_near(ext[0][0], {1 + 0.0625, 0});
    expect_near(ext[0][1], {2 * std::sqrt(2.0) + 0.18, 0});

    // Two parallel lines: the angle is measured around p14.
    doc::Dimension parallel;
    parallel.kind.value = doc::DimKind::Angular{};
    parallel.p13 = {0, 0, 0};
    parallel.p14 = {1, 0, 0};
    parallel.defpt = {0, 1, 0};
    parallel.p15 = {1, 1, 0};
    parallel.p16 = {1, 2, 0};
    g = dimension_text_geometry(parallel, {}, 1.0);
    EXPECT_NEAR(std::hypot(g.polylines[0][0].x - 1, g.polylines[0][0].y), 2.0, 1e-9);
}

doc::Dimension arc_length() {
    doc::Dimension d;
    d.kind.value = doc::DimKind::ArcLength{};
    d.p15 = {0, 0, 0};
    d.p13 = {2, 0, 0};
    d.p14 = {0, 2, 0};
    d.defpt = {0, 3, 0};
    return d;
}

TEST(ArcLengthLayout, SymbolPrefixOrAboveAndBothExtensionLines) {
    doc::DimStyle s;
    s.suppress_ext1 = true;
    DimensionGeometry g = dimension_text_geometry(arc_length(), s, 1.0);
    EXPECT_NEAR(g.measurement, kPi, 1e-12);
    EXPECT_TRUE(g.text.starts_with("\xE2\x8C\x92"));
    EXPECT_EQ(lines_of_kind(g, 1).size(), 2u);
    EXPECT_TRUE(g.late_polylines.empty());
    // Horizontal text at the middle of the arc, outside it.
    EXPECT_EQ(g.text_rotation, 0.0);
    const Vec2 mid{3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4)};
    expect_near(g.text_position, mid + mid * ((0.18 / 2 + 0.09) / 3));

    s.arc_symbol = 1;
    s.text_inside_horizontal = false;
    g = dimension_text_geometry(arc_length(), s, 1.0);
    EXPECT_EQ(g.text, "3.1416");
    ASSERT_EQ(g.late_polylines.size(), 1u);
    EXPECT_EQ(g.polylines[g.late_polylines[0]].size(), 13u);
    // Following the tangent, never upside down.
    EXPECT_NEAR(g.text_rotation, -kPi / 4, 1e-12);
}

doc::Dimension radius(Vec2 circle_point) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Radius{};
    d.defpt = {0, 0, 0};
    d.p15 = {circle_point.x, circle_point.y, 0};
    return d;
}

TEST(RadialLayout, RadiusLeaderTextAndCentreMarks) {
    doc::DimStyle s;
    DimensionGeometry g = dimension_text_geometry(radius({5, 0}), s, 1.0);
    EXPECT_EQ(g.text, "R5.0000");
    const double w = extents(radius({5, 0}), s, g.text).first;
    expect_near(g.text_position, {5 + 0.54 + w / 2 + 0.09, 0});
    const auto leader = lines_of_kind(g, 0);
    ASSERT_EQ(leader.size(), 1u);
    expect_near(leader[0][0], {5, 0});
    expect_near(leader[0][1], {5.54, 0});
    EXPECT_EQ(lines_of_kind(g, 1).size(), 2u);  // the cross

    s.center_mark = -0.09;
    g = dimension_text_geometry(radius({5, 0}), s, 1.0);
    const auto marks = lines_of_kind(g, 1);
    ASSERT_EQ(marks.size(), 6u);
    expect_near(marks[0][0], {-0.09, 0});
    expect_near(marks[2][0], {0.18, 0});
    expect_near(marks[2][1], {5.09, 0});
    EXPECT_TRUE(g.second_extension_lines.empty());
    EXPECT_EQ(lines_of_kind(dimension_text_geometry(radius({0.1, 0}), s, 1.0), 1).size(), 2u);

    // Placed by the user left of a circle point left of the centre, with
    // horizontal outside text: the leader stops right of the text.
    doc::Dimension left = radius({-5, 0});
    left.user_text_pos = true;
    left.text_mid = {-8, 1, 0};
    g = dimension_text_geometry(left, {}, 1.0);
    EXPECT_EQ(g.text_rotation, 0.0);
    expect_near(g.text_position, {-8, 1});
    expect_near(lines_of_kind(g, 0)[0][1], {-8 + w / 2 + 0.09, 1});
}

TEST(RadialLayout, Diameter) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Diameter{};
    d.defpt = {-5, 0, 0};
    d.p15 = {5, 0, 0};
    doc::DimStyle s;
    s.force_line_inside = true;
    DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
    EXPECT_EQ(g.text, "%%c10.0000");
    EXPECT_EQ(g.fills.size(), 2u);
    expect_near(g.polylines[0][0], {-5, 0});
    expect_near(g.polylines[0][1], {5, 0});
    EXPECT_TRUE(lines_of_kind(g, 1).empty());

    // Dragged inside: two pieces up to the text, arrowheads at both ends.
    d.user_text_pos = true;
    d.text_mid = {1, 0, 0};
    g = dimension_text_geometry(d, {}, 1.0);
    const double w = extents(d, {}, g.text).first;
    const auto pieces = lines_of_kind(g, 0);
    ASSERT_EQ(pieces.size(), 2u);
    expect_near(pieces[0][1], {1 - w / 2 - 0.09, 0});
    expect_near(pieces[1][0], {1 + w / 2 + 0.09, 0});
    EXPECT_EQ(g.fills.size(), 2u);
    EXPECT_TRUE(lines_of_kind(g, 1).empty());
    expect_near(g.text_position, {1, 0});
}

TEST(RadialLayout, JoggedRadiusClampsItsAngle) {
    doc::Dimension d = radius({10, 0});
    d.marks.jogged = doc::JoggedRadius{{-3, 2, 0}, {4, 0, 0}};
    for (const auto& [angle, used] : {std::pair{2.0, 5.0}, {120.0, 90.0}, {45.0, 45.0}}) {
        doc::DimStyle s;
        s.jog_angle = angle;
        const DimensionGeometry g = dimension_text_geometry(d, s, 1.0);
        const auto& line = g.polylines[0];
        ASSERT_EQ(line.size(), 4u);
        const double m = 2.0 / std::tan(used * kPi / 180) / 2;
        expect_near(line[0], {10, 0});
        expect_near(line[1], {4 + m, 0}, 1e-9);
        expect_near(line[2], {4 - m, 2}, 1e-9);
        expect_near(line[3], {-3, 2});
    }
}

TEST(OrdinateLayout, XDatumStandsVertical) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Ordinate{true};
    d.defpt = {0, 0, 0};
    d.p13 = {3, 1, 0};
    d.p14 = {3, 4, 0};
    const DimensionGeometry g = dimension_text_geometry(d, {}, 1.0);
    EXPECT_DOUBLE_EQ(g.measurement, 3.0);
    EXPECT_NEAR(g.text_rotation, kPi / 2, 1e-15);
    const double w = extents(d, {}, g.text).first;
    expect_near(g.text_position, {3, 4 + w / 2 + 0.09});
    EXPECT_TRUE(g.fills.empty());
    d.p14 = d.p13;  // zero-length leader: text above its end
    expect_near(dimension_text_geometry(d, {}, 1.0).text_position, {3, 1 + w / 2 + 0.09});
}

}  // namespace
}  // namespace plandrix::render
