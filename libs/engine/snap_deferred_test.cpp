#include "engine/snap_deferred.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using doc::Vec2;

constexpr double kPi = std::numbers::pi;
const double kRoot8 = std::sqrt(8.0);

DeferredSnap tangent(DeferredSnap::Shape shape, Vec2 pick) { return DeferredSnap{shape, pick, kDeferredTangent}; }
DeferredSnap perpendicular(DeferredSnap::Shape shape, Vec2 pick) {
    return DeferredSnap{shape, pick, kDeferredPerpendicular};
}

const DeferredSnap::Circle kUnit{1.0, {0, 0}};
const DeferredSnap::Arc kLowerHalf{1.0, kPi, 2 * kPi, {0, 0}};

struct Case {
    std::string name;
    LineEnd first;
    LineEnd second;
    std::optional<std::pair<Vec2, Vec2>> want;
};

TEST(DeferredTangentPerpendicular, Resolves) {
    const std::vector<Case> cases = {
        {"two plain points", Vec2{0, 0}, Vec2{1, 2}, std::pair{Vec2{0, 0}, Vec2{1, 2}}},
        {"a plain point not finite", Vec2{0, 0}, Vec2{NAN, 2}, std::nullopt},
        {"tangent on a circle, nearer the pick", tangent(kUnit, {0, 1}), Vec2{3, 0},
         std::pair{Vec2{1.0 / 3, kRoot8 / 3}, Vec2{3, 0}}},
        {"the other side when picked there", tangent(kUnit, {0, -1}), Vec2{3, 0},
         std::pair{Vec2{1.0 / 3, -kRoot8 / 3}, Vec2{3, 0}}},
        {"an arc offers only its own side", tangent(kLowerHalf, {-1, 0}), Vec2{3, 0},
         std::pair{Vec2{1.0 / 3, -kRoot8 / 3}, Vec2{3, 0}}},
        {"point first keeps the order", Vec2{3, 0}, tangent(kUnit, {0, 1}),
         std::pair{Vec2{3, 0}, Vec2{1.0 / 3, kRoot8 / 3}}},
        {"second point on the circle", tangent(kUnit, {0, 1}), Vec2{1, 0}, std::nullopt},
        {"second point inside", tangent(kUnit, {0, 1}), Vec2{0.2, 0}, std::nullopt},
        {"tangent on a segment", tangent(DeferredSnap::Segment{{0, 0}, {1, 0}}, {0.5, 0}), Vec2{3, 3}, std::nullopt},
        {"perpendicular on a segment", perpendicular(DeferredSnap::Segment{{0, 0}, {4, 0}}, {1, 0}), Vec2{3, 3},
         std::pair{Vec2{3, 0}, Vec2{3, 3}}},
        {"perpendicular on a circle, nearer the pick", perpendicular(kUnit, {-1, 0}), Vec2{3, 0},
         std::pair{Vec2{-1, 0}, Vec2{3, 0}}},
        {"outer common tangent of equal circles",
         tangent(kUnit, {0, 1.1}), tangent(DeferredSnap::Circle{1.0, {4, 0}}, {4, 1.1}),
         std::pair{Vec2{0, 1}, Vec2{4, 1}}},
        {"inner common tangent of equal circles",
         tangent(kUnit, {0.5, -0.8}), tangent(DeferredSnap::Circle{1.0, {4, 0}}, {3.5, 0.8}),
         std::pair{Vec2{0.5, -std::sqrt(0.75)}, Vec2{3.5, std::sqrt(0.75)}}},
        {"perpendiculars on parallel segments",
         perpendicular(DeferredSnap::Segment{{0, 0}, {4, 0}}, {1, 0}),
         perpendicular(DeferredSnap::Segment{{-5, 2}, {5, 2}}, {3, 2}), std::pair{Vec2{1, 0}, Vec2{1, 2}}},
        {"perpendiculars on crossing segments",
         perpendicular(DeferredSnap::Segment{{0, 0}, {4, 0}}, {1, 0}),
         perpendicular(DeferredSnap::Segment{{0, 1}, {4, 3}}, {2, 2}), std::nullopt},
        {"segment perpendicular and circle tangent",
         perpendicular(DeferredSnap::Segment{{-5, -3}, {5, -3}}, {1, -3}), tangent(kUnit, {1, 0}),
         std::pair{Vec2{1, -3}, Vec2{1, 0}}},
        {"circle tangent and segment perpendicular", tangent(kUnit, {1, 0}),
         perpendicular(DeferredSnap::Segment{{-5, -3}, {5, -3}}, {1, -3}), std::pair{Vec2{1, 0}, Vec2{1, -3}}},
        {"circle and segment perpendicular", perpendicular(kUnit, {0, -1}),
         perpendicular(DeferredSnap::Segment{{-5, -3}, {5, -3}}, {4, -3}), std::pair{Vec2{0, -1}, Vec2{0, -3}}},
        {"two perpendiculars on circles", perpendicular(kUnit, {1, 0}),
         perpendicular(DeferredSnap::Circle{1.0, {4, 0}}, {3, 0}), std::pair{Vec2{1, 0}, Vec2{3, 0}}},
        {"tangent on one circle, perpendicular on another", tangent(kUnit, {0, 1}),
         perpendicular(DeferredSnap::Circle{1.0, {3, 0}}, {2, 0}),
         std::pair{Vec2{1.0 / 3, kRoot8 / 3}, Vec2{3 - kRoot8 / 3, 1.0 / 3}}},
        {"tangent on a segment and a circle: not handled either way",
         tangent(DeferredSnap::Segment{{0, 0}, {1, 0}}, {0.5, 0}), tangent(kUnit, {0, 1}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = deferred_tangent_perpendicular(c.first, c.second);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->first.x, c.want->first.x, 1e-9);
        EXPECT_NEAR(got->first.y, c.want->first.y, 1e-9);
        EXPECT_NEAR(got->second.x, c.want->second.x, 1e-9);
        EXPECT_NEAR(got->second.y, c.want->second.y, 1e-9);
    }
}

TEST(DeferredLinePairs, EqualCirclesGiveOuterThenInnerTangents) {
    const auto pairs = deferred_line_pairs(tangent(kUnit, {0, 1}), tangent(DeferredSnap::Circle{1.0, {4, 0}}, {4, 1}));
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->size(), 4u);
    // A combination that only the other order solves.
    EXPECT_FALSE(deferred_line_pairs(perpendicular(DeferredSnap::Segment{{0, 0}, {1, 0}}, {0, 0}), tangent(kUnit, {0, 1})));
    // A handled combination may still have no pairs: a segment with no length.
    const auto none = deferred_line_pairs(tangent(kUnit, {0, 1}), perpendicular(DeferredSnap::Segment{{2, 2}, {2, 2}}, {2, 2}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(DeferredTangentAtAngle, PicksTheTouchingPoint) {
    struct AngleCase {
        std::string name;
        DeferredSnap snap;
        double angle;
        Vec2 reference;
        std::optional<Vec2> want;
    };
    const std::vector<AngleCase> cases = {
        {"circle, upper side nearer", tangent(kUnit, {0, 1}), 0.0, {0, 2}, Vec2{0, 1}},
        {"circle, lower side nearer", tangent(kUnit, {0, -1}), 0.0, {0, -2}, Vec2{0, -1}},
        {"circle, equal distances take the first", tangent(kUnit, {1, 0}), 0.0, {5, 0}, Vec2{0, 1}},
        {"arc keeps to its span", tangent(kLowerHalf, {0, -1}), 0.0, {0, 5}, Vec2{0, -1}},
        {"arc with both candidates, equal distances take the second",
         tangent(DeferredSnap::Arc{1.0, 0.0, 1.5 * kPi, {0, 0}}, {1, 0}), kPi / 2, {0, 0}, Vec2{1, 0}},
        {"arc with neither candidate", tangent(DeferredSnap::Arc{1.0, 0.1, 0.2, {0, 0}}, {1, 0}), 0.0, {0, 1},
         std::nullopt},
        {"segment", tangent(DeferredSnap::Segment{{0, 0}, {1, 0}}, {0, 0}), 0.0, {0, 1}, std::nullopt},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = tangent_point_for_direction(c.snap, c.angle, c.reference);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->x, c.want->x, 1e-12);
        EXPECT_NEAR(got->y, c.want->y, 1e-12);
    }
}

}  // namespace
}  // namespace plandrix::engine
