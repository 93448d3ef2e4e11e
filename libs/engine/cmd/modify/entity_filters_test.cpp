#include "engine/cmd/modify/entity_filters.hpp"

#include <gtest/gtest.h>

namespace plandrix::engine::cmd::modify::filters {
namespace {

class EntityFiltersTest : public ::testing::Test {
protected:
    const doc::Entity& add(doc::EntityKind kind, std::string layer = "0") {
        doc::Common common;
        common.layer = std::move(layer);
        const doc::Handle h = *document.add_entity(doc::Space::model(), std::move(common), std::move(kind));
        return **document.model.get(h);
    }
    doc::Document document;
};

TEST_F(EntityFiltersTest, PickCandidatesWithinReachAndShown) {
    doc::Layer frozen;
    frozen.name = "Frozen";
    frozen.frozen = true;
    document.layers.push_back(frozen);
    doc::Ray ray;
    ray.base = {-100, 0.1, 0};
    ray.dir = {1, 0, 0};
    const doc::Entity& r = add(ray);
    const doc::Entity& a = add(doc::Line{{-5, 0.2, 0}, {5, 0.2, 0}});
    const doc::Entity& b = add(doc::Line{{-5, -0.3, 0}, {5, -0.3, 0}});
    const doc::Entity& cold = add(doc::Line{{-5, 0, 0}, {5, 0, 0}}, "Frozen");
    const doc::Entity& far = add(doc::Line{{-5, 3, 0}, {5, 3, 0}});
    const PickCandidate candidates[] = {{&r, {}}, {&a, {}}, {&cold, {}}, {&far, {}}, {&b, {}}};
    geom::Extents square;
    square.add(doc::Vec2{-0.5, -0.5});
    square.add(doc::Vec2{0.5, 0.5});
    EXPECT_EQ(pick_candidate_filter(candidates, document, {0, 0}, 0.5, square),
              (std::vector<doc::Handle>{r.handle, a.handle, b.handle}));
}

TEST_F(EntityFiltersTest, NestedLoopsByTheEvenOddRule) {
    const auto square = [](double s) {
        return std::vector<doc::Vec2>{{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    };
    const LoopSample loops[] = {
        {doc::Vec2{0, 0}, square(3)},
        {doc::Vec2{0, 0}, square(2)},
        {doc::Vec2{0, 0}, square(1)},
        {std::nullopt, {{-9, -9}, {9, 9}}},  // two points hold nothing
    };
    EXPECT_EQ(loops_enclosing_point(2, 0, 4, loops), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(loops_enclosing_point(0, 0, 4, loops), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(loops_enclosing_point(3, 0, 4, loops).empty());
    // A sample level with a horizontal edge: the strict comparison counts
    // the step's vertical edges once, so the point is inside.
    const LoopSample edge[] = {{doc::Vec2{0, 1}, {}},
                               {std::nullopt, {{-1, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {-1, 2}}}};
    EXPECT_EQ(loops_enclosing_point(0, 0, 2, edge), (std::vector<std::size_t>{1}));
}

TEST_F(EntityFiltersTest, DimensionBreakEdges) {
    const doc::Entity& l = add(doc::Line{{0, 0, 0}, {1, 0, 0}});
    add(doc::Text{});
    const doc::Entity& dim = add(doc::Dimension{});
    const doc::Entity& c = add(doc::Circle{{0, 0, 0}, 1});
    const auto all = dimbreak_edge_curves(document.model, std::nullopt, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, l.handle);
    EXPECT_EQ(all[1].first, c.handle);
    EXPECT_EQ(dimbreak_edge_curves(document.model, std::nullopt, 1).size(), 1u);
    const auto listed = dimbreak_edge_curves(document.model, std::vector<doc::Handle>{c.handle, dim.handle}, 10);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, dim.handle);  // drawing order, not list order
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify::filters
