#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/mline_geometry.hpp"
#include "render/annotation_draw.hpp"
#include "render/entity_primitives.hpp"

namespace plandrix::render {
namespace {

using doc::Vec2;

struct Drawn {
    DisplayList list;
    std::vector<PrimitiveKind> kinds;
};

Drawn draw(const doc::Document& d, const doc::MLine& ml, bool fills = true) {
    doc::Entity e;
    e.handle = doc::Handle{0x100};
    e.common.layer = "0";
    e.kind = ml;
    auto settings = std::make_shared<RenderSettings>();
    settings->fills = fills;
    PrimitiveBuilder b(settings);
    DrawContext ctx;
    ctx.document = &d;
    ctx.linetype = "Continuous";
    ctx.owner = 0x100;
    entity_primitives(b, ctx, e);
    Drawn out{std::move(b.list), {}};
    for (const Primitive& p : out.list.primitives) out.kinds.push_back(p.kind);
    return out;
}

doc::MLine two_elements(doc::MLineStyle style) {
    const Vec2 pts[] = {{0, 0}, {10, 0}};
    return doc::make_mline(style, pts, false, doc::MLineJustification::Zero, 1.0);
}

TEST(DrawMLine, ElementsTakeTheirOwnColourAndLinetype) {
    doc::Document d;
    doc::Linetype hidden{"HIDDEN", "", {}};
    for (double l : {2.0, -1.0}) {
        doc::LinetypeElement el;
        el.length = l;
        hidden.pattern.push_back(el);
    }
    d.linetypes.push_back(hidden);
    doc::MLineStyle style;
    style.elements = {{0.5, doc::Color::by_block(), "ByLayer"}, {-0.5, doc::Color::index(1), "HIDDEN"}};
    const Drawn l = draw(d, two_elements(style));
    // The first element one stroke in the multiline's colour, the second
    // cut into dashes of 2 with gaps of 1, red.
    ASSERT_EQ(l.kinds, (std::vector<PrimitiveKind>(5, PrimitiveKind::Stroke)));
    const Primitive& plain = l.list.primitives[0];
    EXPECT_NEAR(l.list.points(plain)[0].x, 0.0, 1e-12);
    EXPECT_NEAR(l.list.points(plain)[0].y, 0.5, 1e-12);
    for (std::size_t i = 1; i < 5; ++i) {
        const Primitive& p = l.list.primitives[i];
        EXPECT_EQ((std::array{p.r, p.g, p.b}), (std::array<std::uint8_t, 3>{255, 0, 0}));
        EXPECT_NEAR(l.list.points(p)[0].x, 3.0 * static_cast<double>(i - 1), 1e-12);
        EXPECT_NEAR(l.list.points(p)[0].y, -0.5, 1e-12);
    }
    EXPECT_NE((std::array{plain.r, plain.g, plain.b}), (std::array<std::uint8_t, 3>{255, 0, 0}));
}

TEST(DrawMLine, FillBehindTheLinesAndCapsAfterThem) {
    doc::Document d;
    doc::MLineStyle style;
    style.fill = doc::Color::index(3);
    style.start_caps.line = true;
    style.end_caps.line = true;
    const Drawn l = draw(d, two_elements(style));
    using K = PrimitiveKind;
    ASSERT_EQ(l.kinds, (std::vector{K::Triangles, K::Stroke, K::Stroke, K::Stroke, K::Stroke}));
    const Primitive& fill = l.list.primitives[0];
    EXPECT_EQ((std::array{fill.r, fill.g, fill.b}), (std::array<std::uint8_t, 3>{0, 255, 0}));
    // The start cap closes the end at x = 0.
    const auto cap = l.list.points(l.list.primitives[3]);
    EXPECT_NEAR(cap[0].x, 0.0, 1e-12);
    EXPECT_NEAR(cap[1].x, 0.0, 1e-12);

    EXPECT_EQ(draw(d, two_elements(style), false).kinds, (std::vector<PrimitiveKind>(4, K::Stroke)));
    d.header.set("FILLMODE", doc::HeaderValue::Int{0});
    EXPECT_EQ(draw(d, two_elements(style)).kinds.front(), K::Stroke);
}

}  // namespace
}  // namespace plandrix::render
