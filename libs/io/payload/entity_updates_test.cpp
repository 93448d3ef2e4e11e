#include "io/payload/entity_updates.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

doc::Entity entity(std::uint64_t h, doc::EntityKind kind) { return doc::Entity{doc::Handle{h}, doc::Common{}, std::move(kind)}; }

std::vector<std::uint64_t> handles(const doc::Store& s) {
    std::vector<std::uint64_t> out;
    for (const doc::Entity& e : s.iter()) out.push_back(e.handle.value);
    return out;
}

TEST(EntityUpdates, ChangesApplyOnlyToTheirKinds) {
    doc::Store s;
    s.insert(entity(1, doc::Line{}));
    s.insert(entity(2, doc::Text{}));
    s.insert(entity(3, doc::Insert{}));
    s.insert(entity(4, doc::Unknown{"MULTILEADER", {}}));

    EXPECT_TRUE(set_anno_scales(s, doc::Handle{1}, {{"1:1", 1, 1}}));
    EXPECT_TRUE((*s.get(doc::Handle{1}))->common.anno_scales.empty());
    EXPECT_TRUE(set_anno_scales(s, doc::Handle{2}, {{"1:1", 1, 1}}));
    EXPECT_EQ((*s.get(doc::Handle{2}))->common.anno_scales.size(), 1u);

    doc::ClipBoundary clip;
    clip.points = {{0, 0}, {1, 1}};
    EXPECT_FALSE(set_insert_clip(s, doc::Handle{99}, clip));
    EXPECT_TRUE(set_insert_clip(s, doc::Handle{3}, clip));
    EXPECT_EQ(doc::get<doc::Insert>((*s.get(doc::Handle{3}))->kind).clip, clip);

    EXPECT_TRUE(set_entity_xdata(s, doc::Handle{1}, {{1001, "APP"}}));
    EXPECT_EQ((*s.get(doc::Handle{1}))->common.xdata.size(), 1u);
}

TEST(EntityUpdates, MultileaderReplacesOnlyAMultileaderOrItsPlaceholder) {
    doc::Store s;
    s.insert(entity(2, doc::Text{}));
    s.insert(entity(4, doc::Unknown{"MULTILEADER", {}}));
    EXPECT_TRUE(set_mleader(s, doc::Handle{2}, doc::MLeader{}));
    EXPECT_TRUE(doc::holds_alternative<doc::Text>((*s.get(doc::Handle{2}))->kind));
    EXPECT_TRUE(set_mleader(s, doc::Handle{4}, doc::MLeader{}));
    EXPECT_TRUE(doc::holds_alternative<doc::MLeader>((*s.get(doc::Handle{4}))->kind));
}

TEST(EntityUpdates, SharedCopiesKeepTheirEntities) {
    doc::Store s;
    s.insert(entity(2, doc::Text{}));
    const doc::Store snapshot = s;
    EXPECT_TRUE(set_anno_scales(s, doc::Handle{2}, {{"1:1", 1, 1}}));
    EXPECT_TRUE((*snapshot.get(doc::Handle{2}))->common.anno_scales.empty());
}

TEST(EntityUpdates, SortOrder) {
    doc::Store s;
    s.insert(entity(0x40, doc::Line{}));  // A: sort handle 30
    s.insert(entity(0x20, doc::Line{}));  // B: none, its own handle 20
    s.insert(entity(0x41, doc::Line{}));  // C: sort handle 10
    s.insert(entity(0x42, doc::Line{}));  // D: sort handle 0, last
    s.insert(entity(0x43, doc::Line{}));  // E: same sort handle as C, after it
    apply_sort_order(s, {{0x40, 0x30}, {0x41, 0x10}, {0x42, 0}, {0x43, 0x10}});
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{0x41, 0x43, 0x20, 0x40, 0x42}));

    doc::Store big;
    for (std::uint64_t h = 1; h <= 2500; ++h) big.insert(entity(h, doc::Line{}));
    apply_sort_order(big, {{1, 5000}});
    EXPECT_EQ(big.len(), 2500u);
    EXPECT_EQ(handles(big).back(), 1u);
    std::vector<std::size_t> sizes;
    for (const auto& g : big.groups()) sizes.push_back(g->entities.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 452}));
}

}  // namespace
}  // namespace plandrix::io::payload
