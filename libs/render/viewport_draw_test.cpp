#include "render/viewport_draw.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "render/display_attributes.hpp"

namespace plandrix::render {
namespace {

using K = PrimitiveKind;

doc::Line line_kind(Vec2 a, Vec2 b) {
    doc::Line l;
    l.a = {a.x, a.y, 0};
    l.b = {b.x, b.y, 0};
    return l;
}

void add(doc::Document& d, doc::EntityKind kind, doc::Common common = {}) {
    ASSERT_TRUE(d.add_entity(doc::Space::model(), std::move(common), std::move(kind)));
}

// A viewport 100 × 50 paper units at (200, 100) showing model space around
// (0, 0) at 1:10.
doc::Viewport viewport() {
    doc::Viewport vp;
    vp.center = {200, 100, 0};
    vp.width = 100;
    vp.height = 50;
    vp.view_center = {0, 0};
    vp.view_height = 500;
    vp.id = 2;
    return vp;
}

Rect rect_of(const doc::Viewport& vp) {
    return {vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.center.x + vp.width / 2,
            vp.center.y + vp.height / 2};
}

DisplayList contents(const doc::Document& d, const doc::Viewport& vp, std::uint64_t nested_before = 0) {
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    b.list.nested_count = nested_before;
    viewport_contents(b, d, vp, rect_of(vp), Clip::rectangle(rect_of(vp)), 1.0);
    return std::move(b.list);
}

TEST(ViewportTransform, ForwardAndInverseAgreeWithTwist) {
    doc::Viewport vp = viewport();
    vp.view_center = {30, -40};
    vp.twist = std::numbers::pi / 6;
    const auto m = viewport_model_to_paper(vp);
    auto forward = [&](Vec2 p) { return Vec2{p.x * m[0] + p.y * m[2] + m[4], p.x * m[1] + p.y * m[3] + m[5]}; };
    const Vec2 c = forward({30, -40});
    EXPECT_NEAR(c.x, 200, 1e-9);
    EXPECT_NEAR(c.y, 100, 1e-9);
    // Ten model units along x become one paper unit turned by the twist.
    const Vec2 x = forward({40, -40}) - c;
    EXPECT_NEAR(x.x, std::cos(vp.twist), 1e-12);
    EXPECT_NEAR(x.y, std::sin(vp.twist), 1e-12);

    const std::array<Vec2, 4> model{Vec2{0, 0}, Vec2{100, 5}, Vec2{-7, 300}, Vec2{30, -40}};
    const auto back = paper_corners_to_model({forward(model[0]), forward(model[1]), forward(model[2]),
                                              forward(model[3])},
                                             vp);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(back[i].x, model[i].x, 1e-9);
        EXPECT_NEAR(back[i].y, model[i].y, 1e-9);
    }
    vp.height = 0;
    EXPECT_EQ(paper_corners_to_model({}, vp)[2], vp.view_center);
}

TEST(ViewportContents, ModelSpaceMappedCulledAndClipped) {
    doc::Document d;
    add(d, line_kind({-1000, 0}, {1000, 0}));  // crosses: clipped to the rectangle
    add(d, line_kind({0, 10}, {10, 10}));      // inside
    add(d, line_kind({5000, 0}, {5001, 0}));   // far outside: culled
    doc::XLine xl;
    xl.base = {0, -100, 0};
    xl.dir = {1, 0, 0};
    add(d, xl);                    // always drawn, as an ordinary stroke
    add(d, viewport());            // never drawn through a viewport
    const DisplayList l = contents(d, viewport());
    ASSERT_EQ(l.primitives.size(), 3u);
    for (const auto& p : l.primitives) {
        EXPECT_EQ(p.kind, K::Stroke);
        EXPECT_EQ(p.owner, 0u);
    }
    auto pts = l.points(l.primitives[0]);
    EXPECT_NEAR(pts[0].x, 150, 1e-9);
    EXPECT_NEAR(pts[1].x, 250, 1e-9);
    pts = l.points(l.primitives[1]);
    EXPECT_NEAR(pts[0].x, 200, 1e-9);
    EXPECT_NEAR(pts[0].y, 101, 1e-9);
    EXPECT_NEAR(pts[1].x, 201, 1e-9);
    pts = l.points(l.primitives[2]);
    EXPECT_NEAR(pts[0].y, 90, 1e-9);
    EXPECT_NEAR(pts[0].x, 150, 1e-9);
    EXPECT_NEAR(pts[1].x, 250, 1e-9);
    EXPECT_NEAR(l.extents.min_x, 150, 1e-9);
    EXPECT_NEAR(l.extents.max_x, 250, 1e-9);
}

TEST(ViewportContents, UnusableViewportsAndASpentBudgetDrawNothing) {
    doc::Document d;
    add(d, line_kind({0, 0}, {10, 0}));
    ASSERT_EQ(contents(d, viewport()).primitives.size(), 1u);
    for (double vh : {0.0, -5.0, std::nan("")}) {
        doc::Viewport vp = viewport();
        vp.view_height = vh;
        EXPECT_TRUE(contents(d, vp).primitives.empty()) << vh;
    }
    doc::Viewport off = viewport();
    off.on = false;
    EXPECT_TRUE(contents(d, off).primitives.empty());
    EXPECT_TRUE(contents(d, viewport(), ITEM_BUDGET).primitives.empty());
    EXPECT_EQ(contents(d, viewport(), ITEM_BUDGET - 1).primitives.size(), 1u);
}

TEST(ViewportContents, PaperSpaceLinetypeScaleFollowsPsltscale) {
    doc::Document d;
    doc::Linetype dashed{"DASHED", "", {}};
    doc::LinetypeElement dash, gap;
    dash.length = 1;
    gap.length = -1;
    dashed.pattern = {dash, gap};
    d.linetypes.push_back(dashed);
    doc::Common c;
    c.linetype = "DASHED";
    // 100 model units: 10 paper units at 1:10.
    add(d, line_kind({0, 0}, {100, 0}), c);
    struct Case {
        std::optional<std::int64_t> psltscale;
        std::size_t dashes;
    };
    // PSLTSCALE on: dashes of 1 paper unit (5 in 10 units); off: 1 model
    // unit, a tenth of a paper unit (50 in 10 units).
    for (const Case k : {Case{std::nullopt, 5}, Case{1, 5}, Case{0, 50}}) {
        doc::Document dd = d;
        if (k.psltscale) dd.header.set("PSLTSCALE", doc::HeaderValue::Int{*k.psltscale});
        EXPECT_EQ(contents(dd, viewport()).primitives.size(), k.dashes) << k.psltscale.value_or(-1);
    }
}

TEST(ViewportContents, PlotStyleEndsAreExpandedBeforeClipping) {
    doc::Document d;
    add(d, line_kind({-1000, 0}, {1000, 0}));  // colour 7 through layer 0
    auto table = std::make_shared<doc::PlotStyleTable>();
    table->styles = doc::plot_styles_by_color(1, 255);
    table->styles[6].end = doc::EndStyle::Square;
    table->styles[6].lineweight = 100;  // 1 mm
    auto settings = std::make_shared<RenderSettings>();
    settings->lineweights = true;
    PrimitiveBuilder b(settings, std::make_shared<const PlotStyleContext>(PlotStyleContext::create(d, table)));
    const doc::Viewport vp = viewport();
    // Two millimetres a paper unit: the 1 mm line is half a unit wide.
    viewport_contents(b, d, vp, rect_of(vp), Clip::rectangle(rect_of(vp)), 2.0);
    ASSERT_EQ(b.list.primitives.size(), 1u);
    EXPECT_EQ(b.list.primitives[0].kind, K::Triangles);
    EXPECT_TRUE(b.list.plot_style_codes.empty());
    EXPECT_NEAR(b.list.extents.min_y, 99.75, 1e-9);
    EXPECT_NEAR(b.list.extents.max_y, 100.25, 1e-9);
    EXPECT_NEAR(b.list.extents.min_x, 150, 1e-9);  // cut by the rectangle
}

TEST(ViewportContents, LargeModelSpacesDrawInOrderInParallel) {
    doc::Document d;
    for (int i = 0; i < 700; ++i) add(d, line_kind({0, i * 0.01}, {1, i * 0.01}));
    const DisplayList l = contents(d, viewport());
    ASSERT_EQ(l.primitives.size(), 700u);
    for (std::size_t i = 0; i < 700; ++i)
        EXPECT_NEAR(l.points(l.primitives[i])[0].y, 100 + static_cast<double>(i) * 0.001, 1e-9) << i;
}

TEST(ViewportClip, ClippingEntityLookup) {
    doc::Document d;
    doc::Circle circle;
    circle.center = {200, 100, 0};
    circle.radius = 10;
    const auto in_model = d.add_entity(doc::Space::model(), {}, circle);
    ASSERT_TRUE(in_model);
    const doc::Handle self{0x999};
    doc::Viewport vp = viewport();
    EXPECT_FALSE(viewport_clip(d, self, vp));
    vp.clip = self;
    EXPECT_FALSE(viewport_clip(d, self, vp));
    vp.clip = doc::Handle{0x12345};
    EXPECT_FALSE(viewport_clip(d, self, vp));
    vp.clip = *in_model;
    const auto r = viewport_clip(d, self, vp);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->min().x, 190, 1e-9);
    EXPECT_NEAR(r->max().y, 110, 0.05);

    // Contents under the region: a line across the circle keeps its chord.
    doc::Document lines;
    add(lines, line_kind({-1000, 0}, {1000, 0}));
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    viewport_contents(b, lines, viewport(), {190, 90, 210, 110}, Clip::inside(*r), 1.0);
    ASSERT_EQ(b.list.primitives.size(), 1u);
    const auto pts = b.list.points(b.list.primitives[0]);
    EXPECT_NEAR(pts.front().x, 190, 1e-3);
    EXPECT_NEAR(pts.back().x, 210, 1e-3);
}

}  // namespace
}  // namespace plandrix::render
