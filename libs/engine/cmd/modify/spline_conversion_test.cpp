#include "engine/cmd/modify/spline_conversion.hpp"

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class SplineConversionTest : public ModifyTest {
protected:
    doc::Handle polyline(std::vector<doc::Vec2> points, bool closed = false) {
        doc::LwPolyline pl;
        for (const doc::Vec2 p : points) pl.vertices.push_back({p, 0.0, 0.0, 0.0});
        pl.closed = closed;
        return add(pl);
    }
};

TEST_F(SplineConversionTest, ConvertsSelectedOrNamedPolylinesInPlace) {
    const doc::Handle a = polyline({{0, 0}, {1, 1}, {2, 0}});
    const doc::Handle b = polyline({{0, 5}, {1, 6}, {2, 5}, {3, 6}});
    writable().entity_for_edit(b, [](doc::Entity& e) { e.common.layer = "Keep"; });
    session.set_selection({b, a});
    auto r = spline_options_run(session, {{"object", true}, {"knots", "uniform"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (json{{"handles", {hex(b), hex(a)}}}));
    EXPECT_EQ(kind<doc::Spline>(a).fit_opts.knots, geom::KnotParam::Uniform);
    EXPECT_EQ(entity(b).common.layer, "Keep");
    // The integer value of a handle names it like its hexadecimal text.
    const doc::Handle c = polyline({{0, 9}, {4, 9}});
    auto by_number = spline_options_run(session, {{"object", c.value}});
    ASSERT_TRUE(by_number);
    EXPECT_TRUE(doc::holds_alternative<doc::Spline>(entity(c).kind));
}

TEST_F(SplineConversionTest, Refusals) {
    const doc::Handle arc = add(doc::LwPolyline{{{{0, 0}, 0.5, 0, 0}, {{1, 0}, 0, 0, 0}}, false, 0.0, 0.0, false});
    const doc::Handle loop = polyline({{0, 0}, {1, 0}, {0, 0}}, true);
    const doc::Handle circle = add(doc::Circle{{0, 0, 0}, 1.0});
    const struct {
        json params;
        std::string message;
    } cases[] = {
        {json::object(), "invalid parameters for `spline`: `object` is required"},
        {{{"object", true}}, "invalid parameters for `spline`: no polyline to convert: give `object` a handle or select polylines"},
        {{{"object", false}}, "invalid parameters for `spline`: `object` must be a handle or true"},
        {{{"object", -3}}, "invalid parameters for `spline`: `object` must be a handle or true"},
        {{{"object", "zz"}}, "invalid parameters for `spline`: `object` must be a handle or true"},
        {{{"object", hex(arc)}, {"knots", "arc"}},
         "invalid parameters for `spline`: `knots` must be \"chord\", \"sqrt\" or \"uniform\""},
        {{{"object", hex(arc)}, {"tolerance", -0.1}}, "invalid parameters for `spline`: `tolerance` must be zero or positive"},
        {{{"object", hex(arc)}, {"startTangent", {0, 0}}},
         "invalid parameters for `spline`: `startTangent` must be a non-zero direction [dx, dy]"},
        {{{"object", "FFFF"}}, "no such object"},
        {{{"object", hex(arc)}}, "Object " + hex(arc) + " not converted: it has arc segments."},
        {{{"object", hex(loop)}}, "Object " + hex(loop) + " not converted: it has too few vertices to close."},
        {{{"object", hex(circle)}}, "Object " + hex(circle) + " not converted: it is not a polyline."},
    };
    session.set_selection({});
    for (const auto& c : cases) {
        auto r = spline_options_run(session, c.params);
        ASSERT_FALSE(r) << c.params.dump();
        EXPECT_EQ(r.error().message(), c.message) << c.params.dump();
    }
    EXPECT_TRUE(doc::holds_alternative<doc::LwPolyline>(entity(arc).kind));
}

TEST_F(SplineConversionTest, LockedSecondObjectStopsAfterTheFirst) {
    const doc::Handle a = polyline({{0, 0}, {1, 1}, {2, 0}});
    const doc::Handle b = polyline({{0, 5}, {1, 6}, {2, 5}});
    writable().entity_for_edit(b, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    auto r = spline_options_run(session, {{"object", true}, {"handles", {hex(a), hex(b)}}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "The object is on a locked layer.");
    EXPECT_TRUE(doc::holds_alternative<doc::Spline>(entity(a).kind));
    EXPECT_TRUE(doc::holds_alternative<doc::LwPolyline>(entity(b).kind));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
