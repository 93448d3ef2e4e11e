#include "doc/store.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <random>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

namespace plandrix::doc {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-1-3 of one 64-bit word (eight message bytes, little-endian).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::uint64_t m) {
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ull;
    std::uint64_t v1 = k1 ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ull;
    std::uint64_t v3 = k1 ^ 0x7465646279746573ull;
    auto round = [&] {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    };
    v3 ^= m;
    round();
    v0 ^= m;
    const std::uint64_t last = std::uint64_t{8} << 56;  // message length, no tail bytes
    v3 ^= last;
    round();
    v0 ^= last;
    v2 ^= 0xff;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

ShardHasher ShardHasher::random() {
    // One generator per thread, seeded once from the system's entropy, so that
    // making the 64 shards of a store does not ask the system 128 times.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    ShardHasher h;
    h.k0 = generator();
    h.k1 = generator();
    return h;
}

std::size_t ShardHasher::operator()(Handle h) const noexcept {
    return static_cast<std::size_t>(siphash13(k0, k1, h.value));
}

namespace {

using Slot = IndexShard::Slot;
using Chunk = IndexShard::Chunk;

// The smallest chunk table; a shard's first chunk starts at this size.
constexpr std::size_t kMinChunkSlots = 16;

// An entry and its hash, while entries move to a new table.
struct HashedSlot {
    Slot slot;
    std::uint64_t hash;
};

// The table size for `entries` entries: a power of two, at most three
// quarters full, so that probes stay short.
std::size_t slots_for(std::size_t entries) {
    std::size_t n = kMinChunkSlots;
    while (entries * 4 > n * 3) n *= 2;
    return n;
}

bool has_room_for_one_more(const Chunk& c) { return (c.size + 1) * 4 <= c.slots.size() * 3; }

// Puts an entry whose key the table does not hold into a table with room.
void place(std::vector<Slot>& slots, std::uint64_t hash, const Slot& entry) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots[i].full) i = (i + 1) & mask;
    slots[i] = entry;
}

// A new chunk holding `entries`, with a table sized for `room` of them.
Shared<Chunk> chunk_of_entries(const std::vector<HashedSlot>& entries, std::size_t room) {
    Chunk c;
    c.slots.resize(slots_for(room));
    for (const HashedSlot& e : entries) place(c.slots, e.hash, e.slot);
    c.size = entries.size();
    return make_shared_record<Chunk>(std::move(c));
}

// The position of the key in a table, or none.
std::optional<std::size_t> slot_in(const Slot* slots, std::size_t mask, Handle h,
                                   std::uint64_t hash) {
    // The table is never full, so the probe meets an empty slot in the end.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        if (!slots[i].full) return std::nullopt;
        if (slots[i].key == h) return i;
    }
}

}  // namespace

IndexShard::ChunkRef IndexShard::ref_to(Shared<Chunk> chunk) {
    const Slot* slots = chunk->slots.data();
    const std::size_t mask = chunk->slots.size() - 1;
    return ChunkRef{std::move(chunk), slots, mask};
}

IndexShard::Chunk& IndexShard::writable_chunk(ChunkRef& ref) {
    Chunk& c = make_mut(ref.chunk);
    ref.slots = c.slots.data();
    return c;
}

std::optional<GroupId> IndexShard::find(Handle h) const {
    if (size_ == 0) return std::nullopt;
    const std::uint64_t hash = hasher_(h);
    const ChunkRef& ref = chunks_[chunk_of(hash)];
    auto i = slot_in(ref.slots, ref.mask, h, hash);
    if (!i) return std::nullopt;
    return ref.slots[*i].group;
}

void IndexShard::split_chunks() {
    const unsigned depth = depth_ + 1;
    std::vector<ChunkRef> split;
    split.reserve(chunks_.size() * 2);
    std::vector<HashedSlot> halves[2];
    // Chunk i becomes chunks 2i and 2i + 1, which is what the one more top
    // bit of the hash names.
    for (const ChunkRef& ref : chunks_) {
        halves[0].clear();
        halves[1].clear();
        for (const Slot& s : ref.chunk->slots) {
            if (!s.full) continue;
            const std::uint64_t hash = hasher_(s.key);
            halves[(hash >> (64 - depth)) & 1].push_back({s, hash});
        }
        for (const auto& half : halves) split.push_back(ref_to(chunk_of_entries(half, half.size())));
    }
    chunks_ = std::move(split);
    depth_ = depth;
}

void IndexShard::insert_or_assign(Handle h, GroupId group) {
    const std::uint64_t hash = hasher_(h);
    if (chunks_.empty()) {
        chunks_.push_back(ref_to(chunk_of_entries({}, 0)));
        depth_ = 0;
    } else {
        ChunkRef& ref = chunks_[chunk_of(hash)];
        if (auto i = slot_in(ref.slots, ref.mask, h, hash)) {
            writable_chunk(ref).slots[*i].group = group;
            return;
        }
        if (size_ + 1 > chunks_.size() * kChunkLoad) split_chunks();
    }
    ChunkRef& ref = chunks_[chunk_of(hash)];
    if (!has_room_for_one_more(*ref.chunk)) {
        // The grown table is new either way: build it from the old entries
        // rather than copying a shared chunk first.
        const Chunk& old = *ref.chunk;
        Chunk grown;
        grown.slots.resize(slots_for(old.size + 1));
        for (const Slot& s : old.slots) {
            if (s.full) place(grown.slots, hasher_(s.key), s);
        }
        grown.size = old.size;
        ref = ref_to(make_shared_record<Chunk>(std::move(grown)));
    }
    Chunk& c = writable_chunk(ref);
    place(c.slots, hash, Slot{h, group, true});
    ++c.size;
    ++size_;
}

bool IndexShard::erase(Handle h) {
    if (size_ == 0) return false;
    const std::uint64_t hash = hasher_(h);
    ChunkRef& ref = chunks_[chunk_of(hash)];
    auto found = slot_in(ref.slots, ref.mask, h, hash);
    if (!found) return false;
    Chunk& c = writable_chunk(ref);
    const std::size_t mask = ref.mask;
    // Close the gap: each later entry of the run moves into the hole when its
    // home position does not lie cyclically after the hole, so that every
    // entry stays reachable from its home without tombstones.
    std::size_t hole = *found;
    for (std::size_t j = (hole + 1) & mask; c.slots[j].full; j = (j + 1) & mask) {
        const std::size_t k = hasher_(c.slots[j].key) & mask;
        const bool reachable_without_hole =
            hole < j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (reachable_without_hole) continue;
        c.slots[hole] = c.slots[j];
        hole = j;
    }
    c.slots[hole].full = false;
    --c.size;
    --size_;
    return true;
}

std::optional<IndexShard> IndexShard::build(ShardHasher hasher, std::span<const Handle> handles,
                                            std::span<const GroupId> groups) {
    IndexShard shard(hasher);
    const std::size_t n = handles.size();
    if (n == 0) return shard;
    // The depth growing by single entries ends at: the least that keeps the
    // average at or below kChunkLoad entries per chunk.
    unsigned depth = 0;
    while (n > (std::size_t{1} << depth) * kChunkLoad) ++depth;
    const std::size_t chunk_count = std::size_t{1} << depth;
    auto chunk_of_hash = [depth](std::uint64_t hash) {
        return depth == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (64 - depth));
    };

    std::vector<std::uint64_t> hashes(n);
    std::vector<std::size_t> counts(chunk_count, 0);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = hasher(handles[i]);
        ++counts[chunk_of_hash(hashes[i])];
    }
    std::vector<Chunk> chunks(chunk_count);
    for (std::size_t c = 0; c < chunk_count; ++c) chunks[c].slots.resize(slots_for(counts[c]));
    for (std::size_t i = 0; i < n; ++i) {
        Chunk& c = chunks[chunk_of_hash(hashes[i])];
        const std::size_t mask = c.slots.size() - 1;
        std::size_t at = static_cast<std::size_t>(hashes[i]) & mask;
        for (; c.slots[at].full; at = (at + 1) & mask) {
            if (c.slots[at].key == handles[i]) return std::nullopt;
        }
        c.slots[at] = Slot{handles[i], groups[i], true};
        ++c.size;
    }
    shard.chunks_.reserve(chunk_count);
    for (Chunk& c : chunks) shard.chunks_.push_back(ref_to(make_shared_record<Chunk>(std::move(c))));
    shard.depth_ = depth;
    shard.size_ = n;
    return shard;
}

Store::Store() {
    for (auto& shard : shards_) shard = make_shared_record<IndexShard>(ShardHasher::random());
}

std::optional<Store::GroupAt> Store::find_group(GroupId id) const {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        const std::vector<GroupId>& ids = chunks_[c].chunk->ids;
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end()) return GroupAt{c, static_cast<std::size_t>(it - ids.begin())};
    }
    return std::nullopt;
}

std::optional<Store::GroupAt> Store::group_at(std::size_t pos) const {
    if (pos >= group_count_) return std::nullopt;
    // The last chunk whose first group is at or before `pos`.
    const auto it = std::upper_bound(chunks_.begin(), chunks_.end(), pos,
                                     [](std::size_t p, const ChunkRef& c) { return p < c.first; });
    const auto c = static_cast<std::size_t>(it - chunks_.begin()) - 1;
    return GroupAt{c, pos - chunks_[c].first};
}

// An index entry whose group or record cannot be found counts as absent.
std::optional<Store::Location> Store::locate(Handle h) const {
    const IndexShard& shard = *shards_[shard_of(h)];
    if (shard.empty()) return std::nullopt;
    auto id = shard.find(h);
    if (!id) return std::nullopt;
    auto at = find_group(*id);
    if (!at) return std::nullopt;
    const auto& records = group(*at)->entities;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i]->handle == h) return Location{*at, i};
    }
    return std::nullopt;
}

const Shared<Entity>* Store::get(Handle h) const {
    auto at = locate(h);
    if (!at) return nullptr;
    return &group(at->group)->entities[at->record];
}

bool Store::contains(Handle h) const { return shards_[shard_of(h)]->contains(h); }

EntityGroup& Store::writable_group(GroupAt at) {
    GroupChunk& chunk = make_mut(chunks_[at.chunk].chunk);
    return make_mut(chunk.groups[at.index]);
}

void Store::renumber_from(std::size_t chunk) {
    std::size_t first = chunk == 0 ? 0 : chunks_[chunk - 1].first + chunks_[chunk - 1].chunk->groups.size();
    for (std::size_t c = chunk; c < chunks_.size(); ++c) {
        chunks_[c].first = first;
        first += chunks_[c].chunk->groups.size();
    }
}

Store::GroupAt Store::insert_chunk(std::size_t chunk, Shared<EntityGroup> group) {
    GroupChunk fresh;
    fresh.groups.reserve(kChunkFill);
    fresh.ids.reserve(kChunkFill);
    fresh.ids.push_back(group->id);
    fresh.groups.push_back(std::move(group));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk),
                   ChunkRef{make_shared_record<GroupChunk>(std::move(fresh)), 0});
    ++group_count_;
    renumber_from(chunk);
    return GroupAt{chunk, 0};
}

Store::GroupAt Store::insert_group(GroupAt at, Shared<EntityGroup> group) {
    GroupChunk& chunk = make_mut(chunks_[at.chunk].chunk);
    const auto pos = static_cast<std::ptrdiff_t>(at.index);
    chunk.ids.insert(chunk.ids.begin() + pos, group->id);
    chunk.groups.insert(chunk.groups.begin() + pos, std::move(group));
    ++group_count_;
    const std::size_t n = chunk.groups.size();
    if (n > kChunkMax) {
        // The second half moves to a new chunk right after this one.
        const std::size_t keep = n / 2;
        GroupChunk tail;
        tail.groups.assign(std::make_move_iterator(chunk.groups.begin() + static_cast<std::ptrdiff_t>(keep)),
                           std::make_move_iterator(chunk.groups.end()));
        tail.ids.assign(chunk.ids.begin() + static_cast<std::ptrdiff_t>(keep), chunk.ids.end());
        chunk.groups.resize(keep);
        chunk.ids.resize(keep);
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk) + 1,
                       ChunkRef{make_shared_record<GroupChunk>(std::move(tail)), 0});
        if (at.index >= keep) at = GroupAt{at.chunk + 1, at.index - keep};
    }
    renumber_from(at.chunk);
    return at;
}

void Store::erase_group(GroupAt at) {
    --group_count_;
    if (chunks_[at.chunk].chunk->groups.size() == 1) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk));
    } else {
        GroupChunk& chunk = make_mut(chunks_[at.chunk].chunk);
        const auto pos = static_cast<std::ptrdiff_t>(at.index);
        chunk.groups.erase(chunk.groups.begin() + pos);
        chunk.ids.erase(chunk.ids.begin() + pos);
    }
    renumber_from(at.chunk);
}

Entity* Store::entity_for_update(Handle h) {
    Shared<Entity>* slot = slot_for_write(h);
    if (slot == nullptr) return nullptr;
    return &make_mut(*slot);
}

Shared<Entity>* Store::slot_for_write(Handle h) {
    auto at = locate(h);
    if (!at) return nullptr;
    return &writable_group(at->group).entities[at->record];
}

Shared<EntityGroup> Store::new_group() {
    auto group = std::make_shared<EntityGroup>();
    group->id = next_group_id_++;
    group->entities.reserve(kNewGroupCapacity);
    return group;
}

void Store::set_index(Handle h, std::optional<GroupId> group) {
    IndexShard& shard = make_mut(shards_[shard_of(h)]);
    if (group) {
        shard.insert_or_assign(h, *group);
    } else {
        shard.erase(h);
    }
}

void Store::insert_at(EntityGroup& group, std::size_t pos, Shared<Entity> record) {
    pos = std::min(pos, group.entities.size());
    group.entities.insert(group.entities.begin() + static_cast<std::ptrdiff_t>(pos),
                          std::move(record));
}

void Store::append_record(Shared<Entity> record) {
    GroupAt at{0, 0};
    if (chunks_.empty()) {
        at = insert_chunk(0, new_group());
    } else {
        const std::size_t last = chunks_.size() - 1;
        const GroupChunk& chunk = *chunks_[last].chunk;
        at = GroupAt{last, chunk.groups.size() - 1};
        if (chunk.groups.back()->entities.size() >= kGroupFill) {
            at = chunk.groups.size() >= kChunkFill ? insert_chunk(last + 1, new_group())
                                                   : insert_group(GroupAt{last, at.index + 1}, new_group());
        }
    }
    EntityGroup& group = writable_group(at);
    const Handle h = record->handle;
    group.entities.push_back(std::move(record));
    set_index(h, group.id);
    ++len_;
}

void Store::prepend_record(Shared<Entity> record) {
    GroupAt at{0, 0};
    if (chunks_.empty()) {
        insert_chunk(0, new_group());
    } else if (chunks_.front().chunk->groups.front()->entities.size() >= kGroupFill) {
        if (chunks_.front().chunk->groups.size() >= kChunkFill) {
            insert_chunk(0, new_group());
        } else {
            insert_group(at, new_group());
        }
    }
    EntityGroup& group = writable_group(at);
    const Handle h = record->handle;
    insert_at(group, 0, std::move(record));
    set_index(h, group.id);
    ++len_;
}

void Store::insert(Entity entity) {
    if (contains(entity.handle)) {
        replace(std::move(entity));
        return;
    }
    append_record(make_shared_record<Entity>(std::move(entity)));
}

void Store::insert_record(Shared<Entity> record) {
    if (!record) return;
    if (contains(record->handle)) {
        if (Shared<Entity>* slot = slot_for_write(record->handle)) *slot = std::move(record);
        return;
    }
    append_record(std::move(record));
}

bool Store::replace(Entity entity) {
    Shared<Entity>* slot = slot_for_write(entity.handle);
    if (slot == nullptr) return false;
    *slot = make_shared_record<Entity>(std::move(entity));
    return true;
}

std::optional<Shared<Entity>> Store::remove(Handle h) {
    auto at = locate(h);
    if (!at) return std::nullopt;
    EntityGroup& group = writable_group(at->group);
    auto slot = group.entities.begin() + static_cast<std::ptrdiff_t>(at->record);
    Shared<Entity> record = std::move(*slot);
    group.entities.erase(slot);
    if (group.entities.empty()) erase_group(at->group);
    set_index(h, std::nullopt);
    if (len_ > 0) --len_;
    return record;
}

Store Store::from_entities(std::vector<Entity> entities) {
    Store store;
    const std::size_t n = entities.size();
    if (n == 0) return store;

    std::vector<Shared<Entity>> records(n);
    std::vector<Handle> handles(n);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 4096), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t i = r.begin(); i != r.end(); ++i) {
            handles[i] = entities[i].handle;
            records[i] = make_shared_record<Entity>(std::move(entities[i]));
        }
    });
    // Giving the emptied input back to the system takes a while for a large
    // drawing; it runs beside the index and group building below.
    tbb::task_group release;
    release.run([&entities] { std::vector<Entity>().swap(entities); });

    // The positions of each shard's handles, in input order: counted per
    // block of positions, then placed, so that each shard's list is built
    // without a lock. Blocks are fixed in size, not per thread.
    constexpr std::size_t kBlock = 16384;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<std::array<std::size_t, kShardCount>> counts(blocks);
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
        counts[b].fill(0);
        for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) ++counts[b][shard_of(handles[i])];
    });
    std::array<std::size_t, kShardCount + 1> shard_start{};
    {
        std::size_t at = 0;
        for (std::size_t s = 0; s < kShardCount; ++s) {
            shard_start[s] = at;
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t c = counts[b][s];
                counts[b][s] = at;  // where this block's entries of shard s go
                at += c;
            }
        }
        shard_start[kShardCount] = at;
    }
    // Appending fills each group to kGroupFill records in order, so the
    // record at position i lands in group i / kGroupFill.
    std::vector<Handle> shard_handles(n);
    std::vector<GroupId> shard_groups(n);
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
        std::array<std::size_t, kShardCount>& next = counts[b];
        for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
            const std::size_t at = next[shard_of(handles[i])]++;
            shard_handles[at] = handles[i];
            shard_groups[at] = static_cast<GroupId>(i / kGroupFill);
        }
    });

    std::array<std::optional<IndexShard>, kShardCount> shards;
    std::array<ShardHasher, kShardCount> hashers;
    for (ShardHasher& h : hashers) h = ShardHasher::random();
    tbb::parallel_for(std::size_t{0}, kShardCount, [&](std::size_t s) {
        const std::size_t first = shard_start[s];
        const std::size_t count = shard_start[s + 1] - first;
        shards[s] = IndexShard::build(hashers[s], std::span(shard_handles).subspan(first, count),
                                      std::span(shard_groups).subspan(first, count));
    });
    if (std::any_of(shards.begin(), shards.end(), [](const auto& s) { return !s.has_value(); })) {
        // A handle comes twice: the later entity replaces the earlier where
        // it stands, which the one-by-one path already does.
        for (Shared<Entity>& record : records) store.insert_record(std::move(record));
        release.wait();
        return store;
    }
    for (std::size_t s = 0; s < kShardCount; ++s) store.shards_[s] = make_shared_record<IndexShard>(std::move(*shards[s]));

    const std::size_t group_count = (n + kGroupFill - 1) / kGroupFill;
    const std::size_t chunk_count = (group_count + kChunkFill - 1) / kChunkFill;
    store.chunks_.resize(chunk_count);
    tbb::parallel_for(std::size_t{0}, chunk_count, [&](std::size_t c) {
        GroupChunk chunk;
        chunk.groups.reserve(kChunkFill);
        chunk.ids.reserve(kChunkFill);
        for (std::size_t g = c * kChunkFill, end = std::min(group_count, g + kChunkFill); g < end; ++g) {
            EntityGroup group;
            group.id = static_cast<GroupId>(g);
            const auto first = records.begin() + static_cast<std::ptrdiff_t>(g * kGroupFill);
            const auto last = records.begin() + static_cast<std::ptrdiff_t>(std::min(n, (g + 1) * kGroupFill));
            group.entities.reserve(static_cast<std::size_t>(last - first));
            group.entities.assign(std::make_move_iterator(first), std::make_move_iterator(last));
            chunk.ids.push_back(group.id);
            chunk.groups.push_back(make_shared_record<EntityGroup>(std::move(group)));
        }
        store.chunks_[c] = ChunkRef{make_shared_record<GroupChunk>(std::move(chunk)), c * kChunkFill};
    });
    release.wait();
    store.group_count_ = group_count;
    store.len_ = n;
    store.next_group_id_ = static_cast<GroupId>(group_count);
    return store;
}

Entity Store::take_entity(Shared<Entity> record) {
    if (is_sole_holder(record)) return std::move(make_mut(record));
    return *record;
}

bool Store::bring_to_front(Handle h) {
    auto record = remove(h);
    if (!record) return false;
    insert(take_entity(std::move(*record)));
    return true;
}

bool Store::send_to_back(Handle h) {
    auto record = remove(h);
    if (!record) return false;
    push_front(take_entity(std::move(*record)));
    return true;
}

void Store::push_front(Entity entity) {
    if (contains(entity.handle)) {
        replace(std::move(entity));
        return;
    }
    prepend_record(make_shared_record<Entity>(std::move(entity)));
}

bool Store::move_relative(Handle a, Handle b, bool after) {
    if (a == b) return false;
    // The target is looked up whole before anything changes, so that an
    // index entry without its entity cannot make the moved entity vanish.
    if (!locate(b)) return false;
    auto record = remove(a);
    if (!record) return false;
    auto target = locate(b);  // b's place may have shifted by the removal
    if (!target) {
        append_record(std::move(*record));  // unreachable while the index is sound
        return false;
    }
    EntityGroup& group = writable_group(target->group);
    const std::size_t pos =
        after ? std::min(target->record + 1, group.entities.size()) : target->record;
    insert_at(group, pos, std::move(*record));
    set_index(a, group.id);
    ++len_;
    if (group.entities.size() > kGroupMax) split_group_at(target->group, new_group());
    return true;
}

void Store::split_group(std::size_t pos) {
    Shared<EntityGroup> fresh = new_group();
    if (auto at = group_at(pos)) split_group_at(*at, std::move(fresh));
}

void Store::split_group_at(GroupAt at, Shared<EntityGroup> fresh) {
    EntityGroup& group = writable_group(at);
    const std::size_t n = group.entities.size();
    const std::size_t keep = n / 2;
    // A single record cannot be split without leaving an empty group behind.
    if (keep == 0) return;

    EntityGroup& moved = make_mut(fresh);
    std::vector<Shared<Entity>> tail;
    tail.reserve(n - keep);
    auto first = group.entities.begin() + static_cast<std::ptrdiff_t>(keep);
    std::move(first, group.entities.end(), std::back_inserter(tail));
    group.entities.erase(first, group.entities.end());
    moved.entities = std::move(tail);

    for (const auto& record : moved.entities) set_index(record->handle, moved.id);
    insert_group(GroupAt{at.chunk, at.index + 1}, std::move(fresh));
}

std::optional<Store::Neighbours> Store::neighbours(Handle h) const {
    auto at = locate(h);
    if (!at) return std::nullopt;
    const auto& records = group(at->group)->entities;
    const GroupChunk& chunk = *chunks_[at->group.chunk].chunk;
    const std::size_t index = at->group.index;
    Neighbours result;
    if (at->record > 0) {
        result.before = records[at->record - 1]->handle;
    } else if (index > 0) {
        result.before = chunk.groups[index - 1]->entities.back()->handle;
    } else if (at->group.chunk > 0) {
        result.before = chunks_[at->group.chunk - 1].chunk->groups.back()->entities.back()->handle;
    }
    if (at->record + 1 < records.size()) {
        result.after = records[at->record + 1]->handle;
    } else if (index + 1 < chunk.groups.size()) {
        result.after = chunk.groups[index + 1]->entities.front()->handle;
    } else if (at->group.chunk + 1 < chunks_.size()) {
        result.after = chunks_[at->group.chunk + 1].chunk->groups.front()->entities.front()->handle;
    }
    return result;
}

}  // namespace plandrix::doc
