#include "io/payload/save_steps.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

TEST(SaveSteps, ExternalReferenceBlocksAreLeftOut) {
    doc::Document d;
    d.blocks.emplace("DOOR", doc::make_shared_record<doc::Block>());
    d.blocks.emplace("SITE|DOOR", doc::make_shared_record<doc::Block>());
    const doc::BlockMap kept = drop_xref_blocks(d.blocks);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.contains("DOOR"));
    EXPECT_EQ(d.blocks.size(), 2u);
}

TEST(SaveSteps, SolidCornersInWorldCoordinates) {
    const std::array<doc::Vec3, 4> c{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {7, 8, 9}}};
    EXPECT_EQ(corners_to_world(c, {0, 0, 1}), c);
    const auto down = corners_to_world(c, {0, 0, -1});
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(down[i].x, -c[i].x, 1e-12);
        EXPECT_NEAR(down[i].y, c[i].y, 1e-12);
        EXPECT_NEAR(down[i].z, -c[i].z, 1e-12);
    }
}

}  // namespace
}  // namespace plandrix::io::payload
