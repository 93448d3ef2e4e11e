#include "doc/document.hpp"

#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

Line line(double x) { return Line{{x, 0, 0}, {x + 1, 0, 0}}; }

// A drawing with one line in model space and one in block "B" under handle
// 900, the block record held once more by `shared_block` as a snapshot would.
struct Fixture {
    Document doc;
    Handle model_line;
    Handle block_line{900};

    Fixture() {
        model_line = doc.add_entity(Space::model(), Common{}, line(0)).value();
        Block b = Block::named("B");
        b.entities.insert(Entity{block_line, Common{}, line(10)});
        doc.insert_block(make_shared_record<Block>(std::move(b)));
    }
};

double start_x(const Entity& e) { return std::get<Line>(e.kind).a.x; }

TEST(EntityForEdit, UnknownHandleFailsWithoutRunningTheEdit) {
    Fixture f;
    const Document before = f.doc;
    bool ran = false;
    auto r = f.doc.entity_for_edit(Handle{0x7AB}, [&](Entity&) { ran = true; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), DocError::no_such_entity(Handle{0x7AB}).message());
    EXPECT_FALSE(ran);
    EXPECT_EQ(f.doc.blocks.at("B"), before.blocks.at("B"));  // not even copied
}

TEST(EntityForEdit, BlockEntityIsEditedInItsBlockAndTheSnapshotKeepsTheOld) {
    Fixture f;
    const Document snapshot = f.doc;
    int runs = 0;
    ASSERT_TRUE(f.doc.entity_for_edit(f.block_line, [&](Entity& e) {
        ++runs;
        e.kind = line(50);
    }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(start_x(*f.doc.blocks.at("B")->entities.get(f.block_line)->get()), 50.0);
    EXPECT_EQ(start_x(*snapshot.blocks.at("B")->entities.get(f.block_line)->get()), 10.0);
    EXPECT_FALSE(f.doc.model.contains(f.block_line));
}

TEST(EntityForEdit, ModelSpaceWinsOverABlockHoldingTheSameHandle) {
    Fixture f;
    Block b = Block::named("A");
    b.entities.insert(Entity{f.model_line, Common{}, line(30)});
    f.doc.insert_block(make_shared_record<Block>(std::move(b)));
    ASSERT_TRUE(f.doc.replace_geometry(f.model_line, line(70)));
    EXPECT_EQ(start_x(*f.doc.entity(f.model_line)), 70.0);
    EXPECT_EQ(start_x(*f.doc.blocks.at("A")->entities.get(f.model_line)->get()), 30.0);
}

TEST(EntityForEdit, ReplaceGeometryKeepsHandleCommonAndOrder) {
    Fixture f;
    const Handle second = f.doc.add_entity(Space::model(), Common{}, line(5)).value();
    f.doc.model.update(f.model_line, [](Entity& e) { e.common.layer = "Walls"; });
    const Document snapshot = f.doc;
    ASSERT_TRUE(f.doc.replace_geometry(f.model_line, Circle{{1, 2, 0}, 3}));
    const Entity* e = f.doc.entity(f.model_line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->handle, f.model_line);
    EXPECT_EQ(e->common.layer, "Walls");
    EXPECT_TRUE(std::holds_alternative<Circle>(e->kind));
    EXPECT_TRUE(std::holds_alternative<Line>(snapshot.entity(f.model_line)->kind));
    auto it = f.doc.model.iter().begin();
    EXPECT_EQ(it->handle, f.model_line);
    EXPECT_EQ((++it)->handle, second);
}

TEST(EntityForEdit, AnEditThatIgnoresTheKindStillSucceeds) {
    Fixture f;
    ASSERT_TRUE(f.doc.entity_for_edit(f.model_line, [](Entity& e) {
        if (auto* c = std::get_if<Circle>(&e.kind)) c->radius = 9;
    }));
    EXPECT_EQ(start_x(*f.doc.entity(f.model_line)), 0.0);
}

}  // namespace
}  // namespace plandrix::doc
