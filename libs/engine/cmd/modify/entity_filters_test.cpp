#include "engine/cmd/modify/entity_filters.hpp"

#include <gtest/gtest.h>

#include "doc/tables.hpp"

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

TEST_F(EntityFiltersTest, StretchMovesWholeObjectsAndStretchesTheRest) {
    const doc::Handle inside = add(doc::Line{{1, 1, 0}, {2, 1, 0}}).handle;
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{5, 0}, 0, 0, 0}, {{5, 5}, 0, 0, 0}};
    doc::Common red;
    red.color = doc::Color::index(1);
    const doc::Handle crossing = *document.add_entity(doc::Space::model(), red, pl);
    // An object of a block definition is found too.
    doc::Block block = doc::Block::named("B");
    const doc::Handle in_block{0x9000};
    block.entities.insert(doc::Entity{in_block, {}, doc::Line{{4, 4, 0}, {9, 9, 0}}});
    document.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));

    StretchInput input;
    input.selected = {crossing, doc::Handle{0x7777}, inside, in_block};
    input.inside = {inside};
    input.move = geom::Affine2{1, 0, 0, 1, 10, 20};
    input.polygon = {{3, -1}, {7, -1}, {7, 7}, {3, 7}};
    input.base = {0, 0};
    input.second = {1, 2};
    const std::vector<doc::Entity> out = stretch_entities(input, document);
    ASSERT_EQ(out.size(), 3u);  // the unknown handle is skipped
    EXPECT_EQ(out[0].handle, crossing);
    EXPECT_EQ(out[0].common.color, red.color);
    const auto& moved = doc::get<doc::LwPolyline>(out[0].kind).vertices;
    EXPECT_EQ(moved[0].p, (doc::Vec2{0, 0}));
    EXPECT_EQ(moved[1].p, (doc::Vec2{6, 2}));
    EXPECT_EQ(moved[2].p, (doc::Vec2{6, 7}));
    EXPECT_EQ(out[1].handle, inside);
    EXPECT_EQ(doc::get<doc::Line>(out[1].kind).a, (doc::Vec3{11, 21, 0}));
    EXPECT_EQ(doc::get<doc::Line>(out[2].kind).a, (doc::Vec3{5, 6, 0}));
    EXPECT_EQ(doc::get<doc::Line>(out[2].kind).b, (doc::Vec3{9, 9, 0}));
    // The document itself is not changed.
    EXPECT_EQ(doc::get<doc::LwPolyline>((*document.model.get(crossing))->kind).vertices[1].p, (doc::Vec2{5, 0}));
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
