#include "engine/snap.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

doc::Viewport viewport(Vec2 centre, double width, double height, Vec2 view_centre, double view_height,
                       double twist = 0.0) {
    doc::Viewport vp;
    vp.center = {centre.x, centre.y, 0};
    vp.width = width;
    vp.height = height;
    vp.view_center = view_centre;
    vp.view_height = view_height;
    vp.id = 2;
    vp.twist = twist;
    return vp;
}

const doc::Space kSheet = doc::Space::paper("Layout1");

TEST(Osnap, UnusableInputsFindNothing) {
    doc::Document d;
    (void)d.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 0, 0}});
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        Vec2 cursor;
        double aperture;
        OsnapMode modes;
    };
    const Case cases[] = {
        {{0, 0}, 1, kOsnapSuspended | 1}, {{0, 0}, 1, 0},   {{0, 0}, 0, 1},    {{0, 0}, -1, 1},
        {{0, 0}, inf, 1},                 {{0, 0}, nan, 1}, {{nan, 0}, 1, 1}, {{0, inf}, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(osnap_point(d, doc::Space::model(), c.cursor, c.aperture, c.modes, std::nullopt, false).found());
    }
    const SnapResult ok = osnap_point(d, doc::Space::model(), {0.1, 0}, 1, 1, std::nullopt, false);
    ASSERT_TRUE(ok.found());
    EXPECT_EQ(ok.origin, SnapOrigin::Direct);
    EXPECT_EQ(ok.point, (Vec2{0, 0}));
    EXPECT_TRUE(osnap_marker(d, doc::Space::model(), {0, 0}, 1, kOsnapHatch, std::nullopt, false).empty());
    EXPECT_TRUE(osnap_marker(d, doc::Space::model(), {0, 0}, 1, kOsnapSuspended | 1, std::nullopt, false).empty());
}

TEST(Osnap, ModelSpaceConsultsNoViewport) {
    doc::Document d;
    (void)d.add_entity(doc::Space::model(), {}, viewport({0, 0}, 10, 10, {0, 0}, 10));
    EXPECT_TRUE(layout_viewports_near(d, doc::Space::model(), {0, 0}, 1).empty());
}

// A sheet with a midpoint 0.5 from the cursor and, through a viewport at
// scale 1, a model end point `paper_dx` to the right of the cursor.
SnapResult sheet_against_viewport(double paper_dx) {
    doc::Document d;
    (void)d.add_entity(kSheet, {}, viewport({5, 5}, 10, 10, {100, 100}, 10));
    (void)d.add_entity(kSheet, {}, doc::Line{{4, 5.5, 0}, {6, 5.5, 0}});
    (void)d.add_entity(doc::Space::model(), {}, doc::Line{{100 + paper_dx, 100, 0}, {110, 100, 0}});
    return osnap(d, kSheet, nullptr, {5, 5}, 1.0, 1 | 2, std::nullopt, false).first;
}

TEST(Osnap, ViewportResultsCompeteWithTheSheet) {
    const SnapResult end = sheet_against_viewport(0.6);
    ASSERT_TRUE(end.found());
    EXPECT_EQ(end.origin, SnapOrigin::Viewport);
    EXPECT_EQ(end.kind, 1u);
    expect_near(end.point, {5.6, 5});
    ASSERT_TRUE(end.through);
    expect_near(end.through->model_point, {100.6, 100});
    EXPECT_EQ(end.through->scale, 1.0);

    const SnapResult mid = sheet_against_viewport(0.7);
    EXPECT_EQ(mid.origin, SnapOrigin::Direct);
    EXPECT_EQ(mid.kind, 2u);
    expect_near(mid.point, {5, 5.5});

    // 0.65 − 0.15 equals 0.5: the sheet's result, found first, stays.
    EXPECT_EQ(sheet_against_viewport(0.65).origin, SnapOrigin::Direct);
}

TEST(Osnap, ScaledAndTwistedViewportMapsBack) {
    doc::Document d;
    // Scale 2 (paper units per model unit), twisted by 90°.
    (void)d.add_entity(kSheet, {}, viewport({10, 10}, 8, 8, {0, 0}, 4, kPi / 2));
    (void)d.add_entity(doc::Space::model(), {}, doc::Point{{1, 0, 0}});
    // Model (1, 0) turned by 90° and scaled by 2 lands at (10, 12).
    const SnapResult r = osnap_point(d, kSheet, {10.2, 12.1}, 0.5, 8, std::nullopt, false);
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.origin, SnapOrigin::Viewport);
    expect_near(r.point, {10, 12});
    EXPECT_EQ(r.through->scale, 2.0);
}

TEST(Osnap, ModelPointJustOutsideTheViewportIsNotOffered) {
    doc::Document d;
    (void)d.add_entity(kSheet, {}, viewport({5, 5}, 1.1, 10, {100, 100}, 10));
    (void)d.add_entity(doc::Space::model(), {}, doc::Point{{100.6, 100, 0}});
    EXPECT_FALSE(osnap_point(d, kSheet, {5.4, 5}, 1.0, 8, std::nullopt, false).found());

    // Mapping alone refuses a point outside the paper rectangle.
    const doc::Entity* vp = nullptr;
    for (const doc::Entity& e : d.store(kSheet)->iter()) vp = &e;
    const auto view = viewport_view(*vp);
    ASSERT_TRUE(view);
    SnapResult found{{100.6, 100}, 8, "Node"};
    EXPECT_FALSE(snap_through_viewport(*view, found));
    found.point = {100.55, 100};  // on the edge: bounds included
    EXPECT_TRUE(snap_through_viewport(*view, found));
}

TEST(Osnap, DeferredCurveMapsThroughTheViewport) {
    doc::Entity e;
    e.handle = doc::Handle{0x50};
    e.kind = viewport({10, 10}, 8, 8, {0, 0}, 4, kPi / 2);
    const auto view = viewport_view(e);
    ASSERT_TRUE(view);
    SnapResult r{{0, 1}, 256, "Deferred Tangent"};
    r.deferred = DeferredSnap{DeferredSnap::Arc{1, 0, kPi, {0, 0}}, {0, 1}, 256};
    const auto mapped = snap_through_viewport(*view, r);
    ASSERT_TRUE(mapped);
    const auto& arc = std::get<DeferredSnap::Arc>(mapped->deferred->shape);
    EXPECT_EQ(arc.radius, 2.0);
    EXPECT_NEAR(arc.start, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.end, 3 * kPi / 2, 1e-12);
    expect_near(arc.centre, {10, 10});
    expect_near(mapped->deferred->pick, {8, 10});
    EXPECT_EQ(mapped->through->viewport, doc::Handle{0x50});

    r.deferred = DeferredSnap{DeferredSnap::Circle{-1, {0, 0}}, {0, 1}, 256};
    EXPECT_FALSE(snap_through_viewport(*view, r));
}

TEST(Osnap, ViewportViewRefusesOverallAndDegenerateViewports) {
    doc::Entity e;
    e.kind = viewport({0, 0}, 10, 10, {0, 0}, 10);
    EXPECT_TRUE(viewport_view(e));
    auto overall = viewport({0, 0}, 10, 10, {0, 0}, 10);
    overall.id = 1;
    e.kind = overall;
    EXPECT_FALSE(viewport_view(e));
    e.kind = viewport({0, 0}, 10, 10, {0, 0}, 0);
    EXPECT_FALSE(viewport_view(e));
    e.kind = viewport({0, 0}, 0, 10, {0, 0}, 10);
    EXPECT_FALSE(viewport_view(e));
}

TEST(Osnap, MarkersListEachKindAtAPointOnce) {
    doc::Document d;
    (void)d.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {2, 0, 0}});
    (void)d.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {0, 2, 0}});
    const auto markers = osnap_marker(d, doc::Space::model(), {0.1, 0.1}, 0.5, 1 | 32, std::nullopt, false);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].kind, 1u);
    EXPECT_EQ(markers[1].kind, 32u);
    expect_near(markers[1].point, {0, 0});
}

TEST(Osnap, LargeSpacesAnswerThroughTheIndexAsByAScan) {
    doc::Document d;
    for (int i = 0; i < 300; ++i) {
        (void)d.add_entity(doc::Space::model(), {}, doc::Line{{i * 3.0, 0, 0}, {i * 3.0 + 2, 1, 0}});
    }
    (void)d.add_entity(doc::Space::model(), {}, doc::Ray{{{-50, -50, 0}, {1, 1, 0}}});
    ASSERT_TRUE(SpatialIndex::for_space(d, doc::Space::model()));
    struct Case {
        Vec2 cursor;
        OsnapMode modes;
    };
    const Case cases[] = {{{300.2, 0.1}, 1}, {{451, 0.5}, 2}, {{1.2, 1.2}, 32}, {{600, 600.3}, 512}, {{-1000, 5}, 1}};
    for (const Case& c : cases) {
        const SnapResult indexed = osnap_point(d, doc::Space::model(), c.cursor, 0.5, c.modes, std::nullopt, false);
        const SnapResult scanned = osnap(d, doc::Space::model(), nullptr, c.cursor, 0.5, c.modes, std::nullopt, false).first;
        EXPECT_EQ(indexed, scanned) << c.cursor.x;
    }
    EXPECT_TRUE(osnap_point(d, doc::Space::model(), {600, 600.3}, 0.5, 512, std::nullopt, false).found());
}

}  // namespace
}  // namespace plandrix::engine
