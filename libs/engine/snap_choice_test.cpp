#include "engine/snap_choice.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

struct Scene {
    doc::Document document;

    Scene& add(doc::EntityKind kind) {
        (void)document.add_entity(doc::Space::model(), {}, std::move(kind));
        return *this;
    }

    SnapResult snap(Vec2 cursor, double aperture, OsnapMode modes, std::optional<Vec2> from = std::nullopt,
                    bool deferred = false) {
        SnapQuery q{cursor, aperture, modes, from, deferred, {}, std::nullopt};
        return osnap_candidates(document, doc::Space::model(), {}, q)->result;
    }
};

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(SnapChoice, ChoiceAndScoring) {
    struct Case {
        const char* name;
        std::vector<doc::EntityKind> kinds;
        Vec2 cursor;
        double aperture;
        OsnapMode modes;
        std::uint32_t kind;  // 0: nothing chosen
        Vec2 point;
        const char* label;
    };
    const doc::Line cross_a{{-2, 0, 0}, {2, 0, 0}};
    const doc::Line cross_b{{0, -2, 0}, {0, 2, 0}};
    const Case cases[] = {
        {"apparent only labels the real crossing apparent", {cross_a, cross_b}, {0.1, 0.1}, 0.5, 2048, 2048, {0, 0},
         "Apparent Intersection"},
        {"both modes make it an intersection", {cross_a, cross_b}, {0.1, 0.1}, 0.5, 2048 | 32, 32, {0, 0},
         "Intersection"},
        {"lines meeting only when extended", {doc::Line{{-3, 0, 0}, {-1, 0, 0}}, doc::Line{{0, 1, 0}, {0, 3, 0}}},
         {0.1, 0.1}, 1.0, 2048, 2048, {0, 0}, "Apparent Intersection"},
        {"not extended without apparent", {doc::Line{{-3, 0, 0}, {-1, 0, 0}}, doc::Line{{0, 1, 0}, {0, 3, 0}}},
         {0.1, 0.1}, 1.0, 32, 0, {}, ""},
        // Endpoint 1.0 away scores 0.85, beating a midpoint 0.9 away.
        {"end point bonus", {doc::Line{{1, 0, 0}, {3, 0, 0}}, doc::Line{{-0.9, -1, 0}, {-0.9, 1, 0}}}, {0, 0}, 1.0,
         1 | 2, 1, {1, 0}, "Endpoint"},
        {"nearest only without a point", {doc::Line{{-10, 0, 0}, {10, 0, 0}}}, {0.3, 0.2}, 1.0, 1 | 512, 512,
         {0.3, 0}, "Nearest"},
        {"end point beats a closer nearest", {doc::Line{{-10, 0, 0}, {0.8, 0, 0}}}, {0.1, 0.05}, 1.0, 1 | 512, 1,
         {0.8, 0}, "Endpoint"},
        {"outside the aperture", {doc::Line{{2, 0, 0}, {4, 0, 0}}}, {0, 0}, 1.0, 1, 0, {}, ""},
        {"ray crossing behind its base is not offered",
         {doc::Ray{{{0, 0, 0}, {1, 0, 0}}}, doc::Line{{-1, -1, 0}, {-1, 1, 0}}}, {-1, 0.1}, 0.5, 32, 0, {}, ""},
        {"ray crossing ahead of its base", {doc::Ray{{{0, 0, 0}, {1, 0, 0}}}, doc::Line{{1, -1, 0}, {1, 1, 0}}},
         {1, 0.1}, 0.5, 32, 32, {1, 0}, "Intersection"},
        {"apparent crossing behind a ray is not offered",
         {doc::Ray{{{0, 0, 0}, {1, 0, 0}}}, doc::Line{{-1, 1, 0}, {-1, 3, 0}}}, {-1, 0.1}, 0.5, 2048, 0, {}, ""},
        {"quadrant of a circle", {doc::Circle{{0, 0, 0}, 1}}, {0.1, 0.95}, 0.3, 16, 16, {0, 1}, "Quadrant"},
    };
    for (const Case& c : cases) {
        Scene s;
        for (const auto& k : c.kinds) s.add(k);
        const SnapResult r = s.snap(c.cursor, c.aperture, c.modes);
        SCOPED_TRACE(c.name);
        if (c.kind == 0) {
            EXPECT_FALSE(r.found());
            continue;
        }
        ASSERT_TRUE(r.found());
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.label, c.label);
        expect_near(r.point, c.point);
    }
}

TEST(SnapChoice, LineAndSplineGiveNoApparentIntersection) {
    geom::Spline sp;
    sp.degree = 1;
    sp.control = {{0, 1}, {0, 3}};
    sp.knots = {0, 0, 1, 1};
    Scene s;
    s.add(doc::Line{{-3, 0, 0}, {-1, 0, 0}}).add(sp);
    EXPECT_FALSE(s.snap({0.05, 0.05}, 0.5, 2048).found());
}

TEST(SnapChoice, PerpendicularFromAPoint) {
    {
        // The foot lies on the extension of the segment.
        Scene s;
        s.add(doc::Line{{0, 0, 0}, {2, 0, 0}});
        const SnapResult r = s.snap({2.4, 0.1}, 0.5, 128, Vec2{2.4, 5});
        ASSERT_TRUE(r.found());
        EXPECT_EQ(r.kind, 128u);
        expect_near(r.point, {2.4, 0});
    }
    {
        // A full circle offers the near foot only.
        Scene s;
        s.add(doc::Circle{{0, 0, 0}, 1});
        EXPECT_FALSE(s.snap({-1, 0}, 0.3, 128, Vec2{5, 0}).found());
        expect_near(s.snap({1, 0}, 0.3, 128, Vec2{5, 0}).point, {1, 0});
    }
    {
        // An arc offers both feet that lie on it.
        Scene s;
        s.add(doc::Arc{{0, 0, 0}, 1, 0, 2 * kPi - 0.1});
        expect_near(s.snap({-1, 0}, 0.3, 128, Vec2{5, 0}).point, {-1, 0});
        expect_near(s.snap({1, 0}, 0.3, 128, Vec2{5, 0}).point, {1, 0});
    }
    {
        Scene s;
        s.add(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi});
        const SnapResult r = s.snap({0, 1.1}, 0.3, 128, Vec2{0, 5});
        ASSERT_TRUE(r.found());
        expect_near(r.point, {0, 1}, 1e-6);
    }
}

TEST(SnapChoice, TangentFromAPoint) {
    Scene s;
    s.add(doc::Circle{{0, 0, 0}, 1}).add(doc::Ellipse{{10, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi});
    const SnapResult r = s.snap({0.3, 0.9}, 0.3, 256, Vec2{3, 0});
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.label, "Tangent");
    expect_near(r.point, {1.0 / 3.0, std::sqrt(8.0) / 3.0});
    // From the centre there is no tangent, on a circle or an ellipse.
    EXPECT_FALSE(s.snap({1, 0}, 0.3, 256, Vec2{0, 0}).found());
    EXPECT_TRUE(ellipse_tangent_points(Curve::Ellipse{{10, 0}, {2, 0}, 0.5, 0, 2 * kPi}, {10, 0}).empty());
    // Tangent to the ellipse from a point on its major axis line.
    const auto pts = ellipse_tangent_points(Curve::Ellipse{{0, 0}, {2, 0}, 0.5, 0, 2 * kPi}, {4, 0});
    ASSERT_EQ(pts.size(), 2u);
    for (Vec2 p : pts) {
        // (x/2)² + y² = 1 and the line from (4, 0) touches it at x = 1.
        EXPECT_NEAR(p.x, 1.0, 1e-9);
        EXPECT_NEAR(std::abs(p.y), std::sqrt(0.75), 1e-9);
    }
}

TEST(SnapChoice, DeferredSnaps) {
    Scene s;
    s.add(doc::Circle{{0, 0, 0}, 1});
    const SnapResult tan = s.snap({0.1, 1.05}, 0.2, 256, std::nullopt, true);
    ASSERT_TRUE(tan.found());
    EXPECT_EQ(tan.label, "Deferred Tangent");
    ASSERT_TRUE(tan.deferred);
    EXPECT_EQ(tan.deferred->mode, 256u);
    expect_near(tan.point, Vec2{0.1, 1.05} * (1.0 / std::hypot(0.1, 1.05)));
    EXPECT_TRUE(std::holds_alternative<DeferredSnap::Circle>(tan.deferred->shape));
    // Not allowed, or with a from point: nothing.
    EXPECT_FALSE(s.snap({0.1, 1.05}, 0.2, 256, std::nullopt, false).found());

    Scene line;
    line.add(doc::Line{{-5, 0, 0}, {5, 0, 0}});
    EXPECT_FALSE(line.snap({1, 0.1}, 0.2, 256, std::nullopt, true).found());
    const SnapResult perp = line.snap({1, 0.1}, 0.2, 256 | 128, std::nullopt, true);
    ASSERT_TRUE(perp.found());
    EXPECT_EQ(perp.label, "Deferred Perpendicular");
    expect_near(perp.point, {1, 0});
    EXPECT_EQ(perp.deferred->shape, (DeferredSnap::Shape{DeferredSnap::Segment{{-5, 0}, {5, 0}}}));
}

TEST(SnapChoice, ClipBoxLimitsOfferedPoints) {
    Scene s;
    s.add(doc::Line{{0, 0, 0}, {1, 0, 0}});
    geom::Extents clip;
    clip.add(Vec2{0.5, -1});
    clip.add(Vec2{2, 1});
    SnapQuery q{{0.2, 0}, 0.5, 1, std::nullopt, false, {}, clip};
    EXPECT_FALSE(osnap_candidates(s.document, doc::Space::model(), {}, q)->result.found());
    q.cursor = {0.8, 0};
    expect_near(osnap_candidates(s.document, doc::Space::model(), {}, q)->result.point, {1, 0});
}

TEST(SnapChoice, PerpendicularFeetOfShapes) {
    const DeferredSnap::Shape circle = DeferredSnap::Circle{2, {0, 0}};
    const auto feet = perpendicular_feet(circle, {4, 0}, {0, 0});
    ASSERT_EQ(feet.size(), 2u);
    expect_near(feet[0], {2, 0});
    expect_near(feet[1], {-2, 0});
    // From the centre: towards the reference point, else along +x.
    expect_near(perpendicular_feet(circle, {0, 0}, {0, 5})[0], {0, 2});
    expect_near(perpendicular_feet(circle, {0, 0}, {0, 0})[0], {2, 0});
    const DeferredSnap::Shape upper = DeferredSnap::Arc{2, 0, kPi, {0, 0}};
    EXPECT_EQ(perpendicular_feet(upper, {0, 4}, {}).size(), 1u);
    EXPECT_TRUE(perpendicular_feet(DeferredSnap::Segment{{1, 1}, {1, 1}}, {0, 0}, {}).empty());
}

TEST(SnapChoice, CurveRootsFindSignChanges) {
    // A unit circle seen from (3, 0): tangent where (p − o) × d = 0.
    const CurveEvaluator circle = [](double t) {
        return std::pair{Vec2{std::cos(t), std::sin(t)}, Vec2{-std::sin(t), std::cos(t)}};
    };
    const auto roots =
        curve_roots(circle, 0, 2 * kPi, {3, 0}, [](Vec2 v, Vec2 d) { return v.x * d.y - v.y * d.x; });
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NEAR(std::cos(roots[0]), 1.0 / 3.0, 1e-9);
    // From the centre the test vanishes everywhere: no roots.
    EXPECT_TRUE(curve_roots(circle, 0, 2 * kPi, {0, 0}, [](Vec2 v, Vec2 d) { return v.dot(d); }).empty());
}

}  // namespace
}  // namespace plandrix::engine
