#include "engine/picking.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::engine {
namespace {

using doc::Document;
using doc::Space;
using doc::Vec2;
using Kind = SelectionRegionKind;

Document lines_document(std::size_t n) {
    Document d;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 3.0 * static_cast<double>(i);
        (void)d.add_entity(Space::model(), {}, doc::Line{{x, 0, 0}, {x + 1, 1, 0}});
    }
    return d;
}

TEST(SelectionRegionObjects, RegionsThatCannotBeEvaluatedGiveNone) {
    const Document d = lines_document(3);
    struct Case {
        const char* name;
        SelectionRegion region;
        bool evaluated;
    };
    const std::vector<Case> cases = {
        {"no points", {{}, Kind::Window}, false},
        {"one corner", {{{0, 0}}, Kind::Crossing}, false},
        {"group", {{{0, 0}, {1, 1}}, Kind::Group}, false},
        {"past the last kind", {{{0, 0}, {1, 1}}, static_cast<Kind>(9)}, false},
        {"window polygon of two points", {{{0, 0}, {1, 1}}, Kind::WindowPolygon}, false},
        {"crossing polygon of two points", {{{0, 0}, {1, 1}}, Kind::CrossingPolygon}, false},
        {"window", {{{0, 0}, {1, 1}}, Kind::Window}, true},
        {"box right to left", {{{5, 0}, {1, 1}}, Kind::Box}, true},
        {"second corner not a number", {{{0, 0}, {std::nan(""), 1}}, Kind::Window}, true},
        {"fence", {{{0, 0}, {1, 1}}, Kind::Fence}, true},
        {"window polygon", {{{0, 0}, {1, 1}, {0, 1}}, Kind::WindowPolygon}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection_region_objects(c.region, d, Space::model()).has_value(), c.evaluated);
    }
}

TEST(Picking, FenceOfOnePointAndMissingSpaceCatchNothing) {
    const Document d = lines_document(300);
    EXPECT_TRUE(objects_crossing_fence(d, Space::model(), {{0.5, -1}}).empty());
    EXPECT_TRUE(objects_crossing_fence(d, Space::paper("nowhere"), {{0.5, -1}, {0.5, 2}}).empty());
    EXPECT_FALSE(pick_entity_near(d, Space::paper("nowhere"), 0.5, 0.5, 1.0).has_value());
}

}  // namespace
}  // namespace plandrix::engine
