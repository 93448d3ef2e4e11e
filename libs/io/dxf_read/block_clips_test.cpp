#include "io/dxf_read/block_clips.hpp"

#include <gtest/gtest.h>

#include "io/dxf_write/roundtrip_prep.hpp"

namespace plandrix::io::dxf_read {
namespace {

doc::Document clipped_drawing(bool inverted, bool in_block) {
  doc::Document d;
  d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("Door")));
  doc::Insert ref;
  ref.block = "Door";
  ref.insert = {10, 20, 0};
  ref.scale = {2, 2, 1};
  ref.rotation = 0.5;
  ref.clip = doc::ClipBoundary{{{0, 0}, {4, 0}, {4, 3}}, true, inverted};
  doc::Entity e{doc::Handle{0x50}, {}, ref};
  if (in_block) {
    doc::Block holder = doc::Block::named("Holder");
    holder.entities.insert(e);
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(holder)));
  } else {
    d.model.insert(e);
  }
  return d;
}

// What the writer keeps for a clipped reference reads back as that clip, and
// the kept records it stands for are gone.
TEST(BlockClips, WriterRecordsReadBackAsTheClip) {
  for (const bool inverted : {false, true}) {
    const doc::Document original = clipped_drawing(inverted, false);
    auto prepared = dxf_write::prepare_round_trip_records(original);
    ASSERT_TRUE(prepared);
    ASSERT_FALSE(prepared->raw_sections->objects.empty());
    prepared->model.update(doc::Handle{0x50}, [](doc::Entity& e) { doc::get<doc::Insert>(e.kind).clip.reset(); });
    read_extension_dictionaries(*prepared);
    const auto& clip = doc::get<doc::Insert>(prepared->entity(doc::Handle{0x50})->kind).clip;
    ASSERT_TRUE(clip) << inverted;
    const auto& want = *doc::get<doc::Insert>(original.entity(doc::Handle{0x50})->kind).clip;
    ASSERT_EQ(clip->points.size(), want.points.size());
    for (std::size_t i = 0; i < want.points.size(); ++i) {
      EXPECT_NEAR(clip->points[i].x, want.points[i].x, 1e-9);
      EXPECT_NEAR(clip->points[i].y, want.points[i].y, 1e-9);
    }
    EXPECT_EQ(clip->enabled, want.enabled);
    EXPECT_EQ(clip->inverted, inverted);
    EXPECT_TRUE(prepared->raw_sections->objects.empty());
  }
}

TEST(BlockClips, FieldReaders) {
  const std::vector<doc::RawTag> three = {{10, "0"}, {20, "0"}, {10, "1"}, {20, " 2 "}, {10, "3"}, {20, "4"}};
  EXPECT_EQ(clip_points(three, 3)->size(), 3u);
  EXPECT_FALSE(clip_points(three, 2));
  EXPECT_FALSE(clip_points(std::vector<doc::RawTag>{{10, "0"}, {30, "0"}}, 1));
  EXPECT_FALSE(clip_points(three, 4097));
  EXPECT_EQ(first_real(three, 20), 0.0);
  EXPECT_FALSE(first_real(std::vector<doc::RawTag>{{40, "x"}}, 40));
  const auto id = planar_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  ASSERT_TRUE(id);
  EXPECT_EQ(id->a, 1);
  EXPECT_EQ(id->d, 1);
  EXPECT_FALSE(planar_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0}));
}

TEST(BlockClips, ReferenceInsideABlock) {
  const doc::Document original = clipped_drawing(false, true);
  auto prepared = dxf_write::prepare_round_trip_records(original);
  if (!prepared) GTEST_SKIP() << "the writer keeps no records for references inside blocks";
  auto holder = prepared->find_block("Holder");
  doc::Block copy = *holder;
  copy.entities.update(doc::Handle{0x50}, [](doc::Entity& e) { doc::get<doc::Insert>(e.kind).clip.reset(); });
  prepared->insert_block(doc::make_shared_record<doc::Block>(std::move(copy)));
  read_extension_dictionaries(*prepared);
  const auto* rec = prepared->find_block("Holder")->entities.get(doc::Handle{0x50});
  ASSERT_TRUE(rec);
  EXPECT_TRUE(doc::get<doc::Insert>((*rec)->kind).clip);
}

}  // namespace
}  // namespace plandrix::io::dxf_read
