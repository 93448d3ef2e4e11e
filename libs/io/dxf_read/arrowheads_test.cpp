#include "io/dxf_read/arrowheads.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::io::dxf_read {
namespace {

doc::Entity line(double x0, double y0, double x1, double y1) {
    doc::Common common;
    common.layer = "0";
    return {doc::Handle{}, common, doc::Line{{x0, y0, 0.0}, {x1, y1, 0.0}}};
}

std::vector<const doc::Entity*> pointers(const std::vector<doc::Entity>& es) {
    std::vector<const doc::Entity*> out;
    for (const doc::Entity& e : es) out.push_back(&e);
    return out;
}

TEST(StandardArrowheads, BuiltInDrawingsAreTheUnitArrowheadsAlongX) {
    const double h = std::sqrt(2.0) / 4.0;
    const std::vector<doc::Entity> oblique = standard_arrowhead_entities(6);
    ASSERT_EQ(oblique.size(), 1u);
    const doc::Line* tick = doc::get_if<doc::Line>(&oblique[0].kind);
    ASSERT_NE(tick, nullptr);
    EXPECT_NEAR(tick->a.x, -h, 1e-15);
    EXPECT_NEAR(tick->b.y, h, 1e-15);
    EXPECT_EQ(oblique[0].common.layer, "0");

    const std::vector<doc::Entity> filled = standard_arrowhead_entities(0);
    ASSERT_EQ(filled.size(), 1u);
    const doc::Solid* solid = doc::get_if<doc::Solid>(&filled[0].kind);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->corners[0], (doc::Vec3{0, 0, 0}));
    EXPECT_EQ(solid->corners[1], (doc::Vec3{-1, 1.0 / 6.0, 0}));
    EXPECT_EQ(solid->corners[3], solid->corners[2]);

    // Closed: the triangle's three sides, then the shaft.
    EXPECT_EQ(standard_arrowhead_entities(2).size(), 4u);
    // A dot: 24 triangles of a disc.
    EXPECT_EQ(standard_arrowhead_entities(3).size(), 24u);
}

TEST(StandardArrowheads, OnlyAnExactBuiltInDrawingIsStandard) {
    std::vector<doc::Entity> block = standard_arrowhead_entities(6);
    EXPECT_TRUE(is_standard_arrowhead("_Oblique", pointers(block)));
    EXPECT_TRUE(is_standard_arrowhead("_OBLIQUE", pointers(block)));
    EXPECT_FALSE(is_standard_arrowhead("_ArchTick", pointers(block)));
    block.push_back(line(0, 0, 1, 0));
    EXPECT_FALSE(is_standard_arrowhead("_Oblique", pointers(block)));
}

}  // namespace
}  // namespace plandrix::io::dxf_read
