#include "doc/fcf_geometry.hpp"

#include <limits>
#include <numbers>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::doc {
namespace {

double kNaNGap() { return std::numeric_limits<double>::quiet_NaN(); }

TEST(DimTextMetrics, StyleScaleDrawingScaleAndFixedTextHeight) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        std::string style;      // the tolerance's style name
        double scale;           // of the document's "Frame" style
        double text_height;     // of that style
        std::optional<HeaderValue> dimscale;
        double fixed;           // height of the text style "Fixed" the style names
        DimTextMetrics want;
    };
    const Case cases[] = {
        {"found, own scale", "frame", 2.0, 0.25, HeaderValue{HeaderValue::Real{3.0}}, 0.0, {0.5, 0.18}},
        {"missing: Standard", "Nowhere", 2.0, 0.25, std::nullopt, 0.0, {0.18, 0.09}},
        {"scale 0 takes DIMSCALE", "FRAME", 0.0, 0.25, HeaderValue{HeaderValue::Real{4.0}}, 0.0, {1.0, 0.36}},
        {"DIMSCALE 0 takes 1", "Frame", 0.0, 0.25, HeaderValue{HeaderValue::Real{0.0}}, 0.0, {0.25, 0.09}},
        {"DIMSCALE text", "Frame", kNaN, 0.25, HeaderValue{HeaderValue::Text{" 2 "}}, 0.0, {0.5, 0.18}},
        {"fixed height unscaled", "Frame", 2.0, 0.25, std::nullopt, 0.7, {0.7, 0.18}},
        {"zero height", "Frame", 2.0, 0.0, std::nullopt, 0.0, {0.18, 0.18}},
    };
    for (const Case& c : cases) {
        Document doc;
        DimStyle frame;
        frame.name = "Frame";
        frame.scale = c.scale;
        frame.text_height = c.text_height;
        if (c.fixed > 0.0) {
            TextStyle fixed;
            fixed.name = "Fixed";
            fixed.height = c.fixed;
            doc.text_styles.push_back(fixed);
            frame.text_style = "FIXED";
        }
        doc.dim_styles.push_back(frame);
        if (c.dimscale) doc.header.set("DIMSCALE", *c.dimscale);
        const DimTextMetrics got = dim_text_metrics(c.style, doc);
        EXPECT_DOUBLE_EQ(got.height, c.want.height) << c.what;
        EXPECT_DOUBLE_EQ(got.gap, c.want.gap) << c.what;
    }
}

TEST(FcfGeometry, SingleCellLayout) {
    const FcfGeometry g = fcf_geometry("0.05", {0, 0}, 0.0, 0.18, 0.09, [](std::string_view, double) { return 0.3; });
    ASSERT_EQ(g.texts.size(), 1u);
    EXPECT_NEAR(g.texts[0].position.x, 0.09, 1e-12);
    EXPECT_NEAR(g.texts[0].position.y, -0.09, 1e-12);
    ASSERT_EQ(g.lines.size(), 4u);  // left, right, top, bottom
    EXPECT_NEAR(g.bounds.max.x, 0.48, 1e-12);
    EXPECT_NEAR(g.bounds.max.y, 0.18, 1e-12);
    EXPECT_NEAR(g.bounds.min.y, -0.18, 1e-12);
}

TEST(FcfGeometry, BlankFrameHeightsPaddingAndRows) {
    const TextWidthFn zero = [](std::string_view, double) { return 0.0; };
    const FcfGeometry blank = fcf_geometry(" %%v ^J", {2, 3}, 0.0, 1.0, 0.0, zero);
    EXPECT_TRUE(blank.lines.empty());
    EXPECT_EQ(blank.bounds.min, (Vec2{2, 3}));
    EXPECT_EQ(blank.bounds.max, (Vec2{2, 3}));

    // One empty-width cell is 2h wide whatever the height becomes.
    for (const auto& [height, h] : {std::pair{0.0, 0.18}, {-1.0, 0.18}, {1e13, 1e12}, {2.0, 2.0}})
        EXPECT_DOUBLE_EQ(fcf_geometry("x", {0, 0}, 0.0, height, 0.0, zero).bounds.max.x, 2.0 * h) << height;

    const TextWidthFn wide = [](std::string_view, double) { return 10.0; };
    for (const auto& [gap, pad] : {std::pair{0.0, 0.25}, {10.0, 2.0}, {kNaNGap(), 0.5}})
        EXPECT_DOUBLE_EQ(fcf_geometry("x", {0, 0}, 0.0, 1.0, gap, wide).bounds.max.x, 10.0 + 2.0 * pad) << gap;
    const TextWidthFn bad = [](std::string_view, double) { return -5.0; };
    EXPECT_DOUBLE_EQ(fcf_geometry("x", {0, 0}, 0.0, 1.0, 0.0, bad).bounds.max.x, 2.0);

    // Second row narrower: left, right, top, bottom of row one, then only
    // left, right and bottom of row two; a wider one adds the overhang.
    const TextWidthFn by_len = [](std::string_view t, double) { return static_cast<double>(t.size()); };
    const FcfGeometry narrow = fcf_geometry("aaaaaa^Jb", {0, 0}, 0.0, 1.0, 0.0, by_len);
    EXPECT_EQ(narrow.lines.size(), 7u);
    const FcfGeometry wider = fcf_geometry("b^Jaaaaaa", {0, 0}, 0.0, 1.0, 0.0, by_len);
    ASSERT_EQ(wider.lines.size(), 8u);
    const auto& top = std::get<ShapePrimitive::Polyline>(wider.lines[6].value).points;
    EXPECT_EQ(top[0], (Vec2{2, -1}));
    EXPECT_EQ(top[1], (Vec2{6.5, -1}));
}

TEST(FcfGeometry, RotationTurnsEverything) {
    const FcfGeometry g =
        fcf_geometry("{\\Fgdt;j}%%vA", {1, 1}, std::numbers::pi / 2, 1.0, 0.0, [](std::string_view, double) { return 1.0; });
    ASSERT_EQ(g.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(g.texts[0].rotation, std::numbers::pi / 2);
    EXPECT_EQ(g.symbols.size(), 3u);
    EXPECT_NEAR(g.bounds.min.x, 0.0, 1e-12);  // the first row's top, h above, turned to the left
    EXPECT_NEAR(g.bounds.max.x, 2.0, 1e-12);
    EXPECT_NEAR(g.bounds.min.y, 1.0, 1e-12);
}

TEST(ShapePrimitiveTransform, ScalesOffsetsAndTurns) {
    const ShapePrimitive arc{ShapePrimitive::Arc{0.5, 0.0, 1.0, {1, 0}}};
    const auto got = std::get<ShapePrimitive::Arc>(arc.transform(2.0, {1, 0}, std::numbers::pi / 2, {10, 10}).value);
    EXPECT_DOUBLE_EQ(got.radius, 1.0);
    EXPECT_DOUBLE_EQ(got.start, std::numbers::pi / 2);
    EXPECT_NEAR(got.center.x, 10.0, 1e-12);
    EXPECT_NEAR(got.center.y, 13.0, 1e-12);
    EXPECT_EQ(tolerance_symbol_geometry(40), tolerance_symbol_geometry(0));
    const auto runout = tolerance_symbol_geometry(12);
    ASSERT_EQ(runout.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ShapePrimitive::SolidTriangle>(runout[1].value));
}

TEST(ToleranceExtents, MeasuredThroughTheLayout) {
    Document doc;
    Entity e;
    Tolerance tol;
    tol.text = "ABC";
    tol.insert = Vec3{1, 1, 0};
    tol.dir = Vec3{1, 0, 0};
    e.kind = tol;
    // Standard: height 0.18, gap 0.09; text 3 × 0.9 × 0.18 wide.
    const Extents box = doc.entity_extents(e);
    EXPECT_NEAR(box.min.x, 1.0, 1e-12);
    EXPECT_NEAR(box.max.x, 1.0 + 3 * 0.9 * 0.18 + 2 * 0.09, 1e-12);
    EXPECT_NEAR(box.min.y, 1.0 - 0.18, 1e-12);
    EXPECT_NEAR(box.max.y, 1.0 + 0.18, 1e-12);
}

}  // namespace
}  // namespace plandrix::doc
