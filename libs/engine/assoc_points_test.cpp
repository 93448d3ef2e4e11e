#include "engine/assoc_points.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

doc::Document with(std::vector<doc::Entity> entities) {
    doc::Document d;
    for (doc::Entity& e : entities) d.model.insert(std::move(e));
    return d;
}

doc::Entity object(std::uint64_t h, doc::EntityKind kind) { return doc::Entity{doc::Handle{h}, {}, std::move(kind)}; }

TEST(AssocPointIndex, PriorityToleranceAndOrder) {
    const doc::Document d = with({object(1, doc::Line{{0, 0, 0}, {10, 0, 0}}), object(2, doc::Line{{10, 0, 0}, {20, 0, 0}}),
                                  object(3, doc::Circle{{5, 0, 0}, 1}), object(4, doc::Point{{30, 0, 0}, 0}),
                                  object(5, doc::Point{{30, 0, 0}, 0})});
    const AssocPointIndex index = AssocPointIndex::build(d, doc::Space::model());

    const auto at_10 = index.find(10, 0);  // the second line's start beats the first line's end
    ASSERT_TRUE(at_10);
    EXPECT_EQ(at_10->handle, doc::Handle{2});
    EXPECT_TRUE(std::holds_alternative<doc::DimSnap::Start>(at_10->snap.value));
    EXPECT_EQ(index.find(5, 0)->handle, doc::Handle{3});  // centre 50 beats midpoint 102
    EXPECT_TRUE(index.find(10.000005, 0).has_value());
    EXPECT_FALSE(index.find(10.0001, 0).has_value());
    EXPECT_EQ(index.find(30, 0)->handle, doc::Handle{4});  // equal priorities: first met
    EXPECT_FALSE(index.find(std::nan(""), 0).has_value());
    EXPECT_TRUE(AssocPointIndex::build(d, doc::Space::paper("Nope")).records().empty());

    const doc::Document far = with({object(1, doc::Point{{1e9 + 900, 0, 0}, 0})});
    EXPECT_TRUE(AssocPointIndex::build(far, doc::Space::model()).find(1e9, 0).has_value());
}

TEST(AssociationPoints, ArcOrderAndFullTurn) {
    const auto pts = association_points(doc::Arc{{0, 0, 0}, 1, 0, M_PI / 2});
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<doc::DimSnap::Center>(pts[2].snap.value));
    EXPECT_NEAR(pts[3].x, std::cos(M_PI / 4), 1e-12);
    const auto full = association_points(doc::Arc{{0, 0, 0}, 1, 1, 1});
    EXPECT_NEAR(full[3].x, std::cos(1 + M_PI), 1e-12);
    EXPECT_TRUE(association_points(doc::Ellipse{}).empty());
}

}  // namespace
}  // namespace plandrix::engine
