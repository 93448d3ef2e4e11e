#include "engine/cmd/modify/fillet.hpp"

#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class FilletTest : public ModifyTest {
protected:
    doc::Handle arc_of(const json& r) { return doc::Handle{*doc::Handle::parse_hex(r["arc"].get<std::string>())}; }
};

TEST_F(FilletTest, TwoLinesGetATangentArcOnTheFirstLinesLayer) {
    const doc::Handle a = line(0, 0, 10, 0);
    writable().entity_for_edit(a, [](doc::Entity& e) { e.common.layer = "Edges"; });
    const doc::Handle b = line(8, -2, 8, 10);
    auto r = run("fillet", {{"h1", hex(a)}, {"p1", {2, 0}}, {"h2", hex(b)}, {"p2", {8, 6}}, {"radius", 1}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Handle arc = arc_of(*r);
    const auto& fa = kind<doc::Arc>(arc);
    EXPECT_NEAR(fa.center.x, 7.0, 1e-9);
    EXPECT_NEAR(fa.center.y, 1.0, 1e-9);
    EXPECT_EQ(fa.radius, 1.0);
    EXPECT_NEAR(fa.start, 3 * std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(fa.end, 0.0, 1e-9);
    EXPECT_EQ(entity(arc).common.layer, "Edges");
    EXPECT_NEAR(kind<doc::Line>(a).b.x, 7.0, 1e-9);
    // A line runs from its kept end to the tangent point afterwards.
    EXPECT_EQ(kind<doc::Line>(b).a, (doc::Vec3{8, 10, 0}));
    EXPECT_NEAR(kind<doc::Line>(b).b.y, 1.0, 1e-9);
}

TEST_F(FilletTest, ZeroRadiusMakesASharpCornerAndNoTrimKeepsTheObjects) {
    const doc::Handle a = line(0, 0, 5, 0);
    const doc::Handle b = line(8, 2, 8, 10);
    auto r = run("fillet", {{"h1", hex(a)}, {"p1", {2, 0}}, {"h2", hex(b)}, {"p2", {8, 6}}, {"radius", 0}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"arc", nullptr}}));
    EXPECT_EQ(kind<doc::Line>(a).b, (doc::Vec3{8, 0, 0}));
    EXPECT_EQ(kind<doc::Line>(b).b, (doc::Vec3{8, 0, 0}));

    const doc::Handle c = line(0, 20, 10, 20);
    const doc::Handle d = line(8, 18, 8, 30);
    auto kept = run("fillet", {{"h1", hex(c)}, {"p1", {2, 20}}, {"h2", hex(d)}, {"p2", {8, 26}}, {"radius", 1},
                               {"trim", false}});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kind<doc::Line>(c).b.x, 10.0);
    EXPECT_TRUE(exists(arc_of(*kept)));
}

TEST_F(FilletTest, ArcIsCutAtTheTangentPoint) {
    const doc::Handle l = line(-10, 0, 10, 0);
    const doc::Handle a = add(doc::Arc{{0, 0, 0}, 5, 0.0, std::numbers::pi});
    auto r = run("fillet", {{"h1", hex(l)}, {"p1", {9, 0}}, {"h2", hex(a)}, {"p2", {-3, 4}}, {"radius", 1}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& cut = kind<doc::Arc>(a);
    EXPECT_GT(cut.start, 0.0);  // the part near angle 0 went
    EXPECT_NEAR(cut.end, std::numbers::pi, 1e-12);
    EXPECT_GT(kind<doc::Line>(l).a.x, 5.0);  // the line keeps its part right of the arc
}

TEST_F(FilletTest, Refusals) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle pt = add(doc::Point{{1, 1, 0}});
    const doc::Handle circle = add(doc::Circle{{0, 50, 0}, 1});
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {json::object(), "invalid parameters for `fillet`: `h1` is required"},
        {{{"h1", hex(a)}}, "invalid parameters for `fillet`: `h2` is required"},
        {{{"h1", hex(a)}, {"h2", hex(pt)}},
         "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option)."},
        // Two lines go by their own formulas: one line twice is parallel to itself.
        {{{"h1", hex(a)}, {"h2", hex(a)}}, "Lines are parallel."},
        {{{"h1", hex(circle)}, {"h2", hex(circle)}}, "Cannot fillet an object to itself."},
        {{{"h1", hex(a)}, {"h2", hex(circle)}, {"radius", 0}}, "The objects do not intersect."},
        {{{"h1", hex(a)}, {"h2", hex(circle)}, {"radius", 1e-10}}, "Radius is too large."},
    };
    for (const Case& c : cases) EXPECT_EQ(run("fillet", c.params).error().message(), c.message) << c.params.dump();
}

TEST_F(FilletTest, PolylineCornersAreRoundedWhereTheyHaveRoom) {
    struct Case {
        std::vector<doc::Vec2> points;
        bool closed;
        double radius;
        std::size_t filleted;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 1, 4},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, 1, 2},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 6, 0},
        // Right angles at 1, 2 and 3: the side 1→2 drops corners 1 and 2.
        {{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}}, false, 6, 1},
        {{{0, 0}, {10, 0}, {20, 0}}, false, 1, 0},  // in line
        {{{0, 0}, {10, 0}, {10, 10}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        doc::LwPolyline pl;
        for (const doc::Vec2 p : c.points) pl.vertices.push_back({p});
        pl.closed = c.closed;
        const doc::Handle h = add(pl);
        auto r = run("fillet", {{"polyline", true}, {"h1", hex(h)}, {"radius", c.radius}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, (json{{"filleted", c.filleted}})) << c.points.size() << " " << c.radius;
        EXPECT_EQ(kind<doc::LwPolyline>(h).vertices.size(), c.points.size() + c.filleted);
    }
    doc::LwPolyline sq;
    sq.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    sq.closed = true;
    const doc::Handle h = add(sq);
    ASSERT_TRUE(run("fillet", {{"polyline", true}, {"handle", hex(h)}, {"radius", 1}}));
    EXPECT_NEAR(kind<doc::LwPolyline>(h).vertices[0].bulge, std::tan(std::numbers::pi / 8), 1e-12);
    EXPECT_NEAR((kind<doc::LwPolyline>(h).vertices[0].p - doc::Vec2{0, 1}).length(), 0.0, 1e-12);
    const doc::Handle p3 = add(doc::Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false});
    EXPECT_EQ(run("fillet", {{"polyline", true}, {"handle", hex(p3)}}).error().message(), "Select a 2D polyline.");
    EXPECT_EQ(run("fillet", {{"polyline", true}}).error().message(),
              "invalid parameters for `fillet`: `handle` (polyline) is required");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
