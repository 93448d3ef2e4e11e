#include "engine/tracking.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

TrackPoint end_point(Vec2 p) {
    return TrackPoint{TrackPoint::End{p, PathGeometry{PathGeometry::Ray{p, {1, 0}}}, "Endpoint"}};
}
TrackPoint snap_point(Vec2 p) { return TrackPoint{TrackPoint::Snap{p, "Midpoint"}}; }
TrackPoint temp(Vec2 p) { return TrackPoint{TrackPoint::Temporary{p}}; }

Curve line(Vec2 a, Vec2 b) { return Curve{Curve::Segment{geom::Segment{geom::Segment::Line{a, b}}}}; }

SnapResult found(Vec2 p, OsnapMode kind, std::string label) {
    SnapResult r;
    r.point = p;
    r.kind = kind;
    r.label = std::move(label);
    return r;
}

TrackingAngles orthogonal(OsnapMode modes = kOsnapEndpoint | kOsnapIntersection, bool otrack = true) {
    TrackingAngles a;
    a.tracking = {0, kPi / 2, kPi, 3 * kPi / 2};
    a.modes = modes;
    a.otrack = otrack;
    return a;
}

TEST(Tracking, HoverAcquiresAfterRestingAndReleasesOnReturn) {
    Tracking t;
    const auto c = std::optional(end_point({1, 1}));
    EXPECT_TRUE(t.update(c, 0.0, false, false));
    EXPECT_TRUE(t.update(c, 0.39, false, false));
    EXPECT_TRUE(t.acquired.empty());
    EXPECT_FALSE(t.update(c, 0.4, false, false));
    ASSERT_EQ(t.acquired.size(), 1u);
    EXPECT_FALSE(t.update(c, 20.0, false, false));  // resting on it keeps it
    EXPECT_EQ(t.acquired.size(), 1u);
    EXPECT_FALSE(t.update(std::nullopt, 21.0, false, false));  // leave
    EXPECT_TRUE(t.update(c, 22.0, false, false));
    EXPECT_FALSE(t.update(c, 22.5, false, false));
    EXPECT_TRUE(t.acquired.empty());
    // A different candidate restarts the clock.
    EXPECT_TRUE(t.update(end_point({5, 5}), 30.0, false, false));
    EXPECT_TRUE(t.update(c, 30.5, false, false));
    EXPECT_TRUE(t.acquired.empty());
    // A non-finite clock never acquires.
    EXPECT_TRUE(t.update(c, NAN, false, false));
    EXPECT_TRUE(t.update(c, NAN, false, false));
    EXPECT_TRUE(t.acquired.empty());
}

TEST(Tracking, ShiftModeTogglesOncePerArrival) {
    Tracking t;
    const auto c = std::optional(end_point({1, 1}));
    EXPECT_FALSE(t.update(c, 0.0, true, false));
    EXPECT_FALSE(t.update(c, 5.0, true, false));
    EXPECT_TRUE(t.acquired.empty());  // resting never acquires
    EXPECT_FALSE(t.update(c, 5.1, true, true));
    EXPECT_EQ(t.acquired.size(), 1u);
    EXPECT_FALSE(t.update(c, 5.2, true, true));  // still held: no second toggle
    EXPECT_EQ(t.acquired.size(), 1u);
    t.update(std::nullopt, 6.0, true, true);
    t.update(c, 6.1, true, true);
    EXPECT_TRUE(t.acquired.empty());
}

TEST(Tracking, AcquireAndToggleKeepSevenPoints) {
    Tracking t;
    for (int i = 0; i < 8; ++i) t.acquire({double(i), 0});
    ASSERT_EQ(t.acquired.size(), 7u);
    EXPECT_EQ(t.acquired.front().point(), (Vec2{1, 0}));
    t.acquire({3, 0});
    EXPECT_EQ(t.acquired.size(), 7u);
    t.acquire({NAN, 0});
    EXPECT_EQ(t.acquired.size(), 7u);
    t.toggle(temp({3, 1e-12}));
    EXPECT_EQ(t.acquired.size(), 6u);
    t.toggle(snap_point({3, 0}));  // another group: added, pushing nothing out
    EXPECT_EQ(t.acquired.size(), 7u);
    t.drop_temporary();
    EXPECT_EQ(t.acquired.size(), 1u);
}

TEST(Tracking, SameAsTable) {
    const PathGeometry l1{PathGeometry::Line{{0, 0}, {1, 0}}};
    const PathGeometry l2{PathGeometry::Line{{5, 0}, {-1, 0}}};
    const PathGeometry l3{PathGeometry::Line{{5, 1}, {1, 0}}};
    const PathGeometry c1{PathGeometry::Circle{{1, 1}, 2}};
    const PathGeometry c2{PathGeometry::Circle{{1, 1}, 2 + 1e-12}};
    struct Case {
        const char* name;
        TrackPoint a;
        TrackPoint b;
        bool same;
    };
    const Case cases[] = {
        {"snap and end share a group", snap_point({1, 2}), end_point({1, 2}), true},
        {"different points", snap_point({1, 2}), snap_point({1, 2.001}), false},
        {"temporary is its own group", temp({1, 2}), snap_point({1, 2}), false},
        {"parallel on one line", TrackPoint{TrackPoint::Parallel{{0, 0}, {1, 0}}},
         TrackPoint{TrackPoint::Parallel{{7, 0}, {-1, 0}}}, true},
        {"parallel offset line", TrackPoint{TrackPoint::Parallel{{0, 0}, {1, 0}}},
         TrackPoint{TrackPoint::Parallel{{7, 1}, {1, 0}}}, false},
        {"apparent same line", TrackPoint{TrackPoint::Apparent{{0, 0}, l1}}, TrackPoint{TrackPoint::Apparent{{5, 0}, l2}},
         true},
        {"apparent other line", TrackPoint{TrackPoint::Apparent{{0, 0}, l1}},
         TrackPoint{TrackPoint::Apparent{{5, 1}, l3}}, false},
        {"apparent same circle", TrackPoint{TrackPoint::Apparent{{3, 1}, c1}},
         TrackPoint{TrackPoint::Apparent{{1, 3}, c2}}, true},
        {"apparent line and circle", TrackPoint{TrackPoint::Apparent{{0, 0}, l1}},
         TrackPoint{TrackPoint::Apparent{{0, 0}, c1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.same_as(c.b), c.same);
    }
}

TEST(Tracking, ProjectionAndOnPathTable) {
    const PathGeometry ray{PathGeometry::Ray{{0, 0}, {1, 0}}};
    const PathGeometry line{PathGeometry::Line{{0, 0}, {0, 1}}};
    // The arc runs from 0 to 90 degrees; its path is the other three quarters.
    const PathGeometry arc{PathGeometry::ArcPath{{0, 0}, 2, 0, kPi / 2}};
    Curve::Ellipse e{{0, 0}, {4, 0}, 0.5, 0, kPi / 2};
    const PathGeometry ellipse{PathGeometry::Ellipse{e, false}};
    struct Case {
        const char* name;
        PathGeometry path;
        Vec2 point;
        std::optional<Vec2> projection;
    };
    const Case cases[] = {
        {"ray ahead", ray, {3, 1}, Vec2{3, 0}},
        {"ray at origin", ray, {0, 1}, std::nullopt},
        {"ray behind", ray, {-1, 1}, std::nullopt},
        {"line both ways", line, {2, -5}, Vec2{0, -5}},
        {"arc path beyond the arc", arc, {-3, 0}, Vec2{-2, 0}},
        {"arc itself is not on the path", arc, {1, 1}, std::nullopt},
        {"arc centre", arc, {0, 0}, std::nullopt},
        {"ellipse beyond the arc", ellipse, {-5, 0}, Vec2{-4, 0}},
        {"ellipse arc itself", ellipse, {0, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = path_projection(c.path, c.point);
        ASSERT_EQ(p.has_value(), c.projection.has_value());
        if (p) {
            EXPECT_NEAR(p->x, c.projection->x, 1e-9);
            EXPECT_NEAR(p->y, c.projection->y, 1e-9);
        }
    }
    EXPECT_FALSE(point_on_path(ray, {-1, 0}));
    EXPECT_TRUE(point_on_path(ray, {-1e-10, 0}));
    // A vanishing arc admits no point.
    EXPECT_FALSE(point_on_path(PathGeometry{PathGeometry::ArcPath{{0, 0}, 1, 1, 1}}, {-1, 0}));
}

TEST(Tracking, PathsFollowTheAcquiredPoints) {
    Tracking t;
    t.acquired = {snap_point({1, 1}), end_point({2, 2}), TrackPoint{TrackPoint::Parallel{{5, 5}, {1, 0}}},
                  TrackPoint{TrackPoint::Apparent{{0, 0}, PathGeometry{PathGeometry::Line{{0, 0}, {0, 1}}}}},
                  temp({3, 3})};
    TrackingAngles a = orthogonal(kOsnapExtension | kOsnapParallel | kOsnapApparent);
    a.polar = {0.0, kPi};
    std::vector<AlignmentPath> paths = tracking_paths(t, a, Vec2{9, 9});
    std::vector<std::pair<std::string, PathRole>> seen;
    for (const auto& p : paths) seen.emplace_back(p.label, p.role);
    using R = PathRole;
    const std::vector<std::pair<std::string, PathRole>> want = {
        {"Polar", R::Polar},          {"Polar", R::Polar},          {"Midpoint", R::Tracking},
        {"Midpoint", R::Tracking},    {"Midpoint", R::Tracking},    {"Midpoint", R::Tracking},
        {"Endpoint", R::Tracking},    {"Endpoint", R::Tracking},    {"Endpoint", R::Tracking},
        {"Endpoint", R::Tracking},    {"Extension", R::Extension},  {"Parallel", R::Parallel},
        {"Parallel", R::Parallel},    {"Apparent Intersection", R::Apparent},
        {"Temporary track point", R::Tracking}, {"Temporary track point", R::Tracking},
        {"Temporary track point", R::Tracking}, {"Temporary track point", R::Tracking},
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(paths[11].point, (Vec2{9, 9}));  // parallel rays run from the base

    // Suspended snaps, no base and no object tracking leave only the
    // temporary point's paths.
    a.modes |= kOsnapSuspended;
    a.otrack = false;
    paths = tracking_paths(t, a, std::nullopt);
    ASSERT_EQ(paths.size(), 4u);
    for (const auto& p : paths) EXPECT_EQ(p.label, "Temporary track point");

    // Invalid geometry is dropped.
    t.acquired = {TrackPoint{TrackPoint::Apparent{{0, 0}, PathGeometry{PathGeometry::Circle{{0, 0}, 1e-10}}}}};
    EXPECT_TRUE(tracking_paths(t, orthogonal(kOsnapApparent), std::nullopt).empty());
}

class TrackTest : public ::testing::Test {
protected:
    doc::Document document;
    doc::Space space = doc::Space::model();
    Tracking tracking;

    std::optional<TrackMatch> at(Vec2 cursor, const TrackingAngles& a, std::optional<Vec2> base = std::nullopt) {
        return track(tracking, document, space, cursor, 0.5, 0.3, a, base);
    }
};

TEST_F(TrackTest, SinglePathNeedsCaptureAndDistanceFromItsPoint) {
    tracking.acquired = {snap_point({0, 0})};
    const TrackingAngles a = orthogonal();
    auto m = at({5, 0.2}, a);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->point, (Vec2{5, 0}));
    EXPECT_FALSE(m->label);
    EXPECT_EQ(m->paths.front().label, "Midpoint");
    EXPECT_EQ(tracking.current, m);
    EXPECT_FALSE(at({5, 0.4}, a));  // beyond the capture distance
    EXPECT_FALSE(tracking.current);
    EXPECT_FALSE(at({0.2, 0.01}, a));  // on the acquired point itself
    EXPECT_FALSE(at({NAN, 0}, a));
    EXPECT_FALSE(track(tracking, document, space, {5, 0}, 0.0, 0.3, a, std::nullopt));
}

TEST_F(TrackTest, CrossingPathsAndTheirLabels) {
    TrackingAngles a = orthogonal();
    a.polar = {0.0, kPi / 2};
    tracking.acquired = {snap_point({4, 3})};
    // Polar ray from the base along x meets the acquired point's vertical.
    auto m = at({4.2, 0.1}, a, Vec2{0, 0});
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->point.x, 4, 1e-12);
    EXPECT_NEAR(m->point.y, 0, 1e-12);
    EXPECT_EQ(m->paths.size(), 2u);
    EXPECT_FALSE(m->label);

    // Rays of one point never cross each other.
    tracking.acquired.clear();
    a.polar = {0.0, kPi / 4};
    m = at({1, 0.1}, a, Vec2{0, 0});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->paths.size(), 1u);

    // Two apparent references cross with their label; alone one never matches.
    TrackingAngles ap = orthogonal(kOsnapApparent, false);
    tracking.acquired = {TrackPoint{TrackPoint::Apparent{{-5, 0}, PathGeometry{PathGeometry::Line{{-5, 0}, {1, 0}}}}}};
    EXPECT_FALSE(at({1, 0.1}, ap));
    tracking.acquired.push_back(
        TrackPoint{TrackPoint::Apparent{{1, -5}, PathGeometry{PathGeometry::Line{{1, -5}, {0, 1}}}}});
    m = at({1.1, 0.1}, ap);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->label, "Apparent Intersection");
    EXPECT_NEAR(m->point.x, 1, 1e-12);
    EXPECT_NEAR(m->point.y, 0, 1e-12);
}

TEST_F(TrackTest, EllipticalExtensionCrossesATrackingRay) {
    const Curve::Ellipse e{{0, 0}, {4, 0}, 0.5, 0, kPi / 2};
    tracking.acquired = {TrackPoint{TrackPoint::End{{0, 2}, PathGeometry{PathGeometry::Ellipse{e, false}}, "Endpoint"}},
                         temp({-2, -5})};
    const auto m = at({-2.05, -1.75}, orthogonal(kOsnapExtension, false));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->paths.size(), 2u);
    EXPECT_NEAR(m->point.x, -2, 1e-3);
    EXPECT_NEAR(m->point.y, -std::sqrt(3.0), 1e-3);
    // The elliptical arc itself is no part of the path.
    tracking.acquired.back() = temp({2, -5});
    const auto on_arc = at({2.05, 1.75}, orthogonal(kOsnapExtension, false));
    ASSERT_TRUE(on_arc);
    EXPECT_EQ(on_arc->paths.size(), 1u);
}

TEST_F(TrackTest, PathCrossingAnObject) {
    // A vertical line x = 4 from y = -1 to 2.8, and an acquired point at (0, 0).
    ASSERT_TRUE(document.add_entity(space, doc::Common{}, doc::EntityKind{doc::Line{{4, -1, 0}, {4, 2.8, 0}}}));
    tracking.acquired = {snap_point({0, 0})};
    auto m = at({4.1, 0.05}, orthogonal(kOsnapIntersection));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->label, "Intersection");
    EXPECT_NEAR(m->point.x, 4, 1e-12);
    // Beyond the line's end the crossing is apparent and needs that mode.
    tracking.acquired = {snap_point({0, 3})};
    m = at({4.1, 3.05}, orthogonal(kOsnapIntersection));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->label);  // only the path itself
    m = at({4.1, 3.05}, orthogonal(kOsnapApparent));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->label, "Apparent Intersection");
}

TEST(TrackingMatch, PolarSnapAndDirection) {
    const AlignmentPath polar{PathGeometry{PathGeometry::Ray{{0, 0}, {1, 0}}}, "Polar", {0, 0}, PathRole::Polar};
    struct Case {
        double at;
        double snapped;
    };
    const Case cases[] = {{3, 10}, {14, 10}, {15, 20}, {29, 30}};
    for (const Case& c : cases) {
        const auto m = polar_snap(TrackMatch{{polar}, {c.at, 0}, std::nullopt}, 10);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->point.x, c.snapped, 1e-12);
    }
    EXPECT_FALSE(polar_snap(TrackMatch{{polar}, {3, 0}, std::string("Intersection")}, 10));
    EXPECT_FALSE(polar_snap(TrackMatch{{polar}, {3, 0}, std::nullopt}, 1e-10));
    AlignmentPath circle = polar;
    circle.geometry = PathGeometry{PathGeometry::Circle{{0, 0}, 2}};
    EXPECT_FALSE(polar_snap(TrackMatch{{circle}, {2, 0}, std::nullopt}, 1));
    AlignmentPath line = polar;
    line.geometry = PathGeometry{PathGeometry::Line{{0, 0}, {1, 0}}};
    EXPECT_NEAR(polar_snap(TrackMatch{{line}, {-14, 0}, std::nullopt}, 10)->point.x, -10, 1e-12);

    const auto d = tracking_direction(TrackMatch{{polar}, {3, 0}, std::nullopt});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, (Vec2{0, 0}));
    EXPECT_EQ(d->second, (Vec2{1, 0}));
    EXPECT_FALSE(tracking_direction(TrackMatch{{polar}, {0, 0}, std::nullopt}));
    EXPECT_FALSE(tracking_direction(TrackMatch{{circle}, {2, 0}, std::nullopt}));
}

TEST(TrackingCandidate, Table) {
    const std::vector<Curve> seg = {line({0, 0}, {10, 0})};
    const std::vector<Curve> arc = {
        Curve{Curve::Segment{geom::Segment{geom::Segment::Arc{true, {0, 0}, 5, 0, kPi / 2}}}}};
    struct Case {
        const char* name;
        Vec2 cursor;
        std::optional<SnapResult> snap;
        OsnapMode modes;
        bool otrack;
        bool has_base;
        const std::vector<Curve>* curves;
        int kind;  // index of the TrackPoint alternative, -1 for none
        Vec2 point;
    };
    const Case cases[] = {
        {"end with extension", {10.1, 0.1}, std::nullopt, kOsnapExtension, false, false, &seg, 1, {10, 0}},
        {"end labelled by the snap", {10.1, 0.1}, found({10, 0}, kOsnapEndpoint, "Endpoint"), kOsnapExtension, false,
         false, &seg, 1, {10, 0}},
        {"snap elsewhere than the end", {5.1, 0.1}, found({5, 0}, kOsnapMidpoint, "Midpoint"), kOsnapExtension, true,
         false, &seg, 0, {5, 0}},
        {"snap without tracking", {5.1, 0.1}, found({5, 0}, kOsnapMidpoint, "Midpoint"), 0, false, false, &seg, -1,
         {}},
        {"nearest snap does not count", {5, 0.1}, found({5, 0.1}, kOsnapNearest, "Nearest"), kOsnapParallel, true,
         true, &seg, 2, {5, 0}},
        {"parallel needs a base", {5.1, 0.1}, std::nullopt, kOsnapParallel, true, false, &seg, -1, {}},
        {"apparent on a line", {5, 0.1}, std::nullopt, kOsnapApparent, false, false, &seg, 3, {5, 0}},
        {"apparent on an arc", {0, 5.1}, std::nullopt, kOsnapApparent, false, false, &arc, 3, {0, 5}},
        {"arc end", {5.1, 0.1}, std::nullopt, kOsnapExtension, false, false, &arc, 1, {5, 0}},
        {"suspended", {5.1, 0.1}, std::nullopt, kOsnapApparent | kOsnapSuspended, false, false, &seg, -1, {}},
        {"out of aperture", {5, 3}, std::nullopt, kOsnapApparent, false, false, &seg, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = tracking_candidate(c.cursor, c.snap, 0.5, c.modes, c.otrack, c.has_base, *c.curves);
        if (c.kind < 0) {
            EXPECT_FALSE(t);
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_EQ(static_cast<int>(t->value.index()), c.kind);
        EXPECT_NEAR(t->point().x, c.point.x, 1e-9);
        EXPECT_NEAR(t->point().y, c.point.y, 1e-9);
    }
    // A segment end extends away from the segment.
    const auto e = tracking_candidate({10.1, 0}, std::nullopt, 0.5, kOsnapExtension, false, false, seg);
    const auto& ray = std::get<PathGeometry::Ray>(std::get<TrackPoint::End>(e->value).extension.value);
    EXPECT_EQ(ray.direction, (Vec2{1, 0}));
}

TEST(TrackingCandidate, PieceEnds) {
    const CurvePiece ccw{geom::Segment::Arc{true, {0, 0}, 1, 0, kPi / 2}};
    const CurvePiece cw{geom::Segment::Arc{false, {0, 0}, 1, 0, kPi / 2}};
    EXPECT_NEAR(piece_start_point(ccw).x, 1, 1e-12);
    EXPECT_NEAR(piece_end_point(ccw).y, 1, 1e-12);
    EXPECT_NEAR(piece_start_point(cw).y, 1, 1e-12);
    EXPECT_NEAR(piece_end_point(cw).x, 1, 1e-12);
    const CurvePiece l{geom::Segment::Line{{1, 2}, {3, 4}}};
    EXPECT_EQ(piece_start_point(l), (Vec2{1, 2}));
    EXPECT_EQ(piece_end_point(l), (Vec2{3, 4}));
}

}  // namespace
}  // namespace plandrix::engine
