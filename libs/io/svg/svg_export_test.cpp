#include "io/svg/svg_export.hpp"
#include "io/svg/svg_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plandrix::io::svg {
namespace {

using render::DisplayList;
using render::Primitive;
using render::PrimitiveKind;
using render::Vec2;
using testing::Element;
using testing::parse;

// The drawn elements: those after the background rectangle.
std::vector<Element> drawn(const std::string& svg) {
    auto all = parse(svg);
    if (all.size() < 3) return {};
    return {all.begin() + 2, all.end() - 1};
}

Primitive prim(PrimitiveKind kind, std::uint32_t first, std::uint32_t count) {
    Primitive p;
    p.kind = kind;
    p.first = first;
    p.count = count;
    return p;
}

DisplayList with_extents(double x0, double y0, double x1, double y1) {
    DisplayList l;
    l.extents = {x0, y0, x1, y1};
    return l;
}

TEST(SvgExport, EmptyListIsTheBareDocument) {
    EXPECT_EQ(export_svg(DisplayList{}),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1.0400000 1.0400000\" width=\"1600\" "
              "height=\"1600\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/></svg>");
}

TEST(SvgExport, ViewBoxFromFrameOrExtents) {
    struct Case {
        const char* what;
        DisplayList list;
        std::optional<Frame> frame;
        std::string view_box;
        std::string height;
    };
    const std::vector<Case> cases{
        {"extents with a 2% margin", with_extents(0, 0, 420, 297), std::nullopt, "0 0 436.800000 313.800000", "1149"},
        {"one point: a unit square", with_extents(5, 5, 5, 5), std::nullopt, "0 0 1.0000000 1.0000000", "1600"},
        {"inverted frame ignored", with_extents(0, 0, 420, 297), Frame{10, 0, 0, 10}, "0 0 436.800000 313.800000",
         "1149"},
        {"caller frame has no margin", with_extents(0, 0, 420, 297), Frame{0, 0, 200, 100}, "0 0 200.000000 100.000000",
         "800"},
        {"zero-width frame keeps its height", DisplayList{}, Frame{3, 0, 3, 5}, "0 0 0.000000 5.000000", "8000000000000"},
        {"NaN frame ignored", with_extents(0, 0, 420, 297), Frame{std::nan(""), 0, 1, 1}, "0 0 436.800000 313.800000",
         "1149"},
    };
    for (const auto& c : cases) {
        const auto svg = parse(export_svg(c.list, c.frame));
        ASSERT_FALSE(svg.empty()) << c.what;
        EXPECT_EQ(svg[0].attrs.at("viewBox"), c.view_box) << c.what;
        EXPECT_EQ(svg[0].attrs.at("width"), "1600") << c.what;
        EXPECT_EQ(svg[0].attrs.at("height"), c.height) << c.what;
    }
}

TEST(SvgExport, PrimitivesBecomeElements) {
    // Frame 0..1500 square: left 0, top 1500, pen 1, six decimals.
    DisplayList l;
    l.stroke_points = {{0, 0}, {1500, 1500}, {10, 20}, {1, 0}};
    l.fill_points = {{0, 0}, {10, 0}, {0, 10}, {1, 1}, {2, 1}, {1, 2}, {9, 9}};
    auto stroke = prim(PrimitiveKind::Stroke, 0, 2);
    stroke.r = 255;
    stroke.g = 128;
    l.primitives.push_back(stroke);
    l.primitives.push_back(prim(PrimitiveKind::Triangles, 0, 7));
    auto bg = prim(PrimitiveKind::BackgroundFill, 0, 3);
    bg.transparency = 50;
    bg.r = 10;
    l.primitives.push_back(bg);
    auto point = prim(PrimitiveKind::Point, 2, 1);
    point.follow_background = true;
    point.r = 255;
    l.primitives.push_back(point);
    l.primitives.push_back(prim(PrimitiveKind::Image, 0, 1));
    const auto e = drawn(export_svg(l, Frame{0, 0, 1500, 1500}));
    ASSERT_EQ(e.size(), 4u);

    EXPECT_EQ(e[0].name, "polyline");
    EXPECT_EQ(e[0].attrs.at("stroke"), "#ff8000");
    EXPECT_EQ(e[0].attrs.at("fill"), "none");
    EXPECT_EQ(e[0].attrs.at("stroke-width"), "1.000000");
    EXPECT_EQ(e[0].attrs.at("stroke-linecap"), "round");
    EXPECT_EQ(e[0].attrs.at("points"), "0.000000,1500.000000 1500.000000,0.000000 ");
    EXPECT_FALSE(e[0].attrs.contains("opacity"));

    EXPECT_EQ(e[1].name, "path");
    EXPECT_EQ(e[1].attrs.at("fill"), "#000000");
    EXPECT_EQ(e[1].attrs.at("d"),
              "M0.000000 1500.000000L10.000000 1500.000000L0.000000 1490.000000Z"
              "M1.000000 1499.000000L2.000000 1499.000000L1.000000 1498.000000Z");

    EXPECT_EQ(e[2].attrs.at("fill"), "#ffffff");
    EXPECT_FALSE(e[2].attrs.contains("opacity"));

    EXPECT_EQ(e[3].name, "circle");
    EXPECT_EQ(e[3].attrs.at("cx"), "10.000000");
    EXPECT_EQ(e[3].attrs.at("cy"), "1480.000000");
    EXPECT_EQ(e[3].attrs.at("r"), "1.000000");
    EXPECT_EQ(e[3].attrs.at("fill"), "#000000");
}

TEST(SvgExport, ShortAndBrokenRuns) {
    DisplayList l = with_extents(0, 0, 10, 10);
    l.stroke_points = {{1, 1}, {2, 2}};
    l.fill_points = {{0, 0}, {1, 0}};
    l.primitives = {prim(PrimitiveKind::Stroke, 1, 1), prim(PrimitiveKind::Stroke, 0, 0),
                    prim(PrimitiveKind::Stroke, 1, 5), prim(PrimitiveKind::Triangles, 0, 3),
                    prim(PrimitiveKind::Point, 2, 1), prim(PrimitiveKind::InfiniteLine, 1, 1),
                    prim(PrimitiveKind::Stroke, 0xFFFFFFFFu, 2)};
    const auto e = drawn(export_svg(l));
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].attrs.at("points"), "2.200000,8.200000 ");
    EXPECT_EQ(e[1].attrs.at("points"), "");
    EXPECT_EQ(e[2].attrs.at("points"), "");
    EXPECT_EQ(e[3].attrs.at("d"), "");
    EXPECT_EQ(e[4].attrs.at("points"), "");
}

TEST(SvgExport, OpacityFromTransparency) {
    for (const auto& [transparency, text] : std::vector<std::pair<int, std::string>>{
             {0, ""}, {1, "0.99"}, {50, "0.50"}, {90, "0.10"}, {95, "0.10"}}) {
        DisplayList l = with_extents(0, 0, 10, 10);
        l.stroke_points = {{1, 1}};
        auto p = prim(PrimitiveKind::Point, 0, 1);
        p.transparency = static_cast<std::uint8_t>(transparency);
        l.primitives.push_back(p);
        const auto e = drawn(export_svg(l));
        ASSERT_EQ(e.size(), 1u);
        if (text.empty()) EXPECT_FALSE(e[0].attrs.contains("opacity"));
        else EXPECT_EQ(e[0].attrs.at("opacity"), text) << transparency;
    }
}

TEST(SvgExport, RaysStartAtTheirBaseAndLinesAreSymmetric) {
    DisplayList l;
    l.stroke_points = {{5, 5}, {1, 0}};
    auto ray = prim(PrimitiveKind::InfiniteLine, 0, 2);
    ray.ray = true;
    l.primitives = {ray, prim(PrimitiveKind::InfiniteLine, 0, 2)};
    // Frame 0..10: W = H = 10, reach 2 * 20 + distance 0 to the centre = 40.
    const auto e = drawn(export_svg(l, Frame{0, 0, 10, 10}));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, "line");
    EXPECT_EQ(e[0].attrs.at("x1"), "5.000000");
    EXPECT_EQ(e[0].attrs.at("y1"), "5.000000");
    EXPECT_EQ(e[0].attrs.at("x2"), "45.000000");
    EXPECT_EQ(e[1].attrs.at("x1"), "-35.000000");
    EXPECT_EQ(e[1].attrs.at("x2"), "45.000000");
    EXPECT_EQ(e[1].attrs.at("y2"), "5.000000");
}

TEST(SvgExport, NumbersRoundToNearestWithTiesToEven) {
    // 0 .. 1500 frame: six decimals; 0.0000005 is not exact in binary, so
    // the nearest decimal decides; 0.5e-6 steps at exact binary ties.
    DisplayList l;
    l.stroke_points = {{0.1234564, 0}, {0.1234566, 0}, {1e-7, 0}, {0.0000025, 0}};
    l.primitives = {prim(PrimitiveKind::Stroke, 0, 4)};
    const auto e = drawn(export_svg(l, Frame{0, -1500, 1500, 0}));
    ASSERT_EQ(e.size(), 1u);
    char expect[256];
    std::snprintf(expect, sizeof expect, "0.123456,0.000000 0.123457,0.000000 0.000000,0.000000 %.6f,0.000000 ",
                  0.0000025);
    EXPECT_EQ(e[0].attrs.at("points"), expect);
}

}  // namespace
}  // namespace plandrix::io::svg
