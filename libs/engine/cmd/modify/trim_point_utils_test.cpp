#include "engine/cmd/modify/trim_point_utils.hpp"

#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine::cmd::modify {
namespace {

struct Marker {
    doc::Vec2 p;
    int id = 0;
};

TEST(TrimPointUtils, RemovePointsNearKeepsTheOthersInOrder) {
    std::vector<Marker> markers{{{1, 1}, 0}, {{1 + 2e-9, 1}, 1}, {{1, 1 + 1e-10}, 2}, {{5, 5}, 3}};
    remove_points_near(markers, {1, 1});
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].id, 1);
    EXPECT_EQ(markers[1].id, 3);
    std::vector<Marker> all{{{2, 2}, 0}, {{2, 2}, 1}};
    remove_points_near(all, {2, 2});
    EXPECT_TRUE(all.empty());
}

TEST(TrimPointUtils, PositiveNumbersSkipOtherEntriesWithinTheLimit) {
    const nlohmann::json heights = nlohmann::json::parse(R"([2, 0, -1, "x", 1.5, 3])");
    EXPECT_EQ(positive_numbers(heights, 5), (std::vector<double>{2.0, 1.5}));
    EXPECT_EQ(positive_numbers(heights, 2), (std::vector<double>{2.0}));
    EXPECT_TRUE(positive_numbers(nlohmann::json::object(), 10).empty());
}

TEST(TrimPointUtils, Boxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const geom::Extents two = pair_bounds({1, 5}, {3, -2});
    EXPECT_EQ(two.min, (doc::Vec2{1, -2}));
    EXPECT_EQ(two.max, (doc::Vec2{3, 5}));
    const geom::Extents one = pair_bounds({1, 5}, {nan, 0});
    EXPECT_EQ(one.min, (doc::Vec2{1, 5}));
    EXPECT_EQ(one.max, (doc::Vec2{1, 5}));
    EXPECT_TRUE(pair_bounds({nan, 0}, {0, nan}).is_empty());

    const std::vector<std::vector<doc::Vec2>> lists{{{1, 0}}, {{0, 2}, {nan, 1}}};
    const geom::Extents turned = rotated_bounds(std::numbers::pi / 2, lists);
    EXPECT_NEAR(turned.min.x, 0.0, 1e-12);
    EXPECT_NEAR(turned.min.y, -1.0, 1e-12);
    EXPECT_NEAR(turned.max.x, 2.0, 1e-12);
    EXPECT_NEAR(turned.max.y, 0.0, 1e-12);
    EXPECT_TRUE(rotated_bounds(0.3, std::vector<std::vector<doc::Vec2>>{}).is_empty());
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
