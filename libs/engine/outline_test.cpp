#include "engine/outline.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;
using doc::Vec3;
using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

doc::Entity entity(doc::EntityKind kind) { return doc::Entity{doc::Handle{0x100}, doc::Common{}, std::move(kind)}; }

Outline outline_of(doc::EntityKind kind, double tolerance = 0.01) {
    const doc::Document d;
    return entity_outline(d, entity(std::move(kind)), tolerance);
}

bool closes(const OutlinePath& path) { return path.size() > 1 && path.front() == path.back(); }

// Each case names the kind and checks the shape of its outline: the number of
// paths, points per path, closure and end points.
TEST(EntityOutline, CurveKinds) {
    {
        SCOPED_TRACE("line");
        EXPECT_THAT(outline_of(doc::Line{{1, 2, 5}, {3, 4, 0}}), ElementsAre(ElementsAre(Vec2{1, 2}, Vec2{3, 4})));
    }
    {
        SCOPED_TRACE("point");
        EXPECT_THAT(outline_of(doc::Point{{7, 8, 0}}), ElementsAre(ElementsAre(Vec2{7, 8}, Vec2{7, 8})));
    }
    {
        SCOPED_TRACE("circle");
        const Outline o = outline_of(doc::Circle{{1, 1, 0}, 2.0}, 0.01);
        ASSERT_EQ(o.size(), 1u);
        // step 2·acos(1 − 0.01/2), n = ceil(2π / step)
        const std::size_t n = static_cast<std::size_t>(std::ceil(2 * kPi / (2 * std::acos(1 - 0.005))));
        EXPECT_EQ(o[0].size(), n + 1);
        EXPECT_TRUE(closes(o[0]));
        EXPECT_EQ(o[0][0], (Vec2{3, 1}));
        for (const Vec2& p : o[0]) EXPECT_NEAR((p - Vec2{1, 1}).length(), 2.0, 1e-12);
    }
    {
        SCOPED_TRACE("arc over its sweep");
        const Outline o = outline_of(doc::Arc{{0, 0, 0}, 1.0, 0.0, kPi / 2});
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0].front(), (Vec2{1, 0}));
        EXPECT_NEAR(o[0].back().x, 0.0, 1e-15);
        EXPECT_NEAR(o[0].back().y, 1.0, 1e-15);
        EXPECT_GT(o[0].size(), 2u);
    }
    {
        SCOPED_TRACE("whole ellipse");
        const Outline o = outline_of(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 2 * kPi});
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0].front(), (Vec2{4, 0}));
        EXPECT_NEAR(o[0].back().x, 4.0, 1e-12);
        EXPECT_NEAR(o[0].back().y, 0.0, 1e-12);
    }
    {
        SCOPED_TRACE("closed polyline: one path per segment");
        doc::LwPolyline pl;
        pl.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 10}}};
        pl.closed = true;
        const Outline o = outline_of(pl);
        ASSERT_EQ(o.size(), 3u);
        EXPECT_THAT(o[0], ElementsAre(Vec2{0, 0}, Vec2{10, 0}));
        EXPECT_GT(o[1].size(), 2u);  // the half circle, sampled
        EXPECT_NEAR(o[1].front().x, 10.0, 1e-12);
        EXPECT_NEAR(o[1].back().y, 10.0, 1e-12);
        EXPECT_THAT(o[2], ElementsAre(Vec2{10, 10}, Vec2{0, 0}));
    }
    {
        SCOPED_TRACE("spline");
        const geom::Spline s = geom::nurbs::uniform_knots({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
        const Outline o = outline_of(s);
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0], geom::nurbs::tessellate(s, 0.01));
    }
    {
        SCOPED_TRACE("solid through corners 1, 2, 4, 3");
        doc::Solid solid;
        solid.corners = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}};
        EXPECT_THAT(outline_of(solid),
                    ElementsAre(ElementsAre(Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}, Vec2{0, 0})));
    }
}

TEST(EntityOutline, InfiniteLinesReachFar) {
    doc::XLine x;
    x.base = {1, 1, 0};
    x.dir = {1, 0, 0};
    EXPECT_THAT(outline_of(x), ElementsAre(ElementsAre(Vec2{1 - 1e9, 1}, Vec2{1 + 1e9, 1})));
    doc::Ray r;
    r.base = {1, 1, 0};
    r.dir = {0, 1, 0};
    EXPECT_THAT(outline_of(r), ElementsAre(ElementsAre(Vec2{1, 1}, Vec2{1, 1 + 1e9})));
    doc::XLine none;
    none.base = {2, 3, 0};
    EXPECT_THAT(outline_of(none), ElementsAre(ElementsAre(Vec2{2, 3}, Vec2{2, 3})));
}

TEST(EntityOutline, CircleSampling) {
    // Radius 0: one step, the centre twice.
    EXPECT_THAT(outline_of(doc::Circle{{4, 5, 0}, 0.0}), ElementsAre(ElementsAre(Vec2{4, 5}, Vec2{4, 5})));
    // A radius not above the tolerance: across the diameter and back.
    const Outline small = outline_of(doc::Circle{{0, 0, 0}, 0.5}, 0.5);
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(small[0].size(), 3u);
    EXPECT_NEAR(small[0][1].x, -0.5, 1e-15);
    EXPECT_TRUE(closes(small[0]));
    // No tolerance (or a NaN one) falls back to a millionth of the radius.
    const std::size_t fine = static_cast<std::size_t>(std::ceil(2 * kPi / (2 * std::acos(1 - 1e-6)))) + 1;
    EXPECT_EQ(outline_of(doc::Circle{{0, 0, 0}, 3.0}, 0.0)[0].size(), fine);
    EXPECT_EQ(outline_of(doc::Circle{{0, 0, 0}, 3.0}, std::nan(""))[0].size(), fine);
}

TEST(EntityOutline, HatchGivesItsBoundaryLoops) {
    doc::Hatch h;
    h.pattern = "solid";  // a pattern named SOLID draws no pattern lines
    doc::HatchLoop square;
    square.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
    h.loops = {square};
    const Outline o = outline_of(h);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_THAT(o[3], ElementsAre(Vec2{0, 2}, Vec2{0, 0}));
}

TEST(EntityOutline, PatternHatchAddsTheLinesItIsDrawnWith) {
    doc::Hatch h;
    h.pattern = "ANSI31";
    h.scale = 1.0;
    doc::HatchLoop square;
    square.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    h.loops = {square};
    const Outline o = outline_of(h);
    // Four boundary sides, then the pattern's diagonal lines inside the square.
    ASSERT_GT(o.size(), 8u);
    for (std::size_t i = 4; i < o.size(); ++i) {
        ASSERT_GE(o[i].size(), 2u);
        for (const Vec2& p : o[i]) {
            EXPECT_GE(p.x, -1e-6);
            EXPECT_LE(p.x, 10 + 1e-6);
            EXPECT_GE(p.y, -1e-6);
            EXPECT_LE(p.y, 10 + 1e-6);
        }
    }
}

TEST(EntityOutline, BoxKindsGiveTheAxisAlignedRectangle) {
    doc::Document d;
    doc::Text t;
    t.insert = {5, 5, 0};
    t.height = 2.0;
    t.value = "HELLO";
    t.rotation = kPi / 6;  // rotated: the rectangle stays axis-aligned
    const doc::Entity text = entity(t);
    const geom::Extents box = d.entity_extents(text);
    ASSERT_FALSE(box.is_empty());
    EXPECT_THAT(entity_outline(d, text, 0.01),
                ElementsAre(ElementsAre(box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y},
                                        box.min)));

    // A reference to a block that draws nothing has no box and no outline.
    d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("EMPTY")));
    doc::Insert ref;
    ref.block = "EMPTY";
    EXPECT_TRUE(entity_outline(d, entity(ref), 0.01).empty());
    ref.block = "MISSING";
    EXPECT_TRUE(entity_outline(d, entity(ref), 0.01).empty());

    // A reference that draws something ends with the rectangle of its box,
    // after its drawn lines.
    doc::Block drawn = doc::Block::named("DRAWN");
    drawn.entities.insert(doc::Entity{doc::Handle{0x9000}, doc::Common{}, doc::Line{{0, 0, 0}, {2, 1, 0}}});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(drawn)));
    ref.block = "DRAWN";
    ref.insert = {10, 10, 0};
    const Outline o = entity_outline(d, entity(ref), 0.01);
    ASSERT_FALSE(o.empty());
    EXPECT_THAT(o.back(), ElementsAre(Vec2{10, 10}, Vec2{12, 10}, Vec2{12, 11}, Vec2{10, 11}, Vec2{10, 10}));
}

TEST(EntityOutline, UnknownEntities) {
    auto ole = [](std::vector<doc::RawTag> tags) { return doc::Unknown{"Ole2Frame", std::move(tags)}; };
    // The corners as stored, in either order.
    EXPECT_THAT(outline_of(ole({{10, "5"}, {20, "6"}, {11, "1"}, {21, "2"}})),
                ElementsAre(ElementsAre(Vec2{5, 6}, Vec2{1, 6}, Vec2{1, 2}, Vec2{5, 2}, Vec2{5, 6})));
    EXPECT_TRUE(outline_of(ole({{10, "5"}, {20, "6"}, {11, "1"}})).empty());
    EXPECT_TRUE(outline_of(ole({{10, "5"}, {20, "x"}, {11, "1"}, {21, "2"}})).empty());
    EXPECT_TRUE(outline_of(doc::Unknown{"ACAD_PROXY_ENTITY", {{10, "1"}, {20, "1"}}}).empty());
}

}  // namespace
}  // namespace plandrix::engine
