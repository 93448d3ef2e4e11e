#include "engine/cmd/modify/explode.hpp"

#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class ExplodeTest : public ModifyTest {
protected:
    std::vector<doc::Handle> handles_of(const json& r) {
        std::vector<doc::Handle> out;
        for (const auto& h : r["handles"]) out.push_back(doc::Handle{*doc::Handle::parse_hex(h.get<std::string>())});
        return out;
    }
};

TEST_F(ExplodeTest, PolylinesBecomeTheirSegmentsWithoutExtendedData) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 10}}};
    pl.closed = true;
    const doc::Handle h = add(pl);
    writable().entity_for_edit(h, [](doc::Entity& e) { e.common.xdata = {{1001, "APP"}}; });
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FALSE(exists(h));
    EXPECT_TRUE(doc::holds_alternative<doc::Line>(entity(made[0]).kind));
    EXPECT_TRUE(doc::holds_alternative<doc::Arc>(entity(made[1]).kind));
    EXPECT_EQ(kind<doc::Line>(made[2]), (doc::Line{{10, 10, 0}, {0, 0, 0}}));
    EXPECT_TRUE(entity(made[0]).common.xdata.empty());

    const doc::Handle p3 = add(doc::Polyline3d{{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}}, true});
    auto lines = run("explode", {{"handles", {hex(p3)}}});
    ASSERT_TRUE(lines);
    const auto three_d = handles_of(*lines);
    ASSERT_EQ(three_d.size(), 4u);
    EXPECT_EQ(kind<doc::Line>(three_d[3]), (doc::Line{{0, 1, 4}, {0, 0, 1}}));
}

TEST_F(ExplodeTest, BlockReferenceResolvesLayerZeroAndByBlockColour) {
    doc::Block block;
    block.name = "Door";
    doc::Common zero;
    zero.color = doc::Color::by_block();
    doc::Common kept;
    kept.layer = "00";
    block.entities.insert(doc::Entity{doc::Handle{0x5000}, zero, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    block.entities.insert(doc::Entity{doc::Handle{0x5001}, kept, doc::Line{{0, 0, 0}, {0, 1, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::Insert ref;
    ref.block = "Door";
    ref.insert = {5, 5, 0};
    ref.rotation = std::numbers::pi / 2;
    const doc::Handle h = add(ref);
    writable().entity_for_edit(h, [](doc::Entity& e) {
        e.common.layer = "Walls";
        e.common.color = doc::Color::index(1);
    });
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(entity(made[0]).common.layer, "Walls");
    EXPECT_EQ(entity(made[0]).common.color, doc::Color::index(1));
    EXPECT_NEAR(kind<doc::Line>(made[0]).b.y, 6.0, 1e-12);  // turned a quarter about the insertion point
    EXPECT_EQ(entity(made[1]).common.layer, "00");
}

TEST_F(ExplodeTest, ArraysLockedAndSimpleObjectsStay) {
    doc::Block block;
    block.name = "B";
    block.entities.insert(doc::Entity{doc::Handle{0x6000}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::Insert array;
    array.block = "B";
    array.cols = 3;
    const doc::Handle arr = add(array);
    const doc::Handle plain = line(0, 0, 1, 1);
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{1, 0}}};
    const doc::Handle held = add(pl);
    writable().entity_for_edit(held, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    session.set_selection({plain});
    auto r = run("explode", {{"handles", {hex(arr), hex(plain), hex(held)}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"handles", json::array()}}));
    for (const doc::Handle h : {arr, plain, held}) EXPECT_TRUE(exists(h));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(ExplodeTest, PiecesStayInTheSpaceOfTheirObject) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
    const doc::Space paper = doc::Space::paper("Layout1");
    const doc::Handle h = *writable().add_entity(paper, {}, pl);
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r);
    for (const doc::Handle made : handles_of(*r)) EXPECT_EQ(model().space_of(made), paper);
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
