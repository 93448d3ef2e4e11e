#include "render/element_routines.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
}

TEST(ElementRoutines, SymbolPointGenerators) {
    const Vec2 c{10, 20}, s{1, 0}, n{0, 1};
    std::vector<Vec2> arc;
    arc_symbol_points(arc, c, s, n, 4.0, 2.0, 0, 12);
    ASSERT_EQ(arc.size(), 13u);
    expect_near(arc.front(), {6, 20});
    expect_near(arc[6], {10, 20.7});  // 0.35 of the text height above the centre
    expect_near(arc.back(), {14, 20});

    // Steps 6 to 18: a half ellipse about O + a·k·U, r·k along U, r along V.
    std::vector<Vec2> frame;
    frame_arc_points(frame, {0, 0}, {1, 0}, {0, 1}, 2.0, 1.0, 3.0, 6, 18);
    ASSERT_EQ(frame.size(), 13u);
    expect_near(frame.front(), {9, 0});
    expect_near(frame[6], {3, -2});
    expect_near(frame.back(), {-3, 0});

    std::vector<Vec2> bump;
    sine_bump_points(bump, {0, 0}, {1, 0}, 8.0, 0, 8);
    ASSERT_EQ(bump.size(), 9u);
    expect_near(bump[4], {2, 0.96});  // peak 0.12·L to the left, a quarter along
    expect_near(bump.back(), {4, 0});

    std::vector<Vec2> none;
    arc_symbol_points(none, c, s, n, 4.0, 2.0, 3, 2);
    frame_arc_points(none, c, s, n, 1, 0, 1, 1, 0);
    sine_bump_points(none, c, s, 1.0, 5, 4);
    EXPECT_TRUE(none.empty());
}

TEST(ElementRoutines, RingTransformsAndClosedLoops) {
    const double a = 0.5;
    const Rings ring{{{3 + std::cos(a), 4 + std::sin(a)}, {3, 4}}};
    const Rings local = rings_to_local(ring, {3, 4}, a);
    expect_near(local[0][0], {1, 0});
    expect_near(local[0][1], {0, 0});
    EXPECT_EQ(scale_rings(ring, 2.0)[0][1], (Vec2{6, 8}));
    EXPECT_EQ(offset_rings(ring, {1, 1})[0][1], (Vec2{2, 3}));

    std::vector<geom::PolyVertex> square(4);
    square[0].p = {0, 0};
    square[1].p = {1, 0};
    square[2].p = {1, 1};
    square[3].p = {0, 1};
    const Rings loops = closed_polyline_rings({square}, 0.01);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 5u);
    EXPECT_EQ(loops[0].back(), (Vec2{0, 0}));
}

TEST(ElementRoutines, TrianglesWithBoundsSkipFlatOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Vec2> tris{
        {0, 0}, {1, 0}, {2, 0},          // flat along a horizontal line: skipped
        {0, 0}, {2, 1}, {nan, 5},        // box over the finite corners
        {-1e308, 0}, {1e308, 1}, {0, 2}, // width overflows: kept
        {0, 0}, {1, 1},                  // trailing remainder
    };
    const auto out = triangles_with_bounds(tris);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].min, (Vec2{0, 0}));
    EXPECT_EQ(out[0].max, (Vec2{2, 1}));
    EXPECT_EQ(out[1].corners[0], (Vec2{-1e308, 0}));
}

doc::Entity make(doc::EntityKind kind, std::uint64_t h) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    e.kind = std::move(kind);
    return e;
}

doc::Solid unit_solid() {
    doc::Solid s;
    s.corners = {doc::Vec3{0, 0, 0}, doc::Vec3{4, 0, 0}, doc::Vec3{0, 4, 0}, doc::Vec3{4, 4, 0}};
    return s;
}

TEST(ElementRoutines, EntityFiltersKeepDrawingOrder) {
    doc::Document d;
    doc::XLine far;
    far.base = {1000, 1000, 0};
    far.dir = {1, 0, 0};
    doc::Viewport vp;
    vp.width = 10;
    vp.height = 10;
    d.model = doc::Store::from_entities({
        make(doc::Line{{20, 20, 0}, {30, 30, 0}}, 0x10),  // outside the window
        make(far, 0x11),                                  // always handed on
        make(vp, 0x12),                                   // never
        make(doc::Line{{10, 0, 0}, {12, 0, 0}}, 0x13),    // touches the window's edge
        make(unit_solid(), 0x14),
        make(doc::Line{}, 0x15),
    });
    std::vector<std::uint64_t> handles;
    for (const doc::Entity* e : viewport_candidates(d.model, d, {0, 0, 10, 10})) handles.push_back(e->handle.value);
    EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x11, 0x13, 0x14, 0x15}));

    const auto solids = solid_entities(d.model);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(solids[0]->handle.value, 0x14u);
}

TEST(ElementRoutines, SolidContainsOnlyStrictlyInsidePoints) {
    const doc::Entity solid = make(unit_solid(), 1);
    EXPECT_TRUE(solid_contains(solid, {1, 1}));
    EXPECT_FALSE(solid_contains(solid, {4, 2}));  // on an edge
    EXPECT_FALSE(solid_contains(solid, {5, 2}));
    doc::Trace trace;
    trace.corners = unit_solid().corners;
    EXPECT_FALSE(solid_contains(make(trace, 2), {1, 1}));
}

TEST(ElementRoutines, MultilineElementsTakeTheirOwnColourAndLinetype) {
    doc::Document d;
    for (const char* name : {"HIDDEN", "CENTER"}) {
        doc::Linetype lt{name, "", {}};
        for (double len : {0.5, -0.25}) {
            doc::LinetypeElement el;
            el.length = len;
            lt.pattern.push_back(el);
        }
        d.linetypes.push_back(lt);
    }
    DrawContext ctx;
    ctx.document = &d;
    doc::Common common;
    common.color = doc::Color::index(3);
    common.linetype = "Center";
    const std::vector<doc::MLineElement> elements{
        {0.5, doc::Color::by_block(), "ByLayer"},
        {-0.5, doc::Color::index(1), " HIDDEN "},
        {0.0, doc::Color::by_layer(), "byblock"},
    };
    const auto out = mline_element_contexts(elements, ctx, common, false);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].style.color.index, 3);
    EXPECT_EQ(out[0].style.linetype->name, "CENTER");
    EXPECT_EQ(out[1].index, 1u);
    EXPECT_EQ(out[1].style.color.r, 255);
    EXPECT_EQ(out[1].style.color.g, 0);
    EXPECT_EQ(out[1].style.linetype->name, "HIDDEN");
    EXPECT_EQ(out[1].context.linetype, "HIDDEN");
    EXPECT_EQ(out[2].style.color.index, 3);
    EXPECT_EQ(out[2].style.linetype->name, "CENTER");
}

TEST(ElementRoutines, TableRowStyleNames) {
    using Names = std::vector<std::string>;
    struct Case {
        bool title, header;
        std::vector<std::string> own;
        Names expected;
    };
    const std::vector<Case> cases{
        {true, true, {}, {"Title", "Header", "Data", "Data"}},
        {false, true, {}, {"Header", "Data", "Data", "Data"}},
        {false, false, {}, {"Data", "Data", "Data", "Data"}},
        {true, true, {"   ", " Big ", ""}, {"Title", "Big", "Data", "Data"}},
    };
    for (const Case& c : cases) {
        doc::Table t;
        t.title = c.title;
        t.header = c.header;
        t.row_styles = c.own;
        EXPECT_EQ(table_row_style_names(t, 4), c.expected) << c.title << c.header;
    }
}

}  // namespace
}  // namespace plandrix::render
