#include "doc/store.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;

Entity line(std::uint64_t h, std::string layer = "0") {
    Entity e;
    e.handle = Handle{h};
    e.common.layer = std::move(layer);
    e.kind = Line{};
    return e;
}

// A store holding handles first, first + 1, … in that order.
Store filled(std::uint64_t n, std::uint64_t first = 1) {
    Store s;
    for (std::uint64_t i = 0; i < n; ++i) s.insert(line(first + i));
    return s;
}

std::vector<std::uint64_t> order(const Store& s) {
    std::vector<std::uint64_t> out;
    for (const Entity& e : s.iter()) out.push_back(e.handle.value);
    return out;
}

std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t h = first; h <= last; ++h) out.push_back(h);
    return out;
}

std::vector<std::size_t> group_sizes(const Store& s) {
    std::vector<std::size_t> out;
    for (const auto& g : s.groups()) out.push_back(g->entities.size());
    return out;
}

std::vector<GroupId> group_ids(const Store& s) {
    std::vector<GroupId> out;
    for (const auto& g : s.groups()) out.push_back(g->id);
    return out;
}

// What a store holds, entity by entity, in drawing order.
std::vector<std::pair<std::uint64_t, std::string>> contents(const Store& s) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const Entity& e : s.iter()) out.emplace_back(e.handle.value, e.common.layer);
    return out;
}

// Checks every layout rule of a store: no empty or oversized group, distinct
// group ids below the next id, distinct handles, and an index that maps each
// held handle (and nothing else) to its group's id in the handle's shard.
void expect_sound(const Store& s) {
    std::set<GroupId> ids;
    std::set<std::uint64_t> handles;
    std::uint64_t held = 0;
    for (const auto& g : s.groups()) {
        EXPECT_FALSE(g->entities.empty()) << "group " << g->id;
        EXPECT_LE(g->entities.size(), Store::kGroupMax) << "group " << g->id;
        EXPECT_TRUE(ids.insert(g->id).second) << "id " << g->id << " given twice";
        EXPECT_LT(g->id, s.next_group_id());
        for (const auto& rec : g->entities) {
            ++held;
            const Handle h = rec->handle;
            EXPECT_TRUE(handles.insert(h.value).second) << "handle " << h.value << " held twice";
            const IndexShard& shard = *s.shards()[Store::shard_of(h)];
            EXPECT_EQ(shard.find(h), g->id) << "handle " << h.value;
            const Shared<Entity>* found = s.get(h);
            ASSERT_NE(found, nullptr) << "handle " << h.value;
            EXPECT_EQ(found->get(), rec.get());
        }
    }
    // The chunks of the group list: none empty or past the maximum, their ids
    // beside their groups, and reading the list by position agrees with
    // walking it.
    std::size_t position = 0;
    for (std::size_t c = 0; c < s.chunk_count(); ++c) {
        const GroupChunk& chunk = *s.chunk(c);
        EXPECT_FALSE(chunk.groups.empty()) << "chunk " << c;
        EXPECT_LE(chunk.groups.size(), Store::kChunkMax) << "chunk " << c;
        ASSERT_EQ(chunk.ids.size(), chunk.groups.size()) << "chunk " << c;
        for (std::size_t i = 0; i < chunk.groups.size(); ++i, ++position) {
            EXPECT_EQ(chunk.ids[i], chunk.groups[i]->id);
            ASSERT_LT(position, s.groups().size());
            EXPECT_EQ(s.groups()[position].get(), chunk.groups[i].get()) << "position " << position;
        }
    }
    EXPECT_EQ(position, s.groups().size());
    // Read backwards through one list, which cannot follow its last chunk.
    std::vector<const EntityGroup*> walked;
    for (const auto& g : s.groups()) walked.push_back(g.get());
    const Store::GroupList list = s.groups();
    for (std::size_t i = walked.size(); i-- > 0;) EXPECT_EQ(list[i].get(), walked[i]) << "position " << i;
    std::uint64_t indexed = 0;
    for (const auto& shard : s.shards()) indexed += shard->size();
    EXPECT_EQ(indexed, held);
    EXPECT_EQ(s.len(), held);
}

// How many of `after`'s groups, shards, index chunks and entity records
// `before` does not also hold: the records a write made anew instead of
// sharing.
struct Unshared {
    int groups = 0;
    int shards = 0;
    int chunks = 0;
    int records = 0;
    friend bool operator==(const Unshared&, const Unshared&) = default;
};

std::ostream& operator<<(std::ostream& os, const Unshared& u) {
    return os << "{groups " << u.groups << ", shards " << u.shards << ", chunks " << u.chunks
              << ", records " << u.records << "}";
}

std::vector<const void*> chunks_of(const IndexShard& shard) {
    std::vector<const void*> out;
    for (std::size_t i = 0; i < shard.chunk_count(); ++i) out.push_back(shard.chunk(i).get());
    return out;
}

// The chunks of `after` that `before` does not hold.
int unshared_chunks(const IndexShard& before, const IndexShard& after) {
    const std::vector<const void*> held = chunks_of(before);
    int n = 0;
    for (const void* c : chunks_of(after)) n += std::count(held.begin(), held.end(), c) == 0;
    return n;
}

Unshared unshared(const Store& before, const Store& after) {
    std::set<const void*> groups, shards, chunks, records;
    for (const auto& g : before.groups()) {
        groups.insert(g.get());
        for (const auto& r : g->entities) records.insert(r.get());
    }
    for (const auto& sh : before.shards()) {
        shards.insert(sh.get());
        for (const void* c : chunks_of(*sh)) chunks.insert(c);
    }
    Unshared u;
    for (const auto& g : after.groups()) {
        u.groups += groups.count(g.get()) == 0;
        for (const auto& r : g->entities) u.records += records.count(r.get()) == 0;
    }
    for (const auto& sh : after.shards()) {
        u.shards += shards.count(sh.get()) == 0;
        for (const void* c : chunks_of(*sh)) u.chunks += chunks.count(c) == 0;
    }
    return u;
}

// The sizes of the chunks of the group list, in order.
std::vector<std::size_t> chunk_sizes(const Store& s) {
    std::vector<std::size_t> out;
    for (std::size_t c = 0; c < s.chunk_count(); ++c) out.push_back(s.chunk(c)->groups.size());
    return out;
}

// The group chunks of `after` that `before` does not hold.
int unshared_group_chunks(const Store& before, const Store& after) {
    std::set<const void*> held;
    for (std::size_t c = 0; c < before.chunk_count(); ++c) held.insert(before.chunk(c).get());
    int n = 0;
    for (std::size_t c = 0; c < after.chunk_count(); ++c) n += held.count(after.chunk(c).get()) == 0;
    return n;
}

// ---------------------------------------------------------------------------
// Entity store

TEST(Store, NewStoreIsEmpty) {
    Store s;
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.get(Handle{1}), nullptr);
    EXPECT_FALSE(s.contains(Handle{1}));
    EXPECT_EQ(s.remove(Handle{1}), std::nullopt);
    EXPECT_TRUE(order(s).empty());
    EXPECT_TRUE(s.groups().empty());
    EXPECT_EQ(s.next_group_id(), 0u);
    std::set<const void*> distinct;
    for (const auto& shard : s.shards()) {
        ASSERT_NE(shard, nullptr);
        EXPECT_TRUE(shard->empty());
        distinct.insert(shard.get());
    }
    EXPECT_EQ(distinct.size(), Store::kShardCount);
}

TEST(Store, ShardIsTopSixBitsOfGoldenRatioProduct) {
    struct Case { std::uint64_t handle; std::size_t shard; };
    const Case cases[] = {
        {0, 0}, {1, 39}, {2, 15}, {3, 54}, {0x1F, 10},
        {std::numeric_limits<std::uint64_t>::max(), 24},  // the product wraps
    };
    for (const auto& c : cases) EXPECT_EQ(Store::shard_of(Handle{c.handle}), c.shard) << c.handle;

    std::set<std::size_t> used;
    for (std::uint64_t h = 1; h <= 256; ++h) used.insert(Store::shard_of(Handle{h}));
    EXPECT_EQ(used.size(), Store::kShardCount);
}

TEST(Store, AppendingFillsGroupsOf1024) {
    struct Case { std::uint64_t n; std::vector<std::size_t> sizes; };
    const Case cases[] = {
        {1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {2048, {1024, 1024}}, {2049, {1024, 1024, 1}},
    };
    for (const auto& c : cases) {
        Store s = filled(c.n);
        EXPECT_EQ(group_sizes(s), c.sizes) << c.n;
        EXPECT_EQ(order(s), range(1, c.n)) << c.n;
        EXPECT_EQ(s.next_group_id(), c.sizes.size()) << c.n;
        expect_sound(s);
    }
}

TEST(Store, GetHandsOutTheSharedRecord) {
    Store s = filled(3);
    const Shared<Entity>* rec = s.get(Handle{2});
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ((*rec)->handle, Handle{2});
    Shared<Entity> held = *rec;  // one more holder, nothing copied
    EXPECT_EQ(held.get(), s.groups()[0]->entities[1].get());
    EXPECT_EQ(s.get(Handle{4}), nullptr);
}

TEST(Store, InsertWithHeldHandleReplacesInPlace) {
    Store s = filled(2000);
    const Store before = s;
    s.insert(line(1500, "B"));
    EXPECT_EQ(s.len(), 2000u);
    EXPECT_EQ(order(s), range(1, 2000));
    EXPECT_EQ((*s.get(Handle{1500}))->common.layer, "B");
    EXPECT_EQ((*before.get(Handle{1500}))->common.layer, "0");
    expect_sound(s);
}

TEST(Store, ReplaceOnlyReplacesHeldEntities) {
    Store s = filled(3);
    EXPECT_TRUE(s.replace(line(2, "B")));
    EXPECT_EQ((*s.get(Handle{2}))->common.layer, "B");
    EXPECT_FALSE(s.replace(line(9, "B")));
    EXPECT_EQ(s.get(Handle{9}), nullptr);
    EXPECT_EQ(order(s), range(1, 3));
    expect_sound(s);
}

TEST(Store, RemoveGivesTheRecordToTheCaller) {
    Store s = filled(5);
    const Entity* original = s.get(Handle{3})->get();
    auto rec = s.remove(Handle{3});
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->get(), original);
    EXPECT_TRUE(is_sole_holder(*rec));
    EXPECT_THAT(order(s), ElementsAre(1, 2, 4, 5));
    EXPECT_FALSE(s.contains(Handle{3}));
    EXPECT_EQ(s.remove(Handle{3}), std::nullopt);
    expect_sound(s);
}

TEST(Store, RemovingTheOnlyEntityOfAGroupDropsTheGroup) {
    Store s = filled(1024);
    s.push_front(line(5000));  // first group full: a new group before it
    ASSERT_EQ(group_ids(s), (std::vector<GroupId>{1, 0}));

    ASSERT_TRUE(s.remove(Handle{5000}).has_value());
    EXPECT_EQ(group_ids(s), std::vector<GroupId>{0});
    expect_sound(s);  // the remaining entries still name group 0

    s.insert(line(6000));  // fills the 1024-record group's successor
    EXPECT_EQ(group_ids(s), (std::vector<GroupId>{0, 2}));  // id 1 is not reused
    expect_sound(s);
}

TEST(Store, RemovingAnAbsentHandleCopiesNothing) {
    Store s = filled(3000);
    const Store snapshot = s;
    EXPECT_EQ(s.remove(Handle{99999}), std::nullopt);
    EXPECT_EQ(unshared(snapshot, s), Unshared{});
    EXPECT_EQ(s.len(), 3000u);
}

TEST(Store, HandleZeroIsAnOrdinaryKey) {
    Store s = filled(2);
    s.insert(line(0));
    EXPECT_TRUE(s.contains(Handle{0}));
    ASSERT_NE(s.get(Handle{0}), nullptr);
    EXPECT_THAT(order(s), ElementsAre(1, 2, 0));
    EXPECT_EQ(s.neighbours(Handle{0}), (Store::Neighbours{Handle{2}, std::nullopt}));
    EXPECT_TRUE(s.update(Handle{0}, [](Entity& e) { e.common.layer = "Z"; }));
    EXPECT_EQ((*s.get(Handle{0}))->common.layer, "Z");
    EXPECT_TRUE(s.remove(Handle{0}).has_value());
    EXPECT_FALSE(s.contains(Handle{0}));
    expect_sound(s);
}

TEST(Store, UpdateOfAnUnsharedStoreWritesInPlace) {
    Store s = filled(10);
    const void* group = s.groups()[0].get();
    const void* record = s.get(Handle{4})->get();
    EXPECT_TRUE(s.update(Handle{4}, [](Entity& e) { e.common.layer = "B"; }));
    EXPECT_EQ(s.groups()[0].get(), group);
    EXPECT_EQ(s.get(Handle{4})->get(), record);
    EXPECT_EQ((*s.get(Handle{4}))->common.layer, "B");

    bool called = false;
    EXPECT_FALSE(s.update(Handle{40}, [&](Entity&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(Store, UpdateCannotChangeTheIndexKey) {
    Store s = filled(10);
    EXPECT_TRUE(s.update(Handle{4}, [](Entity& e) {
        e.handle = Handle{77};
        e.common.layer = "B";
    }));
    ASSERT_NE(s.get(Handle{4}), nullptr);
    EXPECT_EQ((*s.get(Handle{4}))->handle, Handle{4});
    EXPECT_EQ((*s.get(Handle{4}))->common.layer, "B");
    EXPECT_EQ(s.get(Handle{77}), nullptr);
    expect_sound(s);
}

TEST(Store, InsertRecordRebuildsAnotherOrderWithoutCopying) {
    const Store old = filled(1500);
    Store rebuilt;
    for (std::uint64_t h = 1500; h >= 1; --h) rebuilt.insert_record(*old.get(Handle{h}));
    std::vector<std::uint64_t> reversed = range(1, 1500);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(order(rebuilt), reversed);
    EXPECT_EQ(group_sizes(rebuilt), (std::vector<std::size_t>{1024, 476}));
    EXPECT_EQ(unshared(old, rebuilt).records, 0);
    expect_sound(rebuilt);

    // A held handle is replaced where it stands.
    rebuilt.insert_record(make_shared_record<Entity>(line(700, "B")));
    EXPECT_EQ(order(rebuilt), reversed);
    EXPECT_EQ((*rebuilt.get(Handle{700}))->common.layer, "B");
    rebuilt.insert_record(nullptr);
    EXPECT_EQ(rebuilt.len(), 1500u);
}

TEST(Store, CopySharesEveryGroupAndShard) {
    const Store s = filled(5000);
    const Store copy = s;
    EXPECT_EQ(unshared(s, copy), Unshared{});
    EXPECT_EQ(copy.len(), s.len());
    EXPECT_EQ(copy.next_group_id(), s.next_group_id());
}

// After a copy, a write through either store copies only the groups, the
// shard and the index chunk it touches and the entity it changes; the other
// store keeps its entities, order and length.
TEST(Store, FirstWriteAfterCopyCopiesOnlyWhatItTouches) {
    struct Case {
        const char* name;
        std::function<void(Store&)> write;
        Unshared copied;
    };
    // 5000 entities: groups of 1024, 1024, 1024, 1024 and 904.
    const Case cases[] = {
        {"update", [](Store& s) { s.update(Handle{2500}, [](Entity& e) { e.common.layer = "B"; }); },
         {1, 0, 0, 1}},
        {"replace", [](Store& s) { s.replace(line(2500, "B")); }, {1, 0, 0, 1}},
        {"insert replacing", [](Store& s) { s.insert(line(2500, "B")); }, {1, 0, 0, 1}},
        {"insert new", [](Store& s) { s.insert(line(9999)); }, {1, 1, 1, 1}},
        {"remove", [](Store& s) { s.remove(Handle{2500}); }, {1, 1, 1, 0}},
        {"push_front new group", [](Store& s) { s.push_front(line(9999)); }, {1, 1, 1, 1}},
        {"move_relative across groups",
         [](Store& s) { s.move_relative(Handle{10}, Handle{4000}, true); }, {2, 1, 1, 0}},
        {"move_relative within group",
         [](Store& s) { s.move_relative(Handle{10}, Handle{20}, false); }, {1, 1, 1, 0}},
        {"bring_to_front", [](Store& s) { s.bring_to_front(Handle{10}); }, {2, 1, 1, 1}},
        {"send_to_back", [](Store& s) { s.send_to_back(Handle{4500}); }, {2, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        for (bool through_copy : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (through_copy ? " through copy" : " through original"));
            Store original = filled(5000);
            Store copy = original;
            Store& written = through_copy ? copy : original;
            Store& kept = through_copy ? original : copy;
            const auto kept_contents = contents(kept);
            const Store kept_parts = kept;  // the pointers `kept` held

            c.write(written);

            EXPECT_EQ(unshared(kept, written), c.copied);
            EXPECT_EQ(unshared(kept_parts, kept), Unshared{});
            EXPECT_EQ(contents(kept), kept_contents);
            EXPECT_EQ(kept.len(), 5000u);
            expect_sound(written);
            expect_sound(kept);
        }
    }
}

// In a store large enough that every shard is cut into several chunks, an
// index change after a copy copies the touched shard's list of chunks and
// the one chunk it writes; every other chunk stays shared.
TEST(Store, AnIndexChangeAfterCopyCopiesOneChunkOfTheShard) {
    struct Case {
        const char* name;
        std::function<void(Store&)> write;
        Handle indexed;  // the handle whose entry the write sets or clears
    };
    const Case cases[] = {
        {"insert new", [](Store& s) { s.insert(line(99999)); }, Handle{99999}},
        {"remove", [](Store& s) { s.remove(Handle{20000}); }, Handle{20000}},
        {"move_relative across groups",
         [](Store& s) { s.move_relative(Handle{10}, Handle{30000}, true); }, Handle{10}},
    };
    const Store base = filled(40000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store written = base;
        c.write(written);

        const Unshared u = unshared(base, written);
        EXPECT_EQ(u.shards, 1);
        EXPECT_EQ(u.chunks, 1);
        const std::size_t s = Store::shard_of(c.indexed);
        const IndexShard& before = *base.shards()[s];
        const IndexShard& after = *written.shards()[s];
        EXPECT_GT(after.chunk_count(), 1u);
        EXPECT_EQ(after.chunk_count(), before.chunk_count());
        EXPECT_EQ(unshared_chunks(before, after), 1);
        expect_sound(written);
    }
    expect_sound(base);
    EXPECT_EQ(order(base), range(1, 40000));
}

// 70000 entities: 69 groups (68 of 1024 and one of 368) in chunks of 32, 32
// and 5 groups. Group g holds handles 1024g + 1 … 1024g + 1024.
const Store& seventy_thousand() {
    static const Store s = filled(70000);
    return s;
}

TEST(GroupChunks, AppendingFillsChunksOf32Groups) {
    const Store& s = seventy_thousand();
    EXPECT_THAT(chunk_sizes(s), ElementsAre(32, 32, 5));
    EXPECT_EQ(s.groups().size(), 69u);
    expect_sound(s);
    const Store copy = s;
    EXPECT_EQ(unshared_group_chunks(s, copy), 0);
    EXPECT_EQ(unshared(s, copy), Unshared{});
}

// After a copy, a write copies only the group chunks it touches (and makes
// new ones where the list grows), whichever store it goes through.
TEST(GroupChunks, AWriteAfterCopyCopiesOnlyTheChunksItTouches) {
    struct Case {
        const char* name;
        std::function<void(Store&)> write;
        int chunks;  // group chunks of the written store the other does not hold
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"update", [](Store& s) { s.update(Handle{50000}, [](Entity& e) { e.common.layer = "B"; }); },
         1, {32, 32, 5}},
        {"insert new", [](Store& s) { s.insert(line(99999)); }, 1, {32, 32, 5}},
        {"remove", [](Store& s) { s.remove(Handle{40000}); }, 1, {32, 32, 5}},
        {"push_front starts a chunk", [](Store& s) { s.push_front(line(99999)); }, 1, {1, 32, 32, 5}},
        {"move_relative across chunks",
         [](Store& s) { s.move_relative(Handle{10}, Handle{60000}, true); }, 2, {32, 32, 5}},
        {"bring_to_front", [](Store& s) { s.bring_to_front(Handle{10}); }, 2, {32, 32, 5}},
        {"split_group", [](Store& s) { s.split_group(40); }, 1, {32, 33, 5}},
    };
    for (const auto& c : cases) {
        for (bool through_copy : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (through_copy ? " through copy" : " through original"));
            Store original = seventy_thousand();
            Store copy = original;
            Store& written = through_copy ? copy : original;
            Store& kept = through_copy ? original : copy;
            const Store kept_parts = kept;

            c.write(written);

            EXPECT_EQ(unshared_group_chunks(kept, written), c.chunks);
            EXPECT_EQ(unshared_group_chunks(kept_parts, kept), 0);
            EXPECT_EQ(chunk_sizes(written), c.sizes);
            EXPECT_THAT(chunk_sizes(kept), ElementsAre(32, 32, 5));
            EXPECT_EQ(order(kept), range(1, 70000));
            expect_sound(written);
        }
    }
}

TEST(GroupChunks, AChunkGrownPast64GroupsIsSplitInHalves) {
    Store s = seventy_thousand();
    for (std::size_t i = 0; i < 32; ++i) s.split_group(2 * i);  // each group of the first chunk
    EXPECT_THAT(chunk_sizes(s), ElementsAre(64, 32, 5));
    s.split_group(0);
    EXPECT_THAT(chunk_sizes(s), ElementsAre(32, 33, 32, 5));
    EXPECT_EQ(s.groups().size(), 102u);
    EXPECT_EQ(order(s), range(1, 70000));
    expect_sound(s);
}

TEST(GroupChunks, DroppingTheLastGroupOfAChunkDropsTheChunk) {
    Store s = seventy_thousand();
    for (std::uint64_t h = 65537; h <= 70000; ++h) ASSERT_TRUE(s.remove(Handle{h}));
    EXPECT_THAT(chunk_sizes(s), ElementsAre(32, 32));
    for (std::uint64_t h = 1; h <= 1024; ++h) ASSERT_TRUE(s.remove(Handle{h}));
    EXPECT_THAT(chunk_sizes(s), ElementsAre(31, 32));
    EXPECT_EQ(order(s), range(1025, 65536));
    expect_sound(s);
    s.insert(line(1));  // appends after the last group, in a new group
    EXPECT_THAT(chunk_sizes(s), ElementsAre(31, 32, 1));
    expect_sound(s);
}

TEST(GroupChunks, NeighboursAcrossChunks) {
    const Store& s = seventy_thousand();
    // Handle 32769 opens group 32, the first of the second chunk.
    EXPECT_EQ(s.neighbours(Handle{32769}), (Store::Neighbours{Handle{32768}, Handle{32770}}));
    EXPECT_EQ(s.neighbours(Handle{32768}), (Store::Neighbours{Handle{32767}, Handle{32769}}));
    EXPECT_EQ(s.neighbours(Handle{1}), (Store::Neighbours{std::nullopt, Handle{2}}));
    EXPECT_EQ(s.neighbours(Handle{70000}), (Store::Neighbours{Handle{69999}, std::nullopt}));
}

TEST(Store, CopiesOnSeveralThreadsChangeIndependently) {
    const Store base = filled(3000);
    std::vector<Store> copies(4, base);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < copies.size(); ++t) {
        threads.emplace_back([&copies, t] {
            Store& s = copies[t];
            const std::string layer = "T" + std::to_string(t);
            for (std::uint64_t h = 1; h <= 3000; h += 7) {
                s.update(Handle{h}, [&](Entity& e) { e.common.layer = layer; });
            }
            s.remove(Handle{1000});
            s.move_relative(Handle{5}, Handle{2999}, true);
            s.insert(line(10000 + t, layer));
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(contents(base), contents(filled(3000)));
    for (std::size_t t = 0; t < copies.size(); ++t) {
        const Store& s = copies[t];
        const std::string layer = "T" + std::to_string(t);
        EXPECT_EQ((*s.get(Handle{8}))->common.layer, layer);
        EXPECT_EQ((*s.get(Handle{10000 + t}))->common.layer, layer);
        EXPECT_EQ(s.len(), 3000u);
        expect_sound(s);
    }
}

// A xorshift generator: the same numbers from the same seed.
struct XorShift {
    std::uint64_t x;
    std::uint64_t operator()() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
};

// Whether the shard maps the keys below `keys` exactly as `expected` does.
::testing::AssertionResult maps_the_same(const IndexShard& shard,
                                         const std::map<std::uint64_t, GroupId>& expected,
                                         std::uint64_t keys) {
    if (shard.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "size " << shard.size() << ", expected " << expected.size();
    }
    for (std::uint64_t k = 0; k < keys; ++k) {
        auto it = expected.find(k);
        const auto got = shard.find(Handle{k});
        const bool held = it != expected.end();
        if (got.has_value() != held || (held && *got != it->second)) {
            return ::testing::AssertionFailure()
                   << "key " << k << ": " << (got ? std::to_string(*got) : "none") << ", expected "
                   << (held ? std::to_string(it->second) : "none");
        }
    }
    return ::testing::AssertionSuccess();
}

// The index shard against a reference map, through random inserts, changes
// and removals dense enough that probe runs collide, wrap around the table's
// end and are closed up again.
TEST(IndexShard, BehavesAsAMap) {
    IndexShard shard(ShardHasher::random());
    std::map<std::uint64_t, GroupId> expected;
    XorShift next{88172645463325252ull};
    for (int step = 0; step < 60000; ++step) {
        const std::uint64_t key = next() % 3000;
        if (next() % 3 == 0) {
            EXPECT_EQ(shard.erase(Handle{key}), expected.erase(key) == 1);
        } else {
            const auto group = static_cast<GroupId>(next() % 100);
            shard.insert_or_assign(Handle{key}, group);
            expected[key] = group;
        }
        if (step % 5000 == 0 || step == 59999) {
            ASSERT_TRUE(maps_the_same(shard, expected, 3000)) << "step " << step;
        }
    }
    // A copy keeps the keys of the hasher and changes apart from the original.
    IndexShard copy = shard;
    const std::uint64_t held = expected.begin()->first;
    EXPECT_TRUE(copy.erase(Handle{held}));
    EXPECT_TRUE(shard.contains(Handle{held}));
    EXPECT_FALSE(copy.contains(Handle{held}));
    EXPECT_EQ(copy.size() + 1, shard.size());
}

// A shard whose chunks are all shared with a copy: a write copies the one
// chunk it touches, or, when the shard must split its chunks, makes all of
// them anew; either way the copy keeps every entry it had.
TEST(IndexShard, AWriteToACopyCopiesOnlyTheChunkItTouches) {
    // 64 chunks, the most that many entries keeps: the next new key splits.
    const std::uint64_t kFull = 64 * IndexShard::kChunkLoad;
    struct Case {
        const char* name;
        std::uint64_t entries;  // keys 0 … entries - 1, mapped to group 1
        std::function<void(IndexShard&)> write;
        std::size_t chunks_after;
        int unshared;
    };
    const Case cases[] = {
        {"assign held", kFull, [](IndexShard& s) { s.insert_or_assign(Handle{7}, 2); }, 64, 1},
        {"erase held", kFull, [](IndexShard& s) { EXPECT_TRUE(s.erase(Handle{7})); }, 64, 1},
        {"erase absent", kFull, [](IndexShard& s) { EXPECT_FALSE(s.erase(Handle{kFull})); }, 64, 0},
        {"insert new", kFull - 1, [](IndexShard& s) { s.insert_or_assign(Handle{kFull}, 2); }, 64, 1},
        {"insert new, splitting", kFull,
         [](IndexShard& s) { s.insert_or_assign(Handle{kFull}, 2); }, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexShard original(ShardHasher::random());
        for (std::uint64_t k = 0; k < c.entries; ++k) original.insert_or_assign(Handle{k}, 1);
        ASSERT_EQ(original.chunk_count(), 64u);
        IndexShard copy = original;
        ASSERT_EQ(unshared_chunks(original, copy), 0);

        c.write(copy);
        EXPECT_EQ(copy.chunk_count(), c.chunks_after);
        EXPECT_EQ(unshared_chunks(original, copy), c.unshared);
        EXPECT_EQ(original.size(), c.entries);
        for (std::uint64_t k = 0; k <= kFull; ++k) {
            ASSERT_EQ(original.find(Handle{k}),
                      k < c.entries ? std::optional<GroupId>(1) : std::nullopt) << k;
        }
    }
}

// Copies taken while a shard is changed at random keep the entries they had,
// through the later growing, splitting, assigning and closing up of gaps in
// the chunks they shared.
TEST(IndexShard, CopiesKeepTheirEntriesWhileTheOriginalChanges) {
    IndexShard shard(ShardHasher::random());
    std::map<std::uint64_t, GroupId> expected;
    std::vector<std::pair<IndexShard, std::map<std::uint64_t, GroupId>>> snapshots;
    XorShift next{0x9E3779B97F4A7C15ull};
    constexpr std::uint64_t kKeys = 6000;
    for (int step = 0; step < 40000; ++step) {
        if (step % 2000 == 0) snapshots.emplace_back(shard, expected);
        const std::uint64_t key = next() % kKeys;
        // Mostly inserts early on, so that the chunks grow and split.
        if (next() % 4 == 0 && step > 10000) {
            EXPECT_EQ(shard.erase(Handle{key}), expected.erase(key) == 1);
        } else {
            const auto group = static_cast<GroupId>(next() % 100);
            shard.insert_or_assign(Handle{key}, group);
            expected[key] = group;
        }
    }
    snapshots.emplace_back(shard, expected);
    EXPECT_GT(shard.chunk_count(), 16u);
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        const auto& [copy, entries] = snapshots[i];
        EXPECT_TRUE(maps_the_same(copy, entries, kKeys)) << "snapshot " << i;
    }
}

// ---------------------------------------------------------------------------
// Draw order

TEST(DrawOrder, MovesThatCannotHappenChangeNothing) {
    struct Case { std::uint64_t a, b; bool after; };
    const Case cases[] = {
        {5, 5, true}, {5, 5, false},     // relative to itself
        {5, 9999, true},                 // absent target
        {9999, 5, false},                // absent entity
    };
    for (const auto& c : cases) {
        Store s = filled(2500);
        const Store before = s;
        EXPECT_FALSE(s.move_relative(Handle{c.a}, Handle{c.b}, c.after)) << c.a << " " << c.b;
        EXPECT_EQ(unshared(before, s), Unshared{});
        EXPECT_EQ(group_sizes(s), group_sizes(before));
        EXPECT_EQ(s.len(), 2500u);
    }
    Store s = filled(3);
    EXPECT_FALSE(s.bring_to_front(Handle{9}));
    EXPECT_FALSE(s.send_to_back(Handle{9}));
    EXPECT_EQ(order(s), range(1, 3));
}

TEST(DrawOrder, MoveAboveTheLastEntityOfAGroupStaysInThatGroup) {
    Store s = filled(2048);  // groups 1..1024 and 1025..2048
    EXPECT_TRUE(s.move_relative(Handle{2000}, Handle{1024}, true));
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{1025, 1023}));
    EXPECT_EQ(s.groups()[0]->entities.back()->handle, Handle{2000});
    EXPECT_EQ(s.groups()[1]->entities.front()->handle, Handle{1025});
    EXPECT_EQ(s.neighbours(Handle{2000}), (Store::Neighbours{Handle{1024}, Handle{1025}}));
    expect_sound(s);
}

TEST(DrawOrder, MoveUnderTheFirstEntityOfAGroupGoesToItsStart) {
    Store s = filled(2048);
    EXPECT_TRUE(s.move_relative(Handle{5}, Handle{1025}, false));
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{1023, 1025}));
    EXPECT_EQ(s.groups()[1]->entities.front()->handle, Handle{5});
    EXPECT_EQ(s.neighbours(Handle{5}), (Store::Neighbours{Handle{1024}, Handle{1025}}));
    expect_sound(s);
}

TEST(DrawOrder, MovesInsideOneGroup) {
    struct Case { std::uint64_t a, b; bool after; std::vector<std::uint64_t> order; };
    const Case cases[] = {
        {1, 3, true, {2, 3, 1, 4, 5}},
        {1, 3, false, {2, 1, 3, 4, 5}},
        {5, 1, false, {5, 1, 2, 3, 4}},
        {1, 5, true, {2, 3, 4, 5, 1}},
        {4, 2, true, {1, 2, 4, 3, 5}},
    };
    for (const auto& c : cases) {
        Store s = filled(5);
        EXPECT_TRUE(s.move_relative(Handle{c.a}, Handle{c.b}, c.after));
        EXPECT_EQ(order(s), c.order) << c.a << (c.after ? " above " : " under ") << c.b;
        expect_sound(s);
    }
}

TEST(DrawOrder, AGroupGrownPast2048IsSplitInHalves) {
    Store s = filled(3072);  // three groups of 1024
    // Each entity of the second group and the first of the third moves just
    // above its predecessor: the order stays, the first group grows.
    for (std::uint64_t h = 1025; h <= 2048; ++h) {
        ASSERT_TRUE(s.move_relative(Handle{h}, Handle{h - 1}, true));
    }
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{2048, 1024}));  // the emptied group went
    ASSERT_TRUE(s.move_relative(Handle{2049}, Handle{2048}, true));

    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{1024, 1025, 1023}));
    EXPECT_EQ(group_ids(s), (std::vector<GroupId>{0, 3, 2}));
    EXPECT_EQ(order(s), range(1, 3072));
    expect_sound(s);  // every moved handle is indexed to the new group
}

TEST(DrawOrder, SplitGroupKeepsOrderAndUsesUpAnId) {
    Store s = filled(5);
    s.split_group(0);
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(group_ids(s), (std::vector<GroupId>{0, 1}));
    EXPECT_EQ(s.groups()[1]->entities.capacity(), 3u);
    EXPECT_EQ(order(s), range(1, 5));
    expect_sound(s);

    s.split_group(7);  // no such group
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(s.next_group_id(), 3u);

    Store one = filled(1);
    one.split_group(0);  // would leave an empty group: stays whole
    EXPECT_EQ(group_sizes(one), std::vector<std::size_t>{1});
    EXPECT_EQ(one.next_group_id(), 2u);
    expect_sound(one);
}

TEST(DrawOrder, FrontAndBackOfTheEndsKeepTheOrder) {
    Store s = filled(1500);
    EXPECT_TRUE(s.bring_to_front(Handle{1500}));
    EXPECT_EQ(order(s), range(1, 1500));
    EXPECT_TRUE(s.send_to_back(Handle{1}));
    EXPECT_EQ(order(s), range(1, 1500));
    expect_sound(s);
}

TEST(DrawOrder, BringToFrontAndSendToBackMoveToTheEnds) {
    Store s = filled(5);
    EXPECT_TRUE(s.bring_to_front(Handle{2}));
    EXPECT_THAT(order(s), ElementsAre(1, 3, 4, 5, 2));
    EXPECT_TRUE(s.send_to_back(Handle{4}));
    EXPECT_THAT(order(s), ElementsAre(4, 1, 3, 5, 2));
    EXPECT_EQ(s.len(), 5u);
    expect_sound(s);
}

TEST(DrawOrder, SendToBackWhileTheFirstGroupIsFullStartsANewFirstGroup) {
    Store s = filled(2048);
    EXPECT_TRUE(s.send_to_back(Handle{1500}));
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{1, 1024, 1023}));
    EXPECT_EQ(group_ids(s), (std::vector<GroupId>{2, 0, 1}));
    EXPECT_EQ(order(s).front(), 1500u);
    expect_sound(s);
}

TEST(DrawOrder, BringToFrontWhileTheLastGroupIsFullStartsANewLastGroup) {
    Store s = filled(2048);
    EXPECT_TRUE(s.bring_to_front(Handle{3}));
    EXPECT_EQ(group_sizes(s), (std::vector<std::size_t>{1023, 1024, 1}));
    EXPECT_EQ(order(s).back(), 3u);
    expect_sound(s);
}

TEST(DrawOrder, PushFront) {
    Store s;
    s.push_front(line(1));
    s.push_front(line(2));
    EXPECT_THAT(order(s), ElementsAre(2, 1));
    s.push_front(line(1, "B"));  // held: replaced where it stands
    EXPECT_THAT(order(s), ElementsAre(2, 1));
    EXPECT_EQ((*s.get(Handle{1}))->common.layer, "B");
    EXPECT_EQ(s.len(), 2u);
    expect_sound(s);
}

TEST(DrawOrder, Neighbours) {
    using N = Store::Neighbours;
    const Store s = filled(1025);  // groups 1..1024 and 1025
    struct Case { std::uint64_t h; std::optional<N> expected; };
    const Case cases[] = {
        {1, N{std::nullopt, Handle{2}}},
        {500, N{Handle{499}, Handle{501}}},
        {1024, N{Handle{1023}, Handle{1025}}},  // across the group border
        {1025, N{Handle{1024}, std::nullopt}},
        {9999, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(s.neighbours(Handle{c.h}), c.expected) << c.h;

    EXPECT_EQ(filled(1).neighbours(Handle{1}), (N{std::nullopt, std::nullopt}));
}

TEST(DrawOrder, ASnapshotKeepsItsOrderWhileTheLiveStoreMoves) {
    Store live = filled(3000);
    const Store snapshot = live;
    EXPECT_TRUE(live.move_relative(Handle{10}, Handle{2500}, true));
    EXPECT_TRUE(live.bring_to_front(Handle{20}));
    EXPECT_TRUE(live.send_to_back(Handle{2999}));
    EXPECT_EQ(order(snapshot), range(1, 3000));
    // A relative move keeps the shared record; front and back make new ones.
    EXPECT_EQ(live.get(Handle{10})->get(), snapshot.get(Handle{10})->get());
    EXPECT_NE(live.get(Handle{20})->get(), snapshot.get(Handle{20})->get());
    expect_sound(live);
    expect_sound(snapshot);
}

TEST(DrawOrder, InsertAtPlacesTheRecord) {
    struct Case { std::size_t pos; std::vector<std::uint64_t> order; };
    const Case cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},
        {7, {1, 2, 3, 9}},  // past the end appends
    };
    for (const auto& c : cases) {
        EntityGroup g;
        for (std::uint64_t h = 1; h <= 3; ++h) g.entities.push_back(make_shared_record<Entity>(line(h)));
        Store::insert_at(g, c.pos, make_shared_record<Entity>(line(9)));
        std::vector<std::uint64_t> got;
        for (const auto& r : g.entities) got.push_back(r->handle.value);
        EXPECT_EQ(got, c.order) << c.pos;
    }
}

// ---------------------------------------------------------------------------
// Copy on write of shared records

TEST(CopyOnWrite, ASoleHolderWritesInPlace) {
    Shared<EntityGroup> group = make_shared_record<EntityGroup>();
    const EntityGroup* before = group.get();
    make_mut(group).entities.push_back(make_shared_record<Entity>(line(1)));
    EXPECT_EQ(group.get(), before);
    EXPECT_EQ(group->entities.size(), 1u);
}

TEST(CopyOnWrite, ASharedGroupIsCopiedAsAListOfTheSameRecords) {
    auto g = std::make_shared<EntityGroup>();
    g->id = 7;
    g->entities.reserve(64);
    for (std::uint64_t h = 1; h <= 3; ++h) g->entities.push_back(make_shared_record<Entity>(line(h)));
    Shared<EntityGroup> mine = g;
    const Shared<EntityGroup> other = mine;

    EntityGroup& copy = make_mut(mine);
    EXPECT_NE(mine.get(), other.get());
    EXPECT_EQ(copy.id, 7u);
    EXPECT_EQ(copy.entities.capacity(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.entities[i].get(), other->entities[i].get());
        EXPECT_EQ(copy.entities[i].use_count(), 2);
    }

    // Changing one entity through the copy copies that entity only.
    Entity& e = make_mut(copy.entities[1]);
    e.common.layer = "B";
    EXPECT_EQ(other->entities[1]->common.layer, "0");
    EXPECT_EQ(copy.entities[0].get(), other->entities[0].get());
    EXPECT_EQ(copy.entities[2].get(), other->entities[2].get());
    EXPECT_EQ(copy.entities[1]->handle, Handle{2});
}

TEST(CopyOnWrite, ASharedImageMapIsCopiedWithTheSameImageData) {
    using Bytes = std::vector<std::uint8_t>;
    using ImageMap = std::map<std::string, Shared<Bytes>>;
    Shared<ImageMap> mine = make_shared_record<ImageMap>();
    make_mut(mine)["a.png"] = make_shared_record<Bytes>(Bytes{1, 2, 3});
    const Shared<ImageMap> other = mine;

    make_mut(mine)["b.png"] = make_shared_record<Bytes>(Bytes{4});
    EXPECT_EQ(other->size(), 1u);
    EXPECT_EQ(mine->size(), 2u);
    EXPECT_EQ(mine->at("a.png").get(), other->at("a.png").get());
}

// ---------------------------------------------------------------------------
// Building a store at once

std::vector<Entity> lines(std::uint64_t n, std::uint64_t first = 1) {
    std::vector<Entity> out;
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(line(first + i, "L" + std::to_string(i % 7)));
    return out;
}

std::vector<std::size_t> shard_chunk_counts(const Store& s) {
    std::vector<std::size_t> out;
    for (const auto& shard : s.shards()) out.push_back(shard->chunk_count());
    return out;
}

// Built at once, a store has the layout inserting one by one gives it:
// group fill, chunks, ids, index depth, and what later appends do.
TEST(FromEntities, LaysOutAsInsertingOneByOne) {
    const std::uint64_t sizes[] = {0, 1, Store::kGroupFill, Store::kGroupFill + 1,
                                   Store::kGroupFill * Store::kChunkFill + 1, 70'000};
    for (const std::uint64_t n : sizes) {
        SCOPED_TRACE(n);
        const std::vector<Entity> input = lines(n, 5);
        Store one_by_one;
        for (const Entity& e : input) one_by_one.insert(e);
        Store bulk = Store::from_entities(input);

        expect_sound(bulk);
        EXPECT_EQ(bulk.len(), n);
        EXPECT_EQ(contents(bulk), contents(one_by_one));
        EXPECT_EQ(group_sizes(bulk), group_sizes(one_by_one));
        EXPECT_EQ(group_ids(bulk), group_ids(one_by_one));
        EXPECT_EQ(bulk.next_group_id(), one_by_one.next_group_id());
        EXPECT_EQ(bulk.chunk_count(), one_by_one.chunk_count());
        EXPECT_EQ(shard_chunk_counts(bulk), shard_chunk_counts(one_by_one));

        bulk.insert(line(1));
        one_by_one.insert(line(1));
        bulk.push_front(line(2));
        one_by_one.push_front(line(2));
        expect_sound(bulk);
        EXPECT_EQ(contents(bulk), contents(one_by_one));
        EXPECT_EQ(group_sizes(bulk), group_sizes(one_by_one));
    }
}

// A handle given twice: the later entity takes the earlier one's place.
TEST(FromEntities, ALaterEntityWithTheSameHandleReplacesTheEarlier) {
    std::vector<Entity> input = lines(3000);
    input[2500] = line(7, "Again");
    const Store bulk = Store::from_entities(input);
    Store one_by_one;
    for (const Entity& e : input) one_by_one.insert(e);
    expect_sound(bulk);
    EXPECT_EQ(bulk.len(), 2999u);
    EXPECT_EQ(contents(bulk), contents(one_by_one));
    EXPECT_EQ((*bulk.get(Handle{7}))->common.layer, "Again");
    EXPECT_EQ(order(bulk)[6], 7u);
}

// A copy of a store built at once shares its records and a write copies
// only what it touches, as for any store.
TEST(FromEntities, CopiesShareUntilWritten) {
    const Store bulk = Store::from_entities(lines(5000));
    Store copy = bulk;
    ASSERT_TRUE(copy.update(Handle{4000}, [](Entity& e) { e.common.layer = "B"; }));
    EXPECT_EQ((*bulk.get(Handle{4000}))->common.layer, "L2");
    EXPECT_EQ((*copy.get(Handle{4000}))->common.layer, "B");
    EXPECT_EQ(bulk.get(Handle{10})->get(), copy.get(Handle{10})->get());
}

}  // namespace
}  // namespace plandrix::doc
