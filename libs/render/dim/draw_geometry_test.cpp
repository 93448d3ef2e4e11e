#include "render/dim/draw_geometry.hpp"

#include <gtest/gtest.h>

#include "render/dim/test_dimensions.hpp"

#include "render/dim/builder.hpp"

namespace plandrix::render {
namespace {

using testing::expect_near;
using testing::horizontal;
using doc::Vec3;

doc::Linetype dashed(std::string name) {
    doc::Linetype lt{std::move(name), "", {}};
    for (double l : {1.0, -1.0}) {
        doc::LinetypeElement e;
        e.length = l;
        lt.pattern.push_back(e);
    }
    return lt;
}

struct Drawn {
    doc::Document document;
    RenderSettings settings;
    DrawContext context;
    doc::Common common;

    Drawn() {
        common.layer = "Dims";
        settings.lineweights = true;
    }

    DisplayList draw(const doc::Dimension& d, double width = 0.5, std::optional<doc::Linetype> linetype = {}) {
        context.document = &document;
        PrimitiveBuilder b(std::make_shared<RenderSettings>(settings));
        draw_dimension_geometry(b, context, common, d, width, linetype, 1.0);
        return std::move(b.list);
    }
};

std::vector<PrimitiveKind> kinds(const DisplayList& list) {
    std::vector<PrimitiveKind> out;
    for (const Primitive& p : list.primitives) out.push_back(p.kind);
    return out;
}

TEST(DrawDimensionGeometry, EmitsLinesFillsBackgroundLateLinesThenText) {
    Drawn t;
    doc::Dimension d = horizontal(10);
    d.marks.inspect = doc::Inspection{1, "", ""};
    d.overrides["DIMTFILL"] = 2;
    d.overrides["DIMTFILLCLR"] = 5;
    const DisplayList list = t.draw(d);
    const auto k = kinds(list);
    // 2 extension lines and 2 dimension-line pieces, 2 arrowheads, the text
    // background, 4 frame lines, then the glyph strokes.
    ASSERT_GT(k.size(), 11u);
    using P = PrimitiveKind;
    EXPECT_EQ(std::vector<P>(k.begin(), k.begin() + 11),
              (std::vector<P>{P::Stroke, P::Stroke, P::Stroke, P::Stroke, P::Triangles, P::Triangles, P::Triangles,
                              P::Stroke, P::Stroke, P::Stroke, P::Stroke}));
    const Primitive& fill = list.primitives[6];
    EXPECT_EQ(fill.count, 6u);
    EXPECT_EQ((std::array{fill.r, fill.g, fill.b}), (std::array<std::uint8_t, 3>{0, 0, 255}));
    for (std::size_t i = 11; i < k.size(); ++i) EXPECT_EQ(k[i], P::Stroke);
    // Text is drawn with the dimension's own width.
    EXPECT_FLOAT_EQ(list.primitives.back().width, 0.5f);

    t.settings.text = false;
    EXPECT_EQ(t.draw(d).primitives.size(), 11u);
}

TEST(DrawDimensionGeometry, TextFillKinds) {
    struct Case {
        int fill;
        bool fills_on;
        std::optional<PrimitiveKind> background;
    };
    for (const Case& c : {Case{1, true, PrimitiveKind::BackgroundFill}, {2, true, PrimitiveKind::Triangles},
                          {0, true, std::nullopt}, {1, false, std::nullopt}}) {
        Drawn t;
        t.settings.fills = c.fills_on;
        t.settings.text = false;
        doc::Dimension d = horizontal(10);
        d.overrides["DIMTFILL"] = c.fill;
        const DisplayList list = t.draw(d);
        std::size_t six_point_fills = 0;
        std::optional<PrimitiveKind> seen;
        for (const Primitive& p : list.primitives)
            if (p.kind != PrimitiveKind::Stroke && p.count == 6) {
                ++six_point_fills;
                seen = p.kind;
            }
        EXPECT_EQ(seen, c.background) << c.fill << c.fills_on;
        EXPECT_LE(six_point_fills, 1u);
    }
}

TEST(DrawDimensionGeometry, PartWidthsFollowTheStyleLayerAndHeader) {
    struct Case {
        std::int16_t dim_lineweight;
        std::optional<std::int64_t> lwdefault;
        bool show;
        float expected;
    };
    for (const Case& c : {Case{-3, 30, true, 0.30f}, {-3, 300, true, 0.25f}, {-3, std::nullopt, true, 0.25f},
                          {-3, 30, false, 0.0f}, {-2, 30, true, 0.5f}, {13, 30, true, 0.13f},
                          {-1, 30, true, 0.40f}}) {
        Drawn t;
        t.settings.lineweights = c.show;
        t.settings.text = false;
        if (c.lwdefault) t.document.header.set("LWDEFAULT", doc::HeaderValue::Int{*c.lwdefault});
        // Drawn inside a block reference on layer A, from layer 0.
        doc::Layer a = doc::Layer::named("A");
        a.lineweight = doc::Lineweight{doc::Lineweight::Mm100{40}};
        t.document.layers.push_back(a);
        t.common.layer = "0";
        t.context.layer = "A";
        doc::Dimension d = horizontal(10);
        d.overrides["DIMLWD"] = c.dim_lineweight;
        const DisplayList list = t.draw(d);
        ASSERT_GE(list.primitives.size(), 3u);
        EXPECT_FLOAT_EQ(list.primitives[2].width, c.expected) << c.dim_lineweight;  // a dimension-line piece
    }
}

TEST(DrawDimensionGeometry, ByLayerColoursFromTheReferencesLayer) {
    Drawn t;
    doc::Layer a = doc::Layer::named("A");
    a.color = doc::Color::index(1);
    t.document.layers.push_back(a);
    t.common.layer = "0";
    t.context.layer = "A";
    t.settings.text = false;
    doc::Dimension d = horizontal(10);
    d.overrides["DIMCLRD"] = 256;  // ByLayer
    const DisplayList list = t.draw(d);
    EXPECT_EQ((std::array{list.primitives[2].r, list.primitives[2].g, list.primitives[2].b}),
              (std::array<std::uint8_t, 3>{255, 0, 0}));
    // The extension lines stay ByBlock: the dimension's own colour (ByLayer
    // too here).
    EXPECT_EQ(list.primitives[0].r, 255);
}

TEST(DrawDimensionGeometry, LinetypesOfEachPart) {
    Drawn t;
    t.settings.text = false;
    t.document.linetypes.push_back(dashed("Dash"));
    doc::Dimension d = horizontal(10);
    d.p13 = {0, -10, 0};
    d.p14 = {10, -10, 0};
    d.overrides["DIMLTEX2"] = "DASH";
    const DisplayList list = t.draw(d);
    // The first extension line is one stroke, the second is cut into dashes.
    std::size_t at_zero = 0, at_ten = 0;
    for (const Primitive& p : list.primitives) {
        if (p.kind != PrimitiveKind::Stroke) continue;
        const auto pts = list.points(p);
        if (pts.front().x == 0 && pts.back().x == 0) ++at_zero;
        if (pts.front().x == 10 && pts.back().x == 10) ++at_ten;
    }
    EXPECT_EQ(at_zero, 1u);
    EXPECT_GT(at_ten, 3u);
}

TEST(DimensionLinetype, Names) {
    doc::Document doc;
    doc.linetypes.push_back(dashed("Dash"));
    doc.linetypes.push_back(doc::Linetype{"Empty", "", {}});
    doc::Layer l = doc::Layer::named("L");
    l.linetype = "DASH";
    doc.layers.push_back(l);
    const std::optional<doc::Linetype> inherited = dashed("Inherited");
    EXPECT_EQ(dimension_linetype(inherited, "L", doc, "")->name, "Inherited");
    EXPECT_EQ(dimension_linetype(inherited, "L", doc, "ByBlock")->name, "Inherited");
    EXPECT_FALSE(dimension_linetype(std::nullopt, "L", doc, "byblock"));
    EXPECT_EQ(dimension_linetype(inherited, "L", doc, "BYLAYER")->name, "Dash");
    EXPECT_FALSE(dimension_linetype(inherited, "Missing", doc, "ByLayer"));
    EXPECT_EQ(dimension_linetype(std::nullopt, "L", doc, "dash")->name, "Dash");
    EXPECT_FALSE(dimension_linetype(inherited, "L", doc, "Empty"));
    EXPECT_FALSE(dimension_linetype(inherited, "L", doc, "Nowhere"));
}

doc::Entity entity(doc::EntityKind kind) { return doc::Entity{doc::Handle{1}, {}, std::move(kind)}; }

TEST(DimensionBlockParts, TextAndFrameLines) {
    DimensionGeometry g;
    dim::add_line(g, {{0, 0}, {1, 0}});
    dim::add_late_line(g, {{0, 1}, {1, 1}, {1, 2}});
    EXPECT_TRUE(is_text_or_frame_line(entity(doc::Text{}), g));
    EXPECT_TRUE(is_text_or_frame_line(entity(doc::MText{}), g));
    EXPECT_TRUE(is_text_or_frame_line(entity(doc::Line{{1, 1, 0}, {1, 2 + 1e-7, 0}}), g));
    EXPECT_FALSE(is_text_or_frame_line(entity(doc::Line{{1, 2, 0}, {1, 1, 0}}), g));  // reversed
    EXPECT_FALSE(is_text_or_frame_line(entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), g));  // not late
    EXPECT_FALSE(is_text_or_frame_line(entity(doc::Circle{}), g));
}

}  // namespace
}  // namespace plandrix::render
