#include "engine/cmd/modify/chamfer.hpp"

#include <cmath>
#include <numbers>

#include "engine/cmd/modify/fillet_curves.hpp"
#include "engine/cmd/modify/fillet_pline.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
using fillet::CornerMode;

class ChamferTest : public ModifyTest {
protected:
    doc::Handle poly(std::vector<doc::Vec2> pts, bool closed = false) {
        doc::LwPolyline pl;
        for (const doc::Vec2 p : pts) pl.vertices.push_back({p, 0.0, 0.0, 0.0});
        pl.closed = closed;
        return add(pl);
    }
    static doc::Handle handle_of(const json& v) { return doc::Handle{*doc::Handle::parse_hex(v.get<std::string>())}; }
};

TEST_F(ChamferTest, TwoLinesAreCutBackAndJoinedByABevel) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(10, 10, 10, -2);
    auto r = run("chamfer", {{"h1", hex(a)}, {"p1", {2, 0}}, {"h2", hex(b)}, {"p2", {10, 6}}, {"d1", 2}, {"d2", 3}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Handle bevel = handle_of((*r)["line"]);
    EXPECT_EQ(kind<doc::Line>(bevel), (doc::Line{{8, 0, 0}, {10, 3, 0}}));
    // Each line now runs from its kept end to its cut point.
    EXPECT_EQ(kind<doc::Line>(a), (doc::Line{{0, 0, 0}, {8, 0, 0}}));
    EXPECT_EQ(kind<doc::Line>(b), (doc::Line{{10, 10, 0}, {10, 3, 0}}));
}

TEST_F(ChamferTest, ParameterErrorsAndDefaults) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(10, 10, 10, 0);
    struct Case {
        json params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"h1", hex(a)}, {"h2", hex(b)}, {"length", 2}, {"d1", 1}},
         "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
        {{{"h1", hex(a)}, {"h2", hex(b)}, {"length", 2}, {"angle", 180}},
         "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"},
        {{{"h1", hex(a)}, {"h2", hex(b)}, {"d1", -1}}, "`d1` and `d2` must be >= 0"},
        {{{"h2", hex(b)}}, "`h1` is required"},
        {{{"h1", hex(a)}}, "`h2` is required"},
        {{{"polyline", true}}, "`handle` (polyline) is required"},
    };
    for (const Case& c : cases) {
        auto r = run("chamfer", c.params);
        ASSERT_FALSE(r) << c.params.dump();
        EXPECT_EQ(r.error(), CommandError::invalid_params("chamfer", c.message)) << c.params.dump();
    }
    // d1 alone is used for both distances, whatever CHAMFERB holds.
    writable().header.set("CHAMFERB", doc::HeaderValue::Real{7.0});
    auto r = run("chamfer", {{"h1", hex(a)}, {"p1", {1, 0}}, {"h2", hex(b)}, {"p2", {10, 5}}, {"d1", 3}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(kind<doc::Line>(handle_of((*r)["line"])), (doc::Line{{7, 0, 0}, {10, 3, 0}}));
}

TEST_F(ChamferTest, RefusalsOfTheCornerRoutine) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(0, 5, 10, 5);
    const doc::Handle c = add(doc::Circle{{20, 20, 0}, 2});
    const doc::Handle d = line(10, 10, 10, 0);
    EXPECT_EQ(run("chamfer", {{"h1", hex(a)}, {"h2", hex(b)}, {"d1", 1}}).error().message(), "Lines are parallel.");
    EXPECT_EQ(run("chamfer", {{"h1", hex(a)}, {"h2", hex(c)}, {"d1", 1}}).error().message(),
              "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, "
              "ellipses or splines.");
    // 90-degree corner with a 90-degree bevel angle cannot meet the second line.
    EXPECT_EQ(run("chamfer", {{"h1", hex(a)}, {"p1", {1, 0}}, {"h2", hex(d)}, {"p2", {10, 5}}, {"length", 2},
                              {"angle", 90}})
                  .error()
                  .message(),
              "The chamfer angle does not fit this corner.");
    lock_layer("0");
    EXPECT_EQ(run("chamfer", {{"h1", hex(a)}, {"p1", {1, 0}}, {"h2", hex(d)}, {"p2", {10, 5}}, {"d1", 1}})
                  .error()
                  .message(),
              "The object is on a locked layer.");
}

TEST_F(ChamferTest, NoTrimKeepsTheLinesAndZeroDistancesAddNothing) {
    const doc::Handle a = line(0, 0, 10, 0);
    const doc::Handle b = line(10, 10, 10, 0);
    auto kept = run("chamfer", {{"h1", hex(a)}, {"p1", {1, 0}}, {"h2", hex(b)}, {"p2", {10, 5}}, {"d1", 1},
                                {"trim", false}});
    ASSERT_TRUE(kept);
    EXPECT_TRUE(exists(handle_of((*kept)["line"])));
    EXPECT_EQ(kind<doc::Line>(a), (doc::Line{{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(kind<doc::Line>(b), (doc::Line{{10, 10, 0}, {10, 0, 0}}));
    auto sharp = run("chamfer", {{"h1", hex(a)}, {"p1", {1, 0}}, {"h2", hex(b)}, {"p2", {10, 5}}, {"d1", 0}});
    ASSERT_TRUE(sharp);
    EXPECT_EQ(*sharp, (json{{"line", nullptr}}));
}

TEST_F(ChamferTest, LengthAndAngleSolveTheSecondDistance) {
    const auto d = fillet::chamfer_distances(CornerMode::length_angle(2, std::numbers::pi / 4), {1, 0}, {0, 1});
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->first, 2.0, 1e-12);
    EXPECT_NEAR(d->second, 2.0, 1e-12);
    const auto flat = fillet::chamfer_distances(CornerMode::length_angle(2, 0), {1, 0}, {0, 1});
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->second, 0.0);
    const auto given = fillet::chamfer_distances(CornerMode::distances(-1, 5), {1, 0}, {0, 1});
    EXPECT_EQ(*given, (std::pair{-1.0, 5.0}));
}

TEST_F(ChamferTest, PolylineCornersAreBevelledWhereTheyFit) {
    const doc::Handle square = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    auto r = run("chamfer", {{"handle", hex(square)}, {"polyline", true}, {"d1", 1}, {"d2", 1}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"chamfered", 4}}));
    const auto& pl = kind<doc::LwPolyline>(square);
    ASSERT_EQ(pl.vertices.size(), 8u);
    EXPECT_EQ(pl.vertices[0].p, (doc::Vec2{0, 1}));
    EXPECT_EQ(pl.vertices[1].p, (doc::Vec2{1, 0}));
    const doc::Handle small = poly({{0, 0}, {1.5, 0}, {1.5, 1.5}, {0, 1.5}}, true);
    EXPECT_EQ(*run("chamfer", {{"handle", hex(small)}, {"polyline", true}, {"d1", 1}}), (json{{"chamfered", 0}}));
    const doc::Handle l = line(0, 0, 1, 1);
    EXPECT_EQ(run("chamfer", {{"h1", hex(l)}, {"polyline", true}, {"d1", 1}}).error().message(),
              "Select a 2D polyline.");
}

TEST_F(ChamferTest, FilletOfTwoSegmentsOfOnePolyline) {
    const doc::Handle pl = poly({{0, 0}, {10, 0}, {10, 10}});
    auto r = run("fillet", {{"h1", hex(pl)}, {"p1", {5, 0}}, {"h2", hex(pl)}, {"p2", {10, 5}}, {"radius", 2}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["arc"], hex(pl));
    const auto& v = kind<doc::LwPolyline>(pl).vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[1].p.x, 8.0, 1e-12);
    EXPECT_NEAR(v[1].bulge, std::tan(std::numbers::pi / 8), 1e-12);
    EXPECT_NEAR(v[2].p.y, 2.0, 1e-12);
    EXPECT_EQ(v[3].p, (doc::Vec2{10, 10}));
    // The whole first segment is used up and the cut point merges with the
    // first vertex; a little more does not fit.
    const doc::Handle other = poly({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_TRUE(run("fillet", {{"h1", hex(other)}, {"p1", {5, 0}}, {"h2", hex(other)}, {"p2", {10, 5}}, {"radius", 10}}));
    EXPECT_EQ(kind<doc::LwPolyline>(other).vertices.size(), 2u);
    const doc::Handle third = poly({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(run("fillet", {{"h1", hex(third)}, {"p1", {5, 0}}, {"h2", hex(third)}, {"p2", {10, 5}},
                             {"radius", 10.1}})
                  .error()
                  .message(),
              "Radius is too large.");
}

TEST_F(ChamferTest, SegmentsWithOneBetweenMeetAtTheirCrossing) {
    const doc::Handle pl = poly({{0, 0}, {10, 0}, {12, 2}, {12, 10}});
    auto r = run("fillet", {{"h1", hex(pl)}, {"p1", {5, 0}}, {"h2", hex(pl)}, {"p2", {12, 6}}, {"radius", 2}});
    ASSERT_TRUE(r) << r.error().message();
    const auto& v = kind<doc::LwPolyline>(pl).vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[1].p.x, 10.0, 1e-12);
    EXPECT_NEAR(v[1].bulge, std::tan(std::numbers::pi / 8), 1e-12);
    EXPECT_NEAR(v[2].p.x, 12.0, 1e-12);
    EXPECT_NEAR(v[2].p.y, 2.0, 1e-12);
    const doc::Handle u = poly({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    EXPECT_EQ(run("fillet", {{"h1", hex(u)}, {"p1", {5, 0}}, {"h2", hex(u)}, {"p2", {5, 5}}, {"radius", 1}})
                  .error()
                  .message(),
              "The segments are parallel.");
}

TEST_F(ChamferTest, ALineIsTakenIntoThePolylineAtItsEndSegment) {
    const doc::Handle pl = poly({{0, 0}, {10, 0}});
    const doc::Handle l = line(12, 2, 12, 10);
    auto r = run("fillet", {{"h1", hex(pl)}, {"p1", {5, 0}}, {"h2", hex(l)}, {"p2", {12, 8}}, {"radius", 0}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_FALSE(exists(l));
    const auto& v = kind<doc::LwPolyline>(pl).vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].p, (doc::Vec2{12, 0}));
    EXPECT_EQ(v[2].p, (doc::Vec2{12, 10}));
    const doc::Handle mid = poly({{0, 20}, {10, 20}, {10, 30}, {20, 30}});
    const doc::Handle l2 = line(5, 40, 5, 50);
    EXPECT_EQ(run("fillet", {{"h1", hex(mid)}, {"p1", {10, 25}}, {"h2", hex(l2)}, {"p2", {5, 45}}})
                  .error()
                  .message(),
              "A line fillets or chamfers with an end segment of an open polyline.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
