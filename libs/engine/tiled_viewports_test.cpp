#include <gtest/gtest.h>

#include "engine/session.hpp"
#include "engine/tiled_viewports.hpp"

namespace plandrix::engine {
namespace {

doc::ViewportTile tile(double x0, double y0, double x1, double y1, doc::Vec2 centre) {
    doc::ViewportTile t;
    t.lower_left = {x0, y0};
    t.upper_right = {x1, y1};
    t.center = centre;
    t.height = 20.0;
    return t;
}

class TiledViewportTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    void tile_display() {
        doc::Document& d = doc::make_mut(session.current_document()->model);
        d.vport_configs.push_back({"*Active", {tile(0, 0, 0.5, 1, {1, 1}), tile(0.5, 0, 1, 1, {50, 50})}});
        d.vport_configs.push_back({"Pair", {tile(0.5, 0, 1, 1, {}), tile(0, 0, 0.5, 1, {})}});
    }
    Session session;
};

TEST_F(TiledViewportTest, ANewDrawingShowsOneTileOfTheModelView) {
    const ActiveVports config = active_vports_config(*session.current_document(), 1200, 800);
    ASSERT_EQ(config.tiles.size(), 1u);
    EXPECT_EQ(config.tiles[0].center, (doc::Vec2{6, 4.5}));
    EXPECT_EQ(config.tiles[0].height, 10.0);
    EXPECT_DOUBLE_EQ(config.tiles[0].aspect, 1.5);
    EXPECT_TRUE(session.tiled_viewport_frames().empty());
    auto refused = session.set_active_tiled_viewport(0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "No such viewport.");
}

TEST_F(TiledViewportTest, ActivatingATileShowsItsView) {
    tile_display();
    ASSERT_EQ(session.tiled_viewport_frames().size(), 2u);
    const std::uint64_t revision = session.current_document()->revision;
    ASSERT_TRUE(session.set_active_tiled_viewport(0));  // already current
    EXPECT_EQ(session.current_document()->revision, revision);
    ASSERT_TRUE(session.set_active_tiled_viewport(1));
    EXPECT_EQ(session.current_document()->views.model.centre, (doc::Vec2{50, 50}));
    EXPECT_EQ(session.current_document()->tiles.current, 1u);
    EXPECT_GT(session.current_document()->revision, revision);
    // Back to the first tile: it kept the view it showed.
    ASSERT_TRUE(session.set_active_tiled_viewport(0));
    EXPECT_EQ(session.current_document()->views.model.centre, (doc::Vec2{6, 4.5}));
    EXPECT_FALSE(session.set_active_tiled_viewport(2));
}

TEST_F(TiledViewportTest, ANamedConfigurationInAnotherOrderStillMatches) {
    tile_display();
    EXPECT_EQ(session.matching_named_viewports(), "Pair");
}

}  // namespace
}  // namespace plandrix::engine
