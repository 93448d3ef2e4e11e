#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"

namespace plandrix::engine {
namespace {

using doc::Document;
using doc::Space;
using doc::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

doc::Handle add(Document& d, doc::EntityKind kind, std::string layer = "0") {
    doc::Common common;
    common.layer = std::move(layer);
    return *d.add_entity(Space::model(), common, std::move(kind));
}

geom::Extents rect(double x0, double y0, double x1, double y1) { return geom::Extents{{x0, y0}, {x1, y1}}; }

TEST(EntitiesInArea, WindowAndCrossingOnRealShapes) {
    Document d;
    const doc::Handle line = add(d, doc::Line{{0, 0, 0}, {4, 0, 0}});
    const doc::Handle circle = add(d, doc::Circle{{10, 0, 0}, 1.0});
    const doc::Handle xline = add(d, doc::XLine{{{0, 5, 0}, {1, 0, 0}}});
    EXPECT_THAT(entities_in_rect(d, Space::model(), rect(-1, -1, 12, 2), false), ElementsAre(line, circle));
    EXPECT_THAT(entities_in_rect(d, Space::model(), rect(-1, -1, 12, 6), true), ElementsAre(line, circle, xline));
    // Inside the circle without touching it: a crossing finds nothing.
    EXPECT_THAT(entities_in_rect(d, Space::model(), rect(9.8, -0.2, 10.2, 0.2), true), IsEmpty());
    // A rectangle touching only the line's end still crosses it.
    EXPECT_THAT(entities_in_rect(d, Space::model(), rect(4, -1, 5, 1), true), ElementsAre(line));
}

TEST(EntitiesInArea, PolygonsNeedThreePointsAndMeasureOutlines) {
    Document d;
    const doc::Handle circle = add(d, doc::Circle{{0, 0, 0}, 10.0});
    const doc::Handle line = add(d, doc::Line{{-0.5, 0, 0}, {0.5, 0, 0}});
    const std::vector<Vec2> triangle = {{-2, -2}, {2, -2}, {0, 2}};
    EXPECT_THAT(entities_in_polygon(d, Space::model(), {{-20, -20}, {20, 20}}, true), IsEmpty());
    // The circle encloses the crossing triangle without touching it.
    EXPECT_THAT(entities_in_polygon(d, Space::model(), triangle, true), ElementsAre(line));
    EXPECT_THAT(entities_in_polygon(d, Space::model(), triangle, false), ElementsAre(line));
    const std::vector<Vec2> big = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    EXPECT_THAT(entities_in_polygon(d, Space::model(), big, false), ElementsAre(circle, line));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THAT(entities_in_polygon(d, Space::model(), {{nan, nan}, {nan, 1}, {2, nan}}, true), IsEmpty());
}

TEST(EntitiesInArea, HiddenLayersDropOutLockedOnesStay) {
    Document d;
    for (const char* name : {"Frozen", "Off", "Locked"}) {
        doc::Layer layer;
        layer.name = name;
        layer.frozen = layer.name == "Frozen";
        layer.on = layer.name != "Off";
        layer.locked = layer.name == "Locked";
        d.layers.push_back(layer);
    }
    add(d, doc::Line{{0, 0, 0}, {1, 0, 0}}, "Frozen");
    add(d, doc::Line{{0, 1, 0}, {1, 1, 0}}, "Off");
    const doc::Handle locked = add(d, doc::Line{{0, 2, 0}, {1, 2, 0}}, "Locked");
    EXPECT_THAT(entities_in_rect(d, Space::model(), rect(-1, -1, 2, 3), false), ElementsAre(locked));
    EXPECT_THAT(entities_in_rect(d, Space::paper("Nowhere"), rect(-1, -1, 2, 3), false), IsEmpty());
}

TEST(EntitiesInArea, IndexedAndScannedSpacesAnswerAlike) {
    for (const std::size_t n : {255u, 256u, 600u}) {
        SCOPED_TRACE(n);
        Document d;
        std::vector<doc::Handle> want;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i % 30);
            const doc::Handle h = add(d, doc::Line{{x, static_cast<double>(i / 30), 0}, {x + 0.5, 0.25 + static_cast<double>(i / 30), 0}});
            if (x < 10) want.push_back(h);
        }
        EXPECT_EQ(entities_in_rect(d, Space::model(), rect(-1, -1, 9.9, 100), false), want);
        // An undefined rectangle falls back to a scan and finds nothing.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_THAT(entities_in_rect(d, Space::model(), rect(nan, -1, 9.9, 100), false), IsEmpty());
    }
}

TEST(PickDistance, ZeroInsideTextSolidAndFilledHatch) {
    Document d;
    doc::Text text;
    text.insert = {0, 0, 0};
    text.height = 1.0;
    text.value = "WIDE TEXT";
    add(d, text);
    doc::Solid solid;
    solid.corners = {doc::Vec3{10, 0, 0}, {14, 0, 0}, {10, 4, 0}, {14, 4, 0}};
    add(d, solid);
    doc::Trace trace;
    trace.corners = solid.corners;
    for (auto& c : trace.corners) c.x += 10;
    add(d, trace);
    doc::Hatch hatch;
    hatch.pattern = "SOLID";
    hatch.solid = true;
    doc::HatchLoop outer;
    outer.vertices = {{{30, 0}}, {{40, 0}}, {{40, 10}}, {{30, 10}}};
    doc::HatchLoop island;
    island.vertices = {{{34, 4}}, {{36, 4}}, {{36, 6}}, {{34, 6}}};
    hatch.loops = {outer, island};
    add(d, hatch);

    std::vector<const doc::Entity*> all;
    for (const doc::Entity& e : d.model.iter()) all.push_back(&e);
    const double t = 0.01;
    EXPECT_EQ(pick_distance(d, *all[0], 0.5, 0.3, t), 0.0);        // inside the text's box
    EXPECT_EQ(pick_distance(d, *all[1], 12, 2, t), 0.0);           // inside the solid
    EXPECT_NEAR(pick_distance(d, *all[2], 22, 2, t), 2.0, 1e-9);   // a trace is measured to its outline
    EXPECT_EQ(pick_distance(d, *all[3], 32, 2, t), 0.0);           // in the fill
    EXPECT_NEAR(pick_distance(d, *all[3], 35, 5, t), 1.0, 1e-9);   // in the island: to its edge
}

TEST(PickEntityNear, TheTopmostObjectWithinReachWins) {
    Document d;
    add(d, doc::Line{{0, 0, 0}, {10, 0, 0}});
    const doc::Handle later = add(d, doc::Line{{0, 0.4, 0}, {10, 0.4, 0}});
    EXPECT_EQ(pick_entity_near(d, Space::model(), 5, 0.1, 0.5), later);
    EXPECT_FALSE(pick_entity_near(d, Space::model(), 5, 3, 0.5));
}

}  // namespace
}  // namespace plandrix::engine
