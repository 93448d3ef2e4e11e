#include "engine/cmd/modify/fillet_curves.hpp"

#include <cmath>

#include "engine/cmd/modify/modify_test_support.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class FilletCurvesTest : public ModifyTest {
protected:
    doc::Handle ellipse(double start = 0.0, double end = 6.283185307179586) {
        return add(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, start, end});
    }
    // A quadratic spline along the x axis from 0 to 10, x = 10 t.
    doc::Handle straight_spline() {
        geom::Spline s;
        s.degree = 2;
        s.control = {{0, 0}, {5, 0}, {10, 0}};
        s.knots = {0, 0, 0, 1, 1, 1};
        return add(s);
    }
    static doc::Handle handle_of(const json& v) { return doc::Handle{*doc::Handle::parse_hex(v.get<std::string>())}; }
};

TEST_F(FilletCurvesTest, SplineAndLineAreCutAtTheTangentPoints) {
    const doc::Handle s = straight_spline();
    const doc::Handle l = line(6, -5, 6, 5);
    auto r = run("fillet", {{"h1", hex(s)}, {"p1", {2, 0}}, {"h2", hex(l)}, {"p2", {6, 4}}, {"radius", 1}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& arc = kind<doc::Arc>(handle_of((*r)["arc"]));
    EXPECT_NEAR(arc.center.x, 5.0, 1e-7);
    EXPECT_NEAR(arc.center.y, 1.0, 1e-7);
    EXPECT_EQ(arc.radius, 1.0);
    const auto& cut = kind<doc::Spline>(s);
    const auto [lo, hi] = geom::nurbs::domain(cut);
    const doc::Vec2 end = geom::nurbs::point_at(cut, hi, lo, hi);
    EXPECT_NEAR(end.x, 5.0, 1e-7);
    EXPECT_NEAR(geom::nurbs::point_at(cut, lo, lo, hi).x, 0.0, 1e-12);
    EXPECT_NEAR(kind<doc::Line>(l).a.y, 1.0, 1e-7);
    EXPECT_EQ(kind<doc::Line>(l).b.y, 5.0);
}

TEST_F(FilletCurvesTest, WholeEllipseStaysAndTheLineEndsAtTheCrossing) {
    const doc::Handle e = ellipse();
    const doc::Handle l = line(0, -10, 0, 10);
    auto r = run("fillet", {{"h1", hex(l)}, {"p1", {0, 8}}, {"h2", hex(e)}, {"p2", {1, 5}}, {"radius", 0}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"arc", nullptr}}));
    EXPECT_EQ(kind<doc::Ellipse>(e).end, 6.283185307179586);
    EXPECT_NEAR(kind<doc::Line>(l).a.y, 5.0, 1e-8);
    EXPECT_EQ(kind<doc::Line>(l).b.y, 10.0);
}

TEST_F(FilletCurvesTest, EllipticalArcIsCutAndTheArcTouchesBoth) {
    const doc::Handle e = ellipse(0.0, 3.141592653589793);  // upper half
    const doc::Handle l = line(-20, 2, 20, 2);
    auto r = run("fillet", {{"h1", hex(l)}, {"p1", {-15, 2}}, {"h2", hex(e)}, {"p2", {-5, 4.330127}}, {"radius", 1}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& arc = kind<doc::Arc>(handle_of((*r)["arc"]));
    const auto& cut = kind<doc::Ellipse>(e);
    const geom::Ellipse shape{cut.center.xy(), cut.major.xy(), cut.ratio, cut.start, cut.end};
    const doc::Vec2 c = arc.center.xy();
    // The picked part stays; the ellipse now ends at the tangent point, one
    // radius from the centre.
    EXPECT_EQ(cut.start, 0.0);
    EXPECT_NEAR((shape.point_at(cut.end) - c).length() - 1.0, 0.0, 1e-6);
    EXPECT_GT(cut.end, 2.5);
    EXPECT_NEAR(std::abs(c.y - 2.0), 1.0, 1e-7);
    const doc::Line& kept = kind<doc::Line>(l);
    EXPECT_EQ(kept.a.x, -20.0);
    EXPECT_NEAR(kept.b.x, c.x, 1e-7);
}

TEST_F(FilletCurvesTest, Refusals) {
    const doc::Handle s = straight_spline();
    const doc::Handle e = ellipse();
    const doc::Handle far = line(-10, 20, 10, 20);
    const doc::Handle dot = line(3, 3, 3, 3);
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {{{"h1", hex(s)}, {"h2", hex(s)}, {"radius", 1}}, "Cannot fillet an object to itself."},
        {{{"h1", hex(far)}, {"h2", hex(e)}, {"radius", -1}}, "The fillet radius must be zero or more."},
        {{{"h1", hex(far)}, {"p1", {0, 20}}, {"h2", hex(e)}, {"p2", {0, 5}}, {"radius", 1}},
         "No fillet of that radius fits these objects."},
        {{{"h1", hex(far)}, {"p1", {0, 20}}, {"h2", hex(e)}, {"p2", {0, 5}}, {"radius", 0}},
         "The objects do not intersect."},
        {{{"h1", hex(dot)}, {"h2", hex(s)}, {"radius", 1}},
         "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option)."},
    };
    for (const Case& c : cases) EXPECT_EQ(run("fillet", c.params).error().message(), c.message) << c.params.dump();
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
