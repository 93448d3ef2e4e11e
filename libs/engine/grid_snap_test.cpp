#include "engine/grid_snap.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

constexpr double kPi = std::numbers::pi;
double deg(double d) { return d * kPi / 180.0; }

doc::Document drawing_with(std::initializer_list<std::pair<const char*, doc::HeaderValue>> vars) {
    doc::Document d;
    for (const auto& [name, value] : vars) d.header.set(name, value);
    return d;
}

doc::HeaderValue pt(double x, double y) { return doc::HeaderValue::Point{{x, y, 0.0}}; }

SnapSettings snap_on() {
    SnapSettings s;
    s.snapmode = true;
    return s;
}

void expect_near(doc::Vec2 a, doc::Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(GridSnap, RectangularTable) {
    struct Case {
        const char* name;
        doc::Document drawing;
        doc::Vec2 in;
        doc::Vec2 out;
    };
    const Case cases[] = {
        {"default spacing", drawing_with({}), {0.7, 1.2}, {0.5, 1.0}},
        {"header spacing", drawing_with({{"SNAPUNIT", pt(2, 3)}}), {2.9, 4.4}, {2.0, 3.0}},
        {"zero y spacing falls back", drawing_with({{"SNAPUNIT", pt(0, 2)}}), {0.7, 1.2}, {0.5, 1.0}},
        {"halfway goes away from the base", drawing_with({{"SNAPUNIT", pt(1, 1)}}), {0.5, -1.5}, {1.0, -2.0}},
        {"base shifts the grid", drawing_with({{"SNAPUNIT", pt(1, 1)}, {"SNAPBASE", pt(0.25, 0.25)}}),
         {0.7, 0.7}, {0.25, 0.25}},
        {"point on a rotated grid stays",
         drawing_with({{"SNAPUNIT", pt(1, 1)}, {"SNAPANG", doc::HeaderValue::Int{45}}}),
         {std::cos(deg(45)) * 2, std::sin(deg(45)) * 2}, {std::cos(deg(45)) * 2, std::sin(deg(45)) * 2}},
        {"angle as text", drawing_with({{"SNAPUNIT", pt(1, 1)}, {"SNAPANG", doc::HeaderValue::Text{" 90 "}}}),
         {0.2, 2.9}, {0.0, 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(rectangular_grid_snap(c.drawing, snap_on(), c.in), c.out);
    }
}

TEST(GridSnap, OnlyWithGridSnapOnAndFinitePoints) {
    const doc::Document d;
    SnapSettings off;
    EXPECT_EQ(rectangular_grid_snap(d, off, {0.7, 0.7}), (doc::Vec2{0.7, 0.7}));
    SnapSettings polar = snap_on();
    polar.polar_snap = true;
    EXPECT_EQ(rectangular_grid_snap(d, polar, {0.7, 0.7}), (doc::Vec2{0.7, 0.7}));
    const doc::Vec2 inf{INFINITY, 0.0};
    EXPECT_TRUE(std::isinf(rectangular_grid_snap(d, snap_on(), inf).x));
}

TEST(GridSnap, SnapFrameReadsTheHeaderLeniently) {
    struct Case {
        const char* name;
        doc::Document drawing;
        doc::Vec2 base;
        double angle;
    };
    const Case cases[] = {
        {"missing", drawing_with({}), {0, 0}, 0.0},
        {"real degrees", drawing_with({{"SNAPANG", doc::HeaderValue::Real{30.0}}, {"SNAPBASE", pt(1, 2)}}), {1, 2},
         deg(30)},
        {"bad text", drawing_with({{"SNAPANG", doc::HeaderValue::Text{"abc"}}}), {0, 0}, 0.0},
        {"infinite", drawing_with({{"SNAPANG", doc::HeaderValue::Real{INFINITY}}, {"SNAPBASE", pt(NAN, 1)}}),
         {0, 0}, 0.0},
        {"point angle", drawing_with({{"SNAPANG", pt(1, 1)}}), {0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [base, angle] = snap_frame(c.drawing);
        EXPECT_EQ(base, c.base);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
}

TEST(GridSnap, IsometricLatticePicksTheNearestCorner) {
    const double s = 1.0;
    const doc::Vec2 a{0.8660254037844386, 0.5};
    struct Case {
        doc::Vec2 in;
        doc::Vec2 out;
    };
    const Case cases[] = {
        {{0.1, 0.1}, {0, 0}},
        {{0.8, 0.45}, a},
        {{0.05, 0.9}, {0, 1}},
        {{0.9, 1.4}, a + doc::Vec2{0, 1}},
        {{-0.8, -0.6}, a * -1.0},
    };
    for (const Case& c : cases) expect_near(isometric_lattice_snap(c.in, s, {0, 0}, 0.0), c.out);
    // Shifted and turned frame: a lattice point stays put.
    const doc::Vec2 base{10, 5};
    const double turn = deg(20);
    const doc::Vec2 on{base.x + std::cos(turn + deg(90)) * 2, base.y + std::sin(turn + deg(90)) * 2};
    expect_near(isometric_lattice_snap(on + doc::Vec2{0.1, -0.1}, 1.0, base, turn), on);
    // Unusable spacing leaves the point.
    EXPECT_EQ(isometric_lattice_snap({0.3, 0.3}, 0.0, {0, 0}, 0.0), (doc::Vec2{0.3, 0.3}));
    EXPECT_EQ(isometric_lattice_snap({0.3, 0.3}, NAN, {0, 0}, 0.0), (doc::Vec2{0.3, 0.3}));
}

TEST(GridSnap, IsometricSnapTurnsSnapModeOff) {
    const doc::Document d = drawing_with({{"SNAPUNIT", pt(5, 1)}});
    SnapSettings s = snap_on();
    s.isometric = true;
    const auto [p, after] = isometric_snap(d, s, {0.8, 0.45});
    expect_near(p, {0.8660254037844386, 0.5});  // the y spacing counts
    EXPECT_FALSE(after.snapmode);
    s.isometric = false;
    const auto [q, same] = isometric_snap(d, s, {0.8, 0.45});
    EXPECT_EQ(q, (doc::Vec2{0.8, 0.45}));
    EXPECT_TRUE(same.snapmode);
}

TEST(GridSnap, OrthoTable) {
    struct Case {
        const char* name;
        bool iso;
        IsoPlane plane;
        doc::Vec2 offset;
        double axis_degrees;  // direction the result lies along from the base
    };
    const Case cases[] = {
        {"horizontal", false, IsoPlane::Left, {5, 1}, 0},
        {"vertical", false, IsoPlane::Left, {1, -5}, 270},
        {"tie goes horizontal", false, IsoPlane::Left, {3, -3}, 0},
        {"left plane up", true, IsoPlane::Left, {0.1, 1}, 90},
        {"left plane 150", true, IsoPlane::Left, {-1, 0.5}, 150},
        {"top plane straight up is not vertical", true, IsoPlane::Top, {0, 1}, 30},
        {"top plane 150", true, IsoPlane::Top, {-1, 0.6}, 150},
        {"right plane down 30", true, IsoPlane::Right, {-1, -0.5}, 210},
    };
    const doc::Vec2 base{2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapSettings s;
        s.isometric = c.iso;
        s.isoplane = c.plane;
        const doc::Vec2 r = constrain_ortho(s, base, base + c.offset) - base;
        ASSERT_GT(r.length(), 1e-9);
        EXPECT_NEAR(std::atan2(r.y, r.x), std::atan2(std::sin(deg(c.axis_degrees)), std::cos(deg(c.axis_degrees))),
                    1e-9);
    }
}

TEST(GridSnap, OrthoPointRoundsIsometricDistance) {
    SnapSettings s = snap_on();
    s.isometric = true;
    s.isoplane = IsoPlane::Left;
    s.snapunit = {9, 2};
    expect_near(ortho_point(s, {0, 0}, {0.1, 4.9}), {0, 4});
    expect_near(ortho_point(s, {0, 0}, {0.0, 5.0}), {0, 6});
    // Rectangular style only constrains.
    s.isometric = false;
    expect_near(ortho_point(s, {0, 0}, {0.1, 4.9}), {0, 4.9});
    // The base itself stays.
    s.isometric = true;
    expect_near(ortho_point(s, {1, 1}, {1, 1}), {1, 1});
}

TEST(GridSnap, PolarAngleListTable) {
    struct Case {
        const char* name;
        double increment;
        std::vector<double> additional;
        double base;
        std::size_t count;
    };
    const Case cases[] = {
        {"90 degrees", deg(90), {}, 0.0, 4},
        {"7 degrees", deg(7), {}, 0.0, 52},
        {"tiny increment", 0.5e-6, {}, deg(10), 1},
        {"duplicate additional", deg(90), {deg(90)}, 0.0, 4},
        {"additional adds", deg(90), {deg(45), NAN}, 0.0, 5},
        {"near full turn duplicate", deg(90), {2 * kPi - 1e-12}, 0.0, 4},
        {"capped at 360", deg(1.5), {}, 0.0, 240},
        {"many additional capped", deg(1), {deg(0.5), deg(1.5), deg(2.5)}, 0.0, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(polar_angle_list(c.increment, c.additional, c.base).size(), c.count);
    }
    const auto turned = polar_angle_list(deg(90), {deg(45)}, deg(-10));
    ASSERT_EQ(turned.size(), 5u);
    EXPECT_NEAR(turned[0], deg(350), 1e-12);
    EXPECT_NEAR(turned[4], deg(35), 1e-12);
    EXPECT_EQ(polar_angle_list(0.0, {}, NAN), std::vector<double>{0.0});
}

TEST(GridSnap, TrackingAnglesFollowTheFlags) {
    SnapSettings s;
    s.polarang = deg(45);
    s.polaraddang = {deg(10)};
    s.polar_tracking = true;
    s.otrack = true;
    s.osmode = 4133;

    TrackingAngles a = tracking_angles(s, 0.0, deg(5));
    EXPECT_EQ(a.polar.size(), 8u);  // additional angles only with bit 4, relative only with bit 1
    EXPECT_NEAR(a.polar[1], deg(45), 1e-12);
    EXPECT_EQ(a.tracking, (std::vector<double>{0, kPi / 2, kPi, 3 * kPi / 2}));
    EXPECT_EQ(a.modes, 4133u);
    EXPECT_TRUE(a.otrack);
    EXPECT_FALSE(a.shift_acquire);

    s.polarmode = 1 | 2 | 4 | 8;
    a = tracking_angles(s, deg(90), deg(5));
    ASSERT_EQ(a.polar.size(), 9u);
    EXPECT_NEAR(a.polar[0], deg(5), 1e-12);
    ASSERT_EQ(a.tracking.size(), 9u);
    EXPECT_NEAR(a.tracking[0], deg(90), 1e-12);
    EXPECT_TRUE(a.shift_acquire);

    a = tracking_angles(s, 0.0, NAN);  // unusable relative angle: absolute list
    EXPECT_NEAR(a.polar[0], 0.0, 1e-12);

    s.orthomode = true;
    EXPECT_TRUE(tracking_angles(s, 0.0, std::nullopt).polar.empty());
    s.orthomode = false;
    s.polar_tracking = false;
    EXPECT_TRUE(tracking_angles(s, 0.0, std::nullopt).polar.empty());
}

TEST(GridSnap, IsometricGridLines) {
    const auto lines = isometric_grid_lines({0, 0}, {10, 10}, 1.0, {0, 0}, 0.0, 5);
    ASSERT_FALSE(lines.empty());
    int vertical = 0;
    int major_vertical = 0;
    for (const GridLine& l : lines) {
        for (const doc::Vec2& p : {l.start, l.end}) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 10 + 1e-9);
            EXPECT_GE(p.y, -1e-9);
            EXPECT_LE(p.y, 10 + 1e-9);
        }
        if (l.start.x == l.end.x) {
            ++vertical;
            if (l.major) {
                ++major_vertical;
                // Major verticals are every fifth column from the base.
                const double k = l.start.x / (5 * 0.8660254037844386);
                EXPECT_NEAR(k, std::round(k), 1e-9);
            }
        }
    }
    EXPECT_EQ(vertical, 12);  // x = k·0.866 for k = 0 … 11
    EXPECT_EQ(major_vertical, 3);
    EXPECT_TRUE(isometric_grid_lines({0, 0}, {10000, 10}, 1.0, {0, 0}, 0.0, 5).empty());
    EXPECT_TRUE(isometric_grid_lines({0, 0}, {10, 10}, 0.0, {0, 0}, 0.0, 5).empty());
    EXPECT_TRUE(isometric_grid_lines({0, 0}, {NAN, 10}, 1.0, {0, 0}, 0.0, 5).empty());
    // m = 0 counts as 1: every line is major.
    for (const GridLine& l : isometric_grid_lines({0, 0}, {3, 3}, 1.0, {0, 0}, 0.0, 0)) EXPECT_TRUE(l.major);
}

TEST(GridSnap, SessionSettingsTakeTheDrawingSpacings) {
    Session session;
    session.settings.snapunit = {2, 3};
    EXPECT_EQ(session.snap_settings().snapunit, (doc::Vec2{2, 3}));
    doc::Document d;
    d.header.set("SNAPUNIT", pt(4, 0));  // not positive: default
    d.header.set("GRIDUNIT", pt(0, 7));  // zero allowed
    session.open_document(std::move(d), "t", std::nullopt);
    const SnapSettings s = session.snap_settings();
    EXPECT_EQ(s.snapunit, (doc::Vec2{0.5, 0.5}));
    EXPECT_EQ(s.gridunit, (doc::Vec2{0, 7}));
}

}  // namespace
}  // namespace plandrix::engine
