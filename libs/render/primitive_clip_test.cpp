#include "render/primitive_clip.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using K = PrimitiveKind;

// Appends a primitive straight into a list.
std::uint32_t add(DisplayList& l, K kind, const std::vector<Vec2>& pts, std::uint32_t image = 0) {
    const bool fills = kind == K::Triangles || kind == K::BackgroundFill;
    auto& dest = fills ? l.fill_points : l.stroke_points;
    Primitive p;
    p.owner = 77;
    p.kind = kind;
    p.image_index = image;
    p.width = 0.5f;
    p.g = 200;
    p.first = static_cast<std::uint32_t>(dest.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    dest.insert(dest.end(), pts.begin(), pts.end());
    for (Vec2 q : pts) l.extents.add(q);
    l.primitives.push_back(p);
    return static_cast<std::uint32_t>(l.primitives.size() - 1);
}

PrimitiveBuilder target() { return PrimitiveBuilder(std::make_shared<RenderSettings>()); }

// A diamond around (5, 5) reaching 2 to each side.
ClipRegion diamond() { return *ClipRegion::create({{5, 3}, {7, 5}, {5, 7}, {3, 5}}); }

// Even-odd inside test of a polygon, as a painter reads a clip polygon.
bool even_odd_inside(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Non-zero winding number of a polygon around a point.
int winding(const std::vector<Vec2>& poly, Vec2 p) {
    int w = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const double side = (b - a).cross(p - a);
        if (a.y <= p.y && b.y > p.y && side > 0) ++w;
        if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
}

TEST(ClipPrimitive, EachKindUnderEachClip) {
    const auto region = diamond();
    const Rect rect{4, 4, 6, 6};
    DisplayList src;
    add(src, K::Stroke, {{0, 5}, {10, 5}});                        // 0: across the middle
    add(src, K::Point, {{6, 6}});                                  // 1: on the rectangle's corner
    add(src, K::Point, {{5, 5}});                                  // 2: centre
    add(src, K::InfiniteLine, {{0, 5}, {1, 0}});                   // 3: horizontal construction line
    add(src, K::Triangles, {{4.5, 4.5}, {5.5, 4.5}, {5, 5.5}});   // 4: wholly inside both
    add(src, K::BackgroundFill, {{20, 20}, {21, 20}, {20, 21}});  // 5: outside both
    struct Case {
        const char* name;
        Clip clip;
        // Per source primitive: the kinds it becomes and, for strokes, the
        // x range of the first piece.
        std::vector<std::vector<K>> kinds;
        double first_x0, first_x1;
    };
    const Case cases[] = {
        {"rectangle",
         Clip::rectangle(rect),
         {{K::Stroke}, {K::Point}, {K::Point}, {K::Stroke}, {K::Triangles}, {}},
         4,
         6},
        {"region", Clip::inside(region), {{K::Stroke}, {}, {K::Point}, {K::Stroke}, {K::Triangles}, {}}, 3, 7},
        {"inverted region",
         Clip::outside(region),
         {{K::Stroke, K::Stroke}, {K::Point}, {}, {K::Stroke, K::Stroke}, {}, {K::BackgroundFill}},
         0,
         3},
    };
    for (const Case& c : cases) {
        auto t = target();
        for (std::size_t i = 0; i < src.primitives.size(); ++i) {
            const std::size_t before = t.list.primitives.size();
            clip_primitive(t, src, src.primitives[i], c.clip);
            std::vector<K> got;
            for (std::size_t k = before; k < t.list.primitives.size(); ++k) got.push_back(t.list.primitives[k].kind);
            EXPECT_EQ(got, c.kinds[i]) << c.name << " primitive " << i;
        }
        const auto first = t.list.points(t.list.primitives[0]);
        ASSERT_EQ(first.size(), 2u) << c.name;
        EXPECT_NEAR(first[0].x, c.first_x0, 1e-9) << c.name;
        EXPECT_NEAR(first[1].x, c.first_x1, 1e-9) << c.name;
        // Pieces keep the source's owner, colour and width.
        EXPECT_EQ(t.list.primitives[0].owner, 77u);
        EXPECT_EQ(t.list.primitives[0].g, 200);
        EXPECT_EQ(t.list.primitives[0].width, 0.5f);
    }
}

TEST(ClipPrimitive, ConstructionLineInRectangleIsAnOrdinaryStroke) {
    DisplayList src;
    add(src, K::InfiniteLine, {{-100, -100}, {std::sqrt(0.5), std::sqrt(0.5)}});
    auto t = target();
    clip_primitive(t, src, src.primitives[0], Clip::rectangle({0, 0, 10, 5}));
    ASSERT_EQ(t.list.primitives.size(), 1u);
    EXPECT_EQ(t.list.primitives[0].kind, K::Stroke);
    const auto pts = t.list.points(t.list.primitives[0]);
    EXPECT_NEAR(pts[0].x, 0, 1e-9);
    EXPECT_NEAR(pts[1].x, 5, 1e-9);
    EXPECT_NEAR(pts[1].y, 5, 1e-9);
    EXPECT_NEAR(t.list.extents.min_x, 0, 1e-9);
    EXPECT_NEAR(t.list.extents.max_y, 5, 1e-9);
}

TEST(ClipPrimitive, ImageGainsTheClipOutlineAndExtentsOnlyTheOverlap) {
    DisplayList src;
    src.images.push_back(ImageItem{});
    src.images.push_back(ImageItem{{{{0, 0}, {1, 0}, {0, 1}}}, nullptr, {}, 3});
    // The picture from (4, 4) to (10, 10): half over the diamond.
    add(src, K::Image, {{4, 4}, {10, 4}, {10, 10}, {4, 10}}, 1);
    add(src, K::Image, {{40, 40}, {41, 40}, {41, 41}, {40, 41}}, 0);  // clear of every clip
    const auto region = diamond();

    auto t = target();
    t.list.images.resize(2);
    clip_primitive(t, src, src.primitives[0], Clip::inside(region));
    clip_primitive(t, src, src.primitives[1], Clip::inside(region));
    ASSERT_EQ(t.list.primitives.size(), 1u);
    const Primitive& img = t.list.primitives[0];
    EXPECT_EQ(img.kind, K::Image);
    EXPECT_EQ(img.image_index, 2u);
    EXPECT_EQ(t.list.points(img).size(), 4u);  // the picture keeps its corners
    ASSERT_EQ(t.list.images.size(), 3u);
    const ImageItem& item = t.list.images[2];
    EXPECT_EQ(item.display_flags, 3);
    ASSERT_EQ(item.clip_polygons.size(), 2u);
    EXPECT_EQ(item.clip_polygons[1], region.boundary());
    EXPECT_EQ(t.list.extents, (Extents{4, 4, 7, 7}));

    auto r = target();
    clip_primitive(r, src, src.primitives[0], Clip::rectangle({0, 0, 5, 6}));
    ASSERT_EQ(r.list.images.size(), 1u);
    EXPECT_EQ(r.list.images[0].clip_polygons.back(), (std::vector<Vec2>{{0, 0}, {5, 0}, {5, 6}, {0, 6}}));
    EXPECT_EQ(r.list.extents, (Extents{4, 4, 5, 6}));
}

TEST(ClipPrimitive, ImageUnderAnInvertedClipShowsOnlyWhatLiesOutside) {
    const auto region = diamond();
    DisplayList src;
    src.images.push_back(ImageItem{});
    add(src, K::Image, {{4, 4}, {10, 4}, {10, 10}, {4, 10}});      // across the boundary
    add(src, K::Image, {{4.8, 4.8}, {5.2, 4.8}, {5.2, 5.2}, {4.8, 5.2}});  // wholly inside it
    add(src, K::Image, {{40, 40}, {41, 40}, {41, 41}, {40, 41}});  // clear of it

    auto t = target();
    for (const auto& p : src.primitives) clip_primitive(t, src, p, Clip::outside(region));
    ASSERT_EQ(t.list.primitives.size(), 2u);
    ASSERT_EQ(t.list.images.size(), 2u);
    EXPECT_TRUE(t.list.images[1].clip_polygons.empty());  // the clear one is unchanged

    ASSERT_EQ(t.list.images[0].clip_polygons.size(), 1u);
    const auto& poly = t.list.images[0].clip_polygons[0];
    // Inside the picture: hidden where the boundary is, shown elsewhere, by
    // either fill rule.
    for (Vec2 p : {Vec2{5, 5}, Vec2{6, 5.5}, Vec2{5.5, 6}}) {
        EXPECT_FALSE(even_odd_inside(poly, p)) << p.x << "," << p.y;
        EXPECT_EQ(winding(poly, p), 0) << p.x << "," << p.y;
    }
    for (Vec2 p : {Vec2{9, 9}, Vec2{4.1, 6.9}, Vec2{6.9, 4.2}, Vec2{9.9, 5}}) {
        EXPECT_TRUE(even_odd_inside(poly, p)) << p.x << "," << p.y;
        EXPECT_NE(winding(poly, p), 0) << p.x << "," << p.y;
    }
}

TEST(AppendClipped, SideTablesFollowTheirPrimitives) {
    DisplayList src;
    add(src, K::Stroke, {{0, 5}, {10, 5}});                       // 0: cut
    add(src, K::Triangles, {{4.5, 4.5}, {5.5, 4.5}, {5, 5.5}});  // 1: wholly inside, a text's glyphs
    add(src, K::Triangles, {{4, 5}, {9, 5}, {5, 6}});            // 2: cut, a text's glyphs
    add(src, K::Point, {{50, 50}});                              // 3: gone
    src.layer_indices = {1, 2, 3, 4};
    src.plot_style_codes = {{0, 0, 0}, {0, 0, 3}};
    for (std::uint32_t i : {1u, 2u, TextRun::kUnmatched}) {
        TextRun run;
        run.glyph.primitive = i;
        run.fill_points = 3;
        src.text_runs.push_back(run);
    }

    auto t = target();
    add(t.list, K::Point, {{5, 5}});  // already there, no side entries
    const auto region = diamond();
    append_clipped(t, src, Clip::inside(region));
    ASSERT_EQ(t.list.primitives.size(), 4u);
    EXPECT_EQ(t.list.layer_indices, (std::vector<std::uint32_t>{0xFFFFFFFFu, 1, 2, 3}));
    EXPECT_EQ(t.list.plot_style_codes, (std::vector<PlotStyleCodes>{{0, 0, 0}, {0, 0, 0}, {0, 0, 3}}));
    ASSERT_EQ(t.list.text_runs.size(), 1u);
    EXPECT_EQ(t.list.text_runs[0].glyph.primitive, 2u);
    EXPECT_EQ(t.list.text_runs[0].fill_points, 3u);
}

}  // namespace
}  // namespace plandrix::render
