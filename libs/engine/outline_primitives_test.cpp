#include "engine/outline_primitives.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/entity.hpp"

namespace plandrix::engine {
namespace {

doc::Entity entity(doc::EntityKind kind) { return doc::Entity{doc::Handle{0x2A}, doc::Common{}, std::move(kind)}; }

TEST(OutlinePrimitives, NoEntityGivesEmptyListWithEmptyExtents) {
    const doc::Document d;
    const render::DisplayList list = entity_outline_primitives(d, nullptr);
    EXPECT_TRUE(list.primitives.empty());
    EXPECT_TRUE(list.stroke_points.empty());
    EXPECT_TRUE(list.fill_points.empty());
    EXPECT_TRUE(list.images.empty());
    EXPECT_FALSE(list.extents.valid());
    EXPECT_TRUE(std::isinf(list.extents.min_x) && list.extents.min_x > 0);
    EXPECT_TRUE(std::isinf(list.extents.max_y) && list.extents.max_y < 0);
}

// A point follows the drawing's point style; other kinds ignore it.
TEST(OutlinePrimitives, OnlyPointsReadTheDrawingsPointStyle) {
    doc::Document dot;
    doc::Document cross = dot;
    cross.header.set("PDMODE", doc::HeaderValue::Int{3});
    cross.header.set("PDSIZE", doc::HeaderValue::Real{1.0});

    const doc::Entity point = entity(doc::Point{{5, 5, 0}});
    const render::DisplayList a = entity_outline_primitives(dot, &point);
    const render::DisplayList b = entity_outline_primitives(cross, &point);
    ASSERT_FALSE(a.primitives.empty());
    ASSERT_FALSE(b.primitives.empty());
    EXPECT_NE(a.stroke_points, b.stroke_points);
    EXPECT_EQ(a.primitives.front().kind, render::PrimitiveKind::Point);
    EXPECT_NE(b.primitives.front().kind, render::PrimitiveKind::Point);

    const doc::Entity line = entity(doc::Line{{0, 0, 0}, {10, 0, 0}});
    const render::DisplayList l1 = entity_outline_primitives(dot, &line);
    const render::DisplayList l2 = entity_outline_primitives(cross, &line);
    ASSERT_EQ(l1.primitives.size(), 1u);
    EXPECT_EQ(l1.stroke_points, l2.stroke_points);
    EXPECT_EQ(l1.extents, l2.extents);
    EXPECT_DOUBLE_EQ(l1.extents.max_x, 10.0);
}

}  // namespace
}  // namespace plandrix::engine
