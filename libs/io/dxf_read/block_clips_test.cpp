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
  EXPECT_EQ(filter_boundary_points(three, 3)->size(), 3u);
  EXPECT_FALSE(filter_boundary_points(three, 2));
  EXPECT_FALSE(filter_boundary_points(std::vector<doc::RawTag>{{10, "0"}, {30, "0"}}, 1));
  EXPECT_FALSE(filter_boundary_points(three, 4097));
  EXPECT_EQ(first_real(three, 20), 0.0);
  EXPECT_FALSE(first_real(std::vector<doc::RawTag>{{40, "x"}}, 40));
  const auto id = planar_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  ASSERT_TRUE(id);
  EXPECT_EQ(id->a, 1);
  EXPECT_EQ(id->d, 1);
  EXPECT_FALSE(planar_transform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0}));
}

// The chain reference → extension dictionary → ACAD_FILTER → SPATIAL,
// with the filter's groups after its head and, when given, an inverted-clip
// round-trip record beside it.
struct Chain {
  std::vector<doc::RawTag> filter = {{70, "2"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "3"}};
  std::optional<std::vector<doc::RawTag>> round_trip;
  std::string filter_entry = "ACAD_FILTER";
  std::string spatial_entry = "SPATIAL";
  std::string filter_type = "SPATIAL_FILTER";

  std::optional<doc::ClipBoundary> read() const {
    using doc::dxf_raw::RawRecord;
    doc::dxf_raw::RawSections raw;
    auto dictionary = [](std::uint64_t h, std::string name, std::uint64_t target) {
      return RawRecord{"DICTIONARY", {{5, fmt_hex(h)}, {100, "AcDbDictionary"}, {3, name}, {350, fmt_hex(target)}},
                       doc::Handle{h}};
    };
    raw.objects.push_back(dictionary(0x60, filter_entry, 0x61));
    raw.objects.push_back(dictionary(0x61, spatial_entry, 0x62));
    std::vector<doc::RawTag> tags{{5, "62"}};
    if (round_trip) {
      tags.insert(tags.end(), {{102, "{ACAD_XDICTIONARY"}, {360, "63"}, {102, "}"}});
      raw.objects.push_back(dictionary(0x63, "ACAD_XREC_ROUNDTRIP", 0x64));
      raw.objects.push_back(RawRecord{"XRECORD", *round_trip, doc::Handle{0x64}});
    }
    tags.insert(tags.end(), {{100, "AcDbFilter"}, {100, "AcDbSpatialFilter"}});
    tags.insert(tags.end(), filter.begin(), filter.end());
    raw.objects.push_back(RawRecord{filter_type, tags, doc::Handle{0x62}});
    doc::dxf_raw::RawExtras extras;
    extras.has_xdictionary = true;
    extras.xdictionary = 0x60;
    raw.entity_extras[0x50] = extras;
    const auto index = dxf_raw::kept_record_index(raw.objects);
    const auto found = clip_from_spatial_filter(raw, index, doc::Handle{0x50});
    if (!found) return std::nullopt;
    EXPECT_EQ(found->first, doc::Handle{0x50});
    return found->second;
  }
  static std::string fmt_hex(std::uint64_t h) { return doc::Handle{h}.to_hex(); }
};

std::vector<doc::RawTag> with(std::vector<doc::RawTag> tags, std::initializer_list<doc::RawTag> more) {
  tags.insert(tags.end(), more);
  return tags;
}

std::vector<doc::RawTag> matrix(std::initializer_list<const char*> values) {
  std::vector<doc::RawTag> out;
  for (const char* v : values) out.push_back({40, v});
  return out;
}

const std::vector<doc::RawTag> kIdentity = matrix({"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"});

TEST(BlockClips, FilterRules) {
  const Chain base;
  const auto plain = base.read();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->points, (std::vector<doc::Vec2>{{0, 0}, {4, 3}}));  // a rectangle stays two points
  EXPECT_TRUE(plain->enabled);                                          // no 71 at all
  EXPECT_FALSE(plain->inverted);

  struct Refused {
    const char* why;
    std::vector<doc::RawTag> filter;
  };
  const std::vector<Refused> refused{
      {"one point", {{70, "1"}, {10, "0"}, {20, "0"}}},
      {"over 4096", {{70, "4097"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "3"}}},
      {"five pairs for four", {{70, "4"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"}, {10, "4"}, {20, "3"},
                               {10, "0"}, {20, "3"}, {10, "1"}, {20, "1"}}},
      {"front clip", with(base.filter, {{72, "1"}})},
      {"back clip", with(base.filter, {{73, "2.5"}})},
      {"tilted normal", with(base.filter, {{210, "0.5"}})},
      {"twelve matrix values", with(base.filter, {{40, "1"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"},
                                                  {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "0"}})},
      {"second matrix not the identity",
       [&] {
         auto f = base.filter;
         f.insert(f.end(), kIdentity.begin(), kIdentity.end());
         const auto scaled = matrix({"2", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"});
         f.insert(f.end(), scaled.begin(), scaled.end());
         return f;
       }()},
      {"all points equal", {{70, "3"}, {10, "1"}, {20, "1"}, {10, "1"}, {20, "1"}, {10, "1"}, {20, "1"}}},
  };
  for (const Refused& r : refused) {
    Chain c;
    c.filter = r.filter;
    EXPECT_FALSE(c.read()) << r.why;
  }

  Chain read_normally;
  read_normally.filter = with(base.filter, {{72, "0"}, {71, "0"}, {290, "1"}, {230, "1"}});
  read_normally.filter_entry = "acad_filter";
  read_normally.spatial_entry = "spatial";
  read_normally.filter_type = "spatial_filter";
  const auto other = read_normally.read();
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->enabled);
  EXPECT_TRUE(other->inverted);

  // The first matrix takes the stored points back into block coordinates.
  Chain moved;
  const auto shift = matrix({"1", "0", "0", "10", "0", "1", "0", "-1", "0", "0", "1", "0"});
  moved.filter.insert(moved.filter.end(), shift.begin(), shift.end());
  moved.filter.insert(moved.filter.end(), kIdentity.begin(), kIdentity.end());
  const auto shifted = moved.read();
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->points, (std::vector<doc::Vec2>{{10, -1}, {14, 2}}));
}

TEST(BlockClips, InvertedClipRoundTripCountsOnlyWhileItMatches) {
  Chain c;
  c.round_trip = std::vector<doc::RawTag>{{100, "AcDbXrecord"},
                                          {102, "ACAD_INVERTEDCLIP_ROUNDTRIP"},
                                          {10, "0"}, {20, "0"}, {30, "0"},
                                          {10, "4"}, {20, "0"}, {30, "0"},
                                          {10, "4"}, {20, "3"}, {30, "0"},
                                          {102, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"},
                                          {10, "0"}, {20, "0"},
                                          {10, "4"}, {20, "3"}};
  const auto inverted = c.read();
  ASSERT_TRUE(inverted);
  EXPECT_TRUE(inverted->inverted);
  EXPECT_EQ(inverted->points, (std::vector<doc::Vec2>{{0, 0}, {4, 0}, {4, 3}}));

  c.round_trip->back().value = "3.001";  // the compare list no longer matches the filter
  const auto plain = c.read();
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->inverted);
  EXPECT_EQ(plain->points, (std::vector<doc::Vec2>{{0, 0}, {4, 3}}));

  c.round_trip->back().value = "3";
  c.round_trip->at(3).value = "x";  // a damaged coordinate drops the round-trip data only
  const auto damaged = c.read();
  ASSERT_TRUE(damaged);
  EXPECT_FALSE(damaged->inverted);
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
