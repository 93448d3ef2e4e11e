#include "render/build.hpp"

#include <atomic>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::render {
namespace {

doc::Handle add(doc::Document& d, const doc::Space& space, doc::EntityKind kind, std::string layer = "0") {
    doc::Common common;
    common.layer = layer;
    auto h = d.add_entity(space, common, std::move(kind));
    EXPECT_TRUE(h);
    return h.value_or(doc::Handle{});
}

doc::Line line(double x) { return doc::Line{{x, 0, 0}, {x + 1, 2, 0}}; }

bool same_drawing(const DisplayList& a, const DisplayList& b) {
    if (a.primitives != b.primitives || a.stroke_points.size() != b.stroke_points.size() || a.extents != b.extents)
        return false;
    for (std::size_t i = 0; i < a.stroke_points.size(); ++i)
        if (a.stroke_points[i].x != b.stroke_points[i].x || a.stroke_points[i].y != b.stroke_points[i].y) return false;
    return true;
}

TEST(BuildDisplayList, LargeModelSpacesInChunksGiveTheSequentialList) {
    // Plot builds never run in parallel, so they give the sequential order.
    for (std::size_t n : {511u, 512u, 513u, 1300u}) {
        doc::Document d;
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 3 == 0)
                add(d, doc::Space::model(), doc::Circle{{double(i), 0, 0}, 0.5});
            else
                add(d, doc::Space::model(), line(double(i)));
        }
        const DisplayList fast = build_display_list(d, doc::Space::model(), RenderSettings{}, false);
        const DisplayList plot = build_display_list(d, doc::Space::model(), RenderSettings{}, true);
        ASSERT_EQ(fast.primitives.size(), n) << n;
        EXPECT_TRUE(same_drawing(fast, plot)) << n;
        EXPECT_TRUE(fast.layer_indices.empty());
        EXPECT_EQ(plot.layer_indices.size(), n);
        // Each primitive belongs to its entity, in drawing order.
        std::uint64_t previous = 0;
        for (const Primitive& p : fast.primitives) {
            EXPECT_GT(p.owner, previous);
            previous = p.owner;
        }
        EXPECT_FALSE(fast.sheet);
    }
}

TEST(BuildDisplayList, RaisedCancelFlagDrawsNothingMore) {
    doc::Document d;
    for (int i = 0; i < 600; ++i) add(d, doc::Space::model(), line(i));
    RenderSettings s;
    auto flag = std::make_shared<std::atomic<bool>>(true);
    s.cancel = flag;
    EXPECT_TRUE(build_display_list(d, doc::Space::model(), s, false).primitives.empty());
}

TEST(BuildDisplayList, LayoutNameInAnotherCaseFindsSheetAndEntities) {
    doc::Document d;
    add(d, doc::Space::paper("Layout1"), line(0));
    for (const char* name : {"Layout1", "LAYOUT1"}) {
        const DisplayList l = build_display_list(d, doc::Space::paper(name), RenderSettings{}, false);
        ASSERT_TRUE(l.sheet) << name;
        EXPECT_EQ(l.sheet->mm_per_unit, 25.4);
        EXPECT_EQ(l.primitives.size(), 1u) << name;
    }
    const DisplayList none = build_display_list(d, doc::Space::paper("Nowhere"), RenderSettings{}, false);
    EXPECT_FALSE(none.sheet);
    EXPECT_TRUE(none.primitives.empty());
}

doc::Viewport viewport(std::uint32_t id, double x = 50) {
    doc::Viewport v;
    v.id = id;
    v.center = {x, 50, 0};
    v.width = 40;
    v.height = 30;
    v.view_center = {0, 0};
    v.view_height = 30;
    return v;
}

// The handles of the entities that drew something.
std::set<std::uint64_t> owners(const DisplayList& l) {
    std::set<std::uint64_t> out;
    for (const Primitive& p : l.primitives) out.insert(p.owner);
    return out;
}

TEST(BuildDisplayList, LayoutViewportsDrawFramesByTheirRules) {
    doc::Document d;
    d.layers.push_back(doc::Layer::named("Off"));
    d.layers.back().on = false;
    d.layers.push_back(doc::Layer::named("Frozen"));
    d.layers.back().frozen = true;
    const auto paper = doc::Space::paper("Layout1");
    const doc::Handle own = add(d, paper, viewport(1));
    const doc::Handle plain = add(d, paper, viewport(2));
    const doc::Handle off = add(d, paper, viewport(3), "Off");
    const doc::Handle frozen = add(d, paper, viewport(4), "Frozen");
    const doc::Handle hidden = add(d, paper, viewport(5));
    d.hidden.insert(hidden);
    doc::Viewport invisible_vp = viewport(6);
    const doc::Handle invisible = add(d, paper, invisible_vp);
    ASSERT_TRUE(d.update_entity(invisible, [](doc::Entity& e) { e.common.visible = false; }));

    const DisplayList l = build_display_list(d, paper, RenderSettings{}, false);
    const auto drawn = owners(l);
    EXPECT_TRUE(drawn.contains(plain.value));
    for (doc::Handle h : {own, off, frozen, hidden, invisible}) EXPECT_FALSE(drawn.contains(h.value)) << h.value;
}

TEST(BuildDisplayList, OnlyTheFirst256ViewportsOfALayoutAreDrawn) {
    doc::Document d;
    const auto paper = doc::Space::paper("Layout1");
    add(d, paper, viewport(1));  // counts, draws nothing
    std::vector<doc::Handle> handles;
    for (std::uint32_t i = 2; i <= 257; ++i) handles.push_back(add(d, paper, viewport(i, i)));
    add(d, paper, line(0));  // other entities after them still draw
    const auto drawn = owners(build_display_list(d, paper, RenderSettings{}, false));
    EXPECT_EQ(drawn.size(), 256u);
    EXPECT_TRUE(drawn.contains(handles[254].value));
    EXPECT_FALSE(drawn.contains(handles[255].value));
}

TEST(SettingsFromDocument, PointReferenceSizeFromTheExtents) {
    struct Case {
        std::optional<doc::HeaderValue> pdsize;
        std::int64_t pdmode;
        double given;
        double expected;
    };
    // The drawing spans 4000 wide and 2 high: the thousandth of its width wins.
    const Case cases[] = {
        {doc::HeaderValue::Real{0.0}, 35, 0, 4.0},
        {std::nullopt, 3, 0, 4.0},
        {doc::HeaderValue::Text{" nonsense"}, 64, 0, 4.0},
        {doc::HeaderValue::Real{0.0}, 0, 0, 0.0},
        {doc::HeaderValue::Real{0.0}, 1, 0, 0.0},
        {doc::HeaderValue::Text{" 2.5 "}, 35, 0, 0.0},  // a usable PDSIZE leaves the settings alone
        {doc::HeaderValue::Real{-1.0}, 35, 7, 7.0},
    };
    for (const Case& c : cases) {
        doc::Document d;
        add(d, doc::Space::model(), doc::Line{{0, 0, 0}, {4000, 2, 0}});
        if (c.pdsize) d.header.set("PDSIZE", *c.pdsize);
        d.header.set("PDMODE", doc::HeaderValue::Int{c.pdmode});
        RenderSettings s;
        s.point_reference_size = c.given;
        EXPECT_DOUBLE_EQ(settings_from_document(d, doc::Space::model(), s).point_reference_size, c.expected)
            << c.pdmode;
    }
    doc::Document tall;
    add(tall, doc::Space::model(), doc::Line{{0, 0, 0}, {10, 30, 0}});
    tall.header.set("PDMODE", doc::HeaderValue::Int{35});
    EXPECT_DOUBLE_EQ(settings_from_document(tall, doc::Space::model(), {}).point_reference_size, 30.0);
    doc::Document empty;
    empty.header.set("PDMODE", doc::HeaderValue::Int{35});
    EXPECT_EQ(settings_from_document(empty, doc::Space::model(), {}).point_reference_size, 0.0);
}

TEST(FindLayout, PlotStyleTableOfTheBuild) {
    doc::Document d;
    d.layouts[0].page.plot_style_table = "monochrome.ctb";
    d.layouts[0].page.show_plot_styles = true;
    d.layouts[1].page.plot_style_table = "monochrome.ctb";
    const auto paper = doc::Space::paper("layout1");

    const auto found = find_layout(d, paper, nullptr, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "monochrome.ctb");
    EXPECT_FALSE(find_layout(d, paper, nullptr, true));
    EXPECT_FALSE(find_layout(d, doc::Space::model(), nullptr, false));
    EXPECT_FALSE(find_layout(d, doc::Space::paper("Layout2"), nullptr, false));  // does not show plot styles
    auto given = std::make_shared<const doc::PlotStyleTable>(*doc::PlotStyleTable::builtin("grayscale"));
    EXPECT_EQ(find_layout(d, doc::Space::model(), given, true), given);
    d.layouts[0].page.plot_style_table = "missing.ctb";
    EXPECT_FALSE(find_layout(d, paper, nullptr, false));
}

TEST(BuildViewDisplayList, RefusesWhatCannotBeShown) {
    doc::Document d;
    const auto paper = doc::Space::paper("Layout1");
    const doc::Handle own = add(d, paper, viewport(1));
    const doc::Handle shown = add(d, paper, viewport(2));
    const doc::Handle a_line = add(d, paper, line(0));
    const Rect r{0, 0, 100, 100};
    for (doc::Handle h : {own, a_line, doc::Handle{0x9999}}) {
        const DisplayList l = build_view_display_list(d, paper, h, r, RenderSettings{});
        EXPECT_TRUE(l.primitives.empty());
        EXPECT_FALSE(l.sheet);
    }
    EXPECT_FALSE(build_view_display_list(d, paper, shown, r, RenderSettings{}).sheet);
}

}  // namespace
}  // namespace plandrix::render

namespace plandrix::render {
namespace {

// A layout with one viewport showing model space at 1:1 over paper 30 … 70 ×
// 35 … 65, centred on model (0, 0); model space holds a line from (-100, 0)
// to (100, 0) on layer "Walls".
struct ViewportDrawing {
    doc::Document d;
    doc::Space paper = doc::Space::paper("Layout1");
    doc::Handle vp;
    doc::Handle wall;

    explicit ViewportDrawing(std::string vp_layer = "0") {
        d.layers.push_back(doc::Layer::named("Walls"));
        d.layers.push_back(doc::Layer::named("Off"));
        d.layers.back().on = false;
        d.layers.push_back(doc::Layer::named("Frozen"));
        d.layers.back().frozen = true;
        wall = add(d, doc::Space::model(), doc::Line{{-100, 0, 0}, {100, 0, 0}}, "Walls");
        vp = add(d, paper, viewport(2), vp_layer);
    }
};

// The primitives that came from model space (owner 0 outside plot builds).
std::vector<Primitive> contents(const DisplayList& l) {
    std::vector<Primitive> out;
    for (const Primitive& p : l.primitives)
        if (p.owner == 0) out.push_back(p);
    return out;
}

TEST(BuildDisplayList, ViewportContentsAreClippedToItsRectangle) {
    ViewportDrawing v;
    const DisplayList l = build_display_list(v.d, v.paper, RenderSettings{}, false);
    EXPECT_TRUE(owners(l).contains(v.vp.value));  // the frame
    const auto inside = contents(l);
    ASSERT_EQ(inside.size(), 1u);
    const auto pts = l.points(inside[0]);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(std::min(pts[0].x, pts[1].x), 30, 1e-9);
    EXPECT_NEAR(std::max(pts[0].x, pts[1].x), 70, 1e-9);
    EXPECT_NEAR(pts[0].y, 50, 1e-9);

    // Left out when the settings skip this viewport; its frame stays.
    RenderSettings skip;
    skip.skip_viewport = v.vp;
    const DisplayList skipped = build_display_list(v.d, v.paper, skip, false);
    EXPECT_TRUE(contents(skipped).empty());
    EXPECT_TRUE(owners(skipped).contains(v.vp.value));
}

TEST(BuildDisplayList, ViewportOnAnOffLayerStillShowsItsContents) {
    ViewportDrawing off("Off");
    const DisplayList l = build_display_list(off.d, off.paper, RenderSettings{}, false);
    EXPECT_FALSE(owners(l).contains(off.vp.value));
    EXPECT_EQ(contents(l).size(), 1u);

    ViewportDrawing frozen("Frozen");
    EXPECT_TRUE(build_display_list(frozen.d, frozen.paper, RenderSettings{}, false).primitives.empty());
}

TEST(BuildDisplayList, PlotBuildsOfLayoutsRecordTheLayerOfEveryPrimitive) {
    ViewportDrawing v;
    add(v.d, v.paper, line(0), "Walls");
    const DisplayList l = build_display_list(v.d, v.paper, RenderSettings{}, true);
    ASSERT_EQ(l.layer_indices.size(), l.primitives.size());
    const std::uint32_t walls = 2;  // "0", "Defpoints", then "Walls"
    ASSERT_EQ(v.d.layers[walls].name, "Walls");
    std::size_t from_model = 0;
    for (std::size_t i = 0; i < l.primitives.size(); ++i) {
        if (l.primitives[i].owner == 0) {
            ++from_model;
            EXPECT_EQ(l.layer_indices[i], walls);
        }
    }
    EXPECT_EQ(from_model, 1u);
    EXPECT_EQ(l.layer_indices.back(), walls);  // the paper-space line
}

TEST(BuildViewDisplayList, ContentsOfOneViewportClippedToTheRectangle) {
    ViewportDrawing v;
    const DisplayList l = build_view_display_list(v.d, v.paper, v.vp, Rect{40, 0, 60, 100}, RenderSettings{});
    EXPECT_FALSE(l.sheet);
    ASSERT_EQ(l.primitives.size(), 1u);
    const auto pts = l.points(l.primitives[0]);
    EXPECT_NEAR(std::min(pts[0].x, pts[1].x), 40, 1e-9);
    EXPECT_NEAR(std::max(pts[0].x, pts[1].x), 60, 1e-9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(build_view_display_list(v.d, v.paper, v.vp, Rect{nan, 0, 60, 100}, {}).primitives.empty());
    EXPECT_TRUE(build_view_display_list(v.d, v.paper, v.vp, Rect{60, 0, 40, 100}, {}).primitives.empty());
}

}  // namespace
}  // namespace plandrix::render
