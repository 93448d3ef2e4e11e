#include "engine/picking.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/selection_subprompt.hpp"

namespace plandrix::engine {
namespace {

using doc::Document;
using doc::Space;
using doc::Vec2;
using Kind = SelectionMode;

Document lines_document(std::size_t n) {
    Document d;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 3.0 * static_cast<double>(i);
        (void)d.add_entity(Space::model(), {}, doc::Line{{x, 0, 0}, {x + 1, 1, 0}});
    }
    return d;
}

TEST(SelectionSubpromptSelect, RegionsThatCannotBeEvaluatedGiveNone) {
    const Document d = lines_document(3);
    struct Case {
        const char* name;
        SelectionSubprompt region;
        bool evaluated;
    };
    const std::vector<Case> cases = {
        {"no points", {Kind::Window, {}}, false},
        {"one corner", {Kind::Crossing, {{0, 0}}}, false},
        {"group", {Kind::Group, {{0, 0}, {1, 1}}}, false},
        {"past the last mode", {static_cast<Kind>(9), {{0, 0}, {1, 1}}}, false},
        {"window polygon of two points", {Kind::WPolygon, {{0, 0}, {1, 1}}}, false},
        {"crossing polygon of two points", {Kind::CPolygon, {{0, 0}, {1, 1}}}, false},
        {"window", {Kind::Window, {{0, 0}, {1, 1}}}, true},
        {"box right to left", {Kind::Box, {{5, 0}, {1, 1}}}, true},
        {"second corner not a number", {Kind::Window, {{0, 0}, {std::nan(""), 1}}}, true},
        {"fence", {Kind::Fence, {{0, 0}, {1, 1}}}, true},
        {"window polygon", {Kind::WPolygon, {{0, 0}, {1, 1}, {0, 1}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.region.select(d, Space::model()).has_value(), c.evaluated);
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
