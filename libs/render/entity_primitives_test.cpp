#include "render/entity_primitives.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "render/display_attributes.hpp"
#include "render/test_drawing.hpp"

namespace plandrix::render {
namespace {

using testing::make_entity;
using testing::top_context;

doc::Entity circle(double r) { return make_entity(doc::Circle{{0, 0, 0}, r}); }

std::shared_ptr<RenderSettings> settings() { return std::make_shared<RenderSettings>(); }

DisplayList draw(const doc::Document& d, const doc::Entity& e, std::shared_ptr<RenderSettings> s = settings(),
                 const DrawContext* ctx = nullptr, bool plot = false) {
    PrimitiveBuilder b(std::move(s), nullptr, nullptr, plot);
    entity_primitives(b, ctx ? *ctx : top_context(d), e);
    return std::move(b.list);
}

TEST(EntityPrimitives, CirclesTakeTheirSegmentCountFromTheTolerance) {
    const doc::Document d;
    struct Case {
        double radius;
        std::size_t points;
    };
    // The tolerance never drops below a millionth of the radius, so however
    // large the circle its segment angle stays near 2.8e-3: 2222 segments.
    for (const Case c : {Case{0.0, 2}, Case{1.0, 72}, Case{-1.0, 72}, Case{1e12, 2223}}) {
        const DisplayList l = draw(d, circle(c.radius));
        ASSERT_EQ(l.primitives.size(), 1u) << c.radius;
        EXPECT_EQ(l.primitives[0].kind, PrimitiveKind::Stroke);
        EXPECT_EQ(l.primitives[0].count, c.points) << c.radius;
        const auto pts = l.points(l.primitives[0]);
        const double r = std::max(1.0, std::abs(c.radius));
        EXPECT_NEAR(pts.front().x, pts.back().x, 1e-9 * r);
        EXPECT_NEAR(pts.front().y, pts.back().y, 1e-9 * r);
    }
}

TEST(EntityPrimitives, CurveKindsBecomeStrokesPointsAndInfiniteLines) {
    const doc::Document d;
    doc::Ray ray;
    ray.base = {1, 2, 0};
    ray.dir = {2, 0, 0};
    doc::XLine xline;
    xline.base = {0, 0, 0};
    xline.dir = {0, 1, 0};
    doc::Line line;
    line.a = {0, 0, 0};
    line.b = {3, 4, 0};

    const DisplayList r = draw(d, make_entity(ray));
    ASSERT_EQ(r.primitives.size(), 1u);
    EXPECT_EQ(r.primitives[0].kind, PrimitiveKind::InfiniteLine);
    EXPECT_TRUE(r.primitives[0].ray);
    EXPECT_EQ(r.points(r.primitives[0])[1], (Vec2{1, 0}));
    EXPECT_FALSE(r.extents.valid());
    EXPECT_FALSE(draw(d, make_entity(xline)).primitives.at(0).ray);

    const DisplayList l = draw(d, make_entity(line));
    ASSERT_EQ(l.primitives.size(), 1u);
    EXPECT_EQ(l.primitives[0].count, 2u);
    EXPECT_EQ(l.primitives[0].owner, 0x100u);
    EXPECT_EQ(l.extents, (Extents{0, 0, 3, 4}));
}

TEST(EntityPrimitives, HiddenAndCancelledEntitiesAddNothingNotEvenLayerIds) {
    doc::Document d;
    d.hidden.insert(doc::Handle{0x100});
    EXPECT_TRUE(draw(d, circle(1), settings(), nullptr, true).primitives.empty());
    EXPECT_TRUE(draw(d, circle(1), settings(), nullptr, true).layer_indices.empty());

    const doc::Document shown;
    auto s = settings();
    auto flag = std::make_shared<std::atomic<bool>>(true);
    s->cancel = flag;
    EXPECT_TRUE(draw(shown, circle(1), s).primitives.empty());
}

TEST(EntityPrimitives, PlotBuildsGiveEachPrimitiveItsLayerId) {
    doc::Document d;  // layers "0", "Defpoints"
    d.layers.push_back(doc::Layer::named("Walls"));
    PrimitiveBuilder b(settings(), nullptr, nullptr, true);
    DrawContext block = top_context(d, 0);
    block.layer = "Walls";
    entity_primitives(b, top_context(d), circle(1));  // layer "0" at the top: id 0
    entity_primitives(b, block, circle(1));           // "0" in a block on Walls
    entity_primitives(b, top_context(d), make_entity(doc::Line{}, 0x101, "walls"));  // case ignored
    entity_primitives(b, top_context(d), make_entity(doc::Line{}, 0x102, "Gone"));   // no such layer
    const auto& l = b.list;
    ASSERT_EQ(l.primitives.size(), 4u);
    EXPECT_EQ(l.layer_indices, (std::vector<std::uint32_t>{0, 2, 2, 0xFFFFFFFFu}));
    EXPECT_EQ(l.primitives[0].owner, 0x100u);
    EXPECT_EQ(l.primitives[1].owner, 2u);  // no owner tracked: the id stands in for it

    const DisplayList screen = draw(d, circle(1));
    EXPECT_TRUE(screen.layer_indices.empty());
}

TEST(EntityPrimitives, LineweightSwitchAndTransparencyPerEntity) {
    doc::Document d;
    doc::Layer glass = doc::Layer::named("Glass");
    glass.transparency = 95;
    d.layers.push_back(glass);
    doc::Entity e = circle(1);
    e.common.layer = "Glass";
    e.common.lineweight = doc::Lineweight{doc::Lineweight::Mm100{50}};

    auto on = settings();
    on->lineweights = true;
    PrimitiveBuilder b(on);
    b.transparency = 7;
    entity_primitives(b, top_context(d), e);
    EXPECT_FLOAT_EQ(b.list.primitives.at(0).width, 0.5f);
    EXPECT_EQ(b.list.primitives[0].transparency, 90);  // the layer's 95, capped
    EXPECT_EQ(b.transparency, 7);                      // put back after the entity

    e.common.transparency.value = doc::Transparency::ByBlock{};
    DrawContext ctx = top_context(d);
    ctx.transparency = 20;
    auto off = settings();
    off->transparency = false;
    EXPECT_EQ(draw(d, e, settings(), &ctx).primitives.at(0).transparency, 20);
    EXPECT_EQ(draw(d, e, off, &ctx).primitives.at(0).transparency, 0);
    EXPECT_EQ(draw(d, e, off, &ctx).primitives.at(0).width, 0.0f);  // lineweights off by default
}

doc::Linetype dashed() {
    doc::Linetype lt{"DASHED", "", {}};
    for (double len : {0.5, -0.25}) {
        doc::LinetypeElement el;
        el.length = len;
        lt.pattern.push_back(el);
    }
    return lt;
}

TEST(EntityPrimitives, LinetypesDashUnlessThePlotStyleImposesContinuous) {
    doc::Document d;
    d.linetypes.push_back(dashed());
    doc::Line line;
    line.b = {3, 0, 0};
    doc::Entity e = make_entity(line);
    e.common.linetype = "dashed";
    e.common.color = doc::Color::index(1);
    EXPECT_EQ(draw(d, e).primitives.size(), 4u);

    doc::PlotStyleTable t;
    t.normalize();
    t.styles[0].linetype = "Continuous";
    auto styles = std::make_shared<const PlotStyleContext>(
        PlotStyleContext::create(d, std::make_shared<const doc::PlotStyleTable>(std::move(t))));
    PrimitiveBuilder b(settings(), styles);
    entity_primitives(b, top_context(d), e);
    EXPECT_EQ(b.list.primitives.size(), 1u);
}

TEST(EntityPrimitives, UnmodelledEntitiesDrawOnlyAnOleFrame) {
    const doc::Document d;
    doc::Unknown ole;
    ole.dxf_type = "ole2frame";
    ole.tags = {{10, "1"}, {20, "2"}, {11, "4"}, {21, "6"}};
    const DisplayList l = draw(d, make_entity(ole));
    ASSERT_EQ(l.primitives.size(), 1u);
    EXPECT_EQ(l.primitives[0].count, 5u);
    EXPECT_EQ(l.extents, (Extents{1, 2, 4, 6}));

    ole.dxf_type = "ACAD_PROXY_ENTITY";
    EXPECT_TRUE(draw(d, make_entity(ole)).primitives.empty());
    ole.dxf_type = "OLE2FRAME";
    ole.tags.pop_back();
    EXPECT_TRUE(draw(d, make_entity(ole)).primitives.empty());
}

doc::Entity annotative_hatch(std::uint64_t handle) {
    doc::Hatch h;
    h.solid = true;
    doc::HatchLoop loop;
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        doc::PolyVertex v;
        v.p = p;
        loop.vertices.push_back(v);
    }
    h.loops = {loop};
    doc::Entity e = make_entity(h, handle);
    e.common.anno_scales.push_back({"1:1", 1, 1});
    e.common.anno_scales.push_back({"1:50", 1, 50});
    return e;
}

TEST(EntityPrimitives, AnnotativeEntitiesInViewportsFollowTheViewScale) {
    struct Case {
        double view_scale;
        std::int64_t annoallvisible;
        std::size_t drawn;
    };
    for (const Case c : {Case{1.0 / 50, 0, 1}, Case{1.0 / 20, 1, 1}, Case{1.0 / 20, 0, 0}}) {
        doc::Document d;
        d.header.set("ANNOALLVISIBLE", doc::HeaderValue::Int{c.annoallvisible});
        DrawContext viewport = top_context(d, 0);
        viewport.transform = {c.view_scale, 0, 0, c.view_scale, 0, 0};
        EXPECT_EQ(draw(d, annotative_hatch(0x100), settings(), &viewport).primitives.size(), c.drawn)
            << c.view_scale << " " << c.annoallvisible;
        // A kind that carries no annotation scales is drawn whatever its list says.
        doc::Entity line = make_entity(doc::Line{{0, 0, 0}, {1, 0, 0}});
        line.common.anno_scales = annotative_hatch(0).common.anno_scales;
        EXPECT_EQ(draw(d, line, settings(), &viewport).primitives.size(), 1u);
    }
}

TEST(EntityPrimitives, AnnotativeEntitiesOfTheirOwnSpaceFollowTheCurrentScale) {
    // Current scale 1:1 (no CANNOSCALE); the entity only knows 1:50.
    for (const std::int64_t all : {0, 1}) {
        doc::Document d;
        d.header.set("ANNOALLVISIBLE", doc::HeaderValue::Int{all});
        doc::Entity e = annotative_hatch(0x100);
        e.common.anno_scales.clear();
        e.common.anno_scales.push_back({"1:50", 1, 50});
        EXPECT_EQ(draw(d, e).primitives.size(), static_cast<std::size_t>(all)) << all;
        // Nested contents are never tested.
        DrawContext nested = top_context(d);
        nested.depth = 1;
        EXPECT_EQ(draw(d, e, settings(), &nested).primitives.size(), 1u);
    }
}

}  // namespace
}  // namespace plandrix::render
