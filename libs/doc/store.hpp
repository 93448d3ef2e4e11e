#pragma once

// The entities of one space (model space, the paper space of a layout or a
// block definition) in drawing order, found by handle.
//
// The store is made for cheap snapshots: every undo step keeps a copy of the
// document, so copying a store must cost almost nothing and the first change
// after a copy must copy only a small part of it. The entities therefore live
// in shared groups of shared records, the groups in shared chunks of the
// drawing order, and the handle index is split into 64 shared shards, each
// made of shared chunks; a chunk, group, shard or record is copied only when
// it is written while another store still holds it. Copying a store copies
// one pointer per group chunk (a group chunk holds up to `kChunkMax` groups)
// plus the 64 shard pointers; the first change after a copy copies the list
// of group chunk pointers, the one group chunk and group it writes, and one
// shard's index chunk pointers and the one index chunk it writes: a few
// kilobytes whatever the size of the store.
//
// Layout rules the operations keep:
//   - the drawing order is the order of the group chunks, then of each
//     chunk's groups, then of each group's records; no chunk or group is
//     empty;
//   - a group chunk takes appended groups up to `kChunkFill` of them, and one
//     that would pass `kChunkMax` is split in halves at once;
//   - appending fills a group up to `kGroupFill` records, draw-order moves may
//     grow one up to `kGroupMax`, and a group that would pass that is split in
//     halves at once;
//   - the index maps every held handle, in the shard `shard_of` names, to the
//     `GroupId` of its group (never a position), so that moves inside a group
//     and adding or dropping whole groups need no re-indexing;
//   - group ids are never given out twice, even for a group dropped at once.
//
// A store has one owner (the thread of its document) and no lock; the holder
// counts are atomic, so copies held elsewhere stay valid while the owner
// changes its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/cow.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::doc {

using GroupId = std::uint32_t;

// A run of the drawing order: shared entity records and the group's id.
struct EntityGroup {
    std::vector<Shared<Entity>> entities;
    GroupId id = 0;
};

// A run of the groups of the drawing order, with their ids side by side so
// that finding a group by id reads the ids alone.
struct GroupChunk {
    std::vector<Shared<EntityGroup>> groups;
    std::vector<GroupId> ids;  // ids[i] == groups[i]->id
};

// The hasher of one index shard: SipHash-1-3 of the handle under two keys
// drawn at random when the shard is made, so that handles read from a file
// cannot be chosen to pile up in one bucket. Copies keep the keys.
struct ShardHasher {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;

    static ShardHasher random();
    std::size_t operator()(Handle h) const noexcept;
};

// One shard of the handle index: a hash map from handle to the id of the
// group holding it, cut into shared chunks so that a copy of the shard shares
// its entries and a write copies only the chunk it touches.
//
// The top bits of a handle's hash choose its chunk; each chunk is a small
// table of its own (open addressing, linear probing on the low bits of the
// hash, removal by shifting back). A chunk grows on its own like any such
// table; when the shard holds more than `kChunkLoad` entries per chunk on
// average, every chunk is split in two on the next bit of the hash, which
// keeps chunks small however large the shard becomes.
class IndexShard {
public:
    // Entries per chunk, on average, above which the chunks are split.
    static constexpr std::size_t kChunkLoad = 128;

    struct Slot {
        Handle key;
        GroupId group = 0;
        bool full = false;
    };

    struct Chunk {
        std::vector<Slot> slots;  // a power of two of them, at most 3/4 full
        std::size_t size = 0;
    };

    IndexShard() = default;
    explicit IndexShard(ShardHasher hasher) : hasher_(hasher) {}

    // A shard holding the entries `handles[i]` → `groups[i]`, with as many
    // chunks as growing one entry at a time would have given it. None when
    // a handle comes twice.
    static std::optional<IndexShard> build(ShardHasher hasher, std::span<const Handle> handles,
                                           std::span<const GroupId> groups);

    std::optional<GroupId> find(Handle h) const;
    bool contains(Handle h) const { return find(h).has_value(); }
    // Sets the handle's entry, replacing an earlier one.
    void insert_or_assign(Handle h, GroupId group);
    // Removes the handle's entry; false when there was none.
    bool erase(Handle h);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The chunks, read only: for inspection, tests and measurements. None
    // until the first entry, then a power of two of them.
    std::size_t chunk_count() const { return chunks_.size(); }
    const Shared<Chunk>& chunk(std::size_t i) const { return chunks_[i].chunk; }

private:
    // A chunk and where its table lies, so that a lookup goes from the shard
    // straight to the table without first reading the chunk itself. Copies
    // of the shard hold the same chunks, so the table stays where it is
    // until this shard writes the chunk and refreshes the entry.
    struct ChunkRef {
        Shared<Chunk> chunk;
        const Slot* slots = nullptr;
        std::size_t mask = 0;  // the table's size - 1
    };

    static ChunkRef ref_to(Shared<Chunk> chunk);
    std::size_t chunk_of(std::uint64_t hash) const {
        return depth_ == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - depth_));
    }
    // The chunk made this shard's own, its entry refreshed.
    Chunk& writable_chunk(ChunkRef& ref);
    // Doubles the chunks, each entry going to the half its next hash bit names.
    void split_chunks();

    ShardHasher hasher_;
    std::vector<ChunkRef> chunks_;
    unsigned depth_ = 0;  // chunks_.size() == 2^depth_ once there are any
    std::size_t size_ = 0;
};

class Store {
public:
    static constexpr std::size_t kShardCount = 64;
    // Appending starts a new group once the last one holds this many records.
    static constexpr std::size_t kGroupFill = 1024;
    // Draw-order moves split a group that grows past this many records.
    static constexpr std::size_t kGroupMax = 2048;
    // Room a new group reserves.
    static constexpr std::size_t kNewGroupCapacity = 64;
    // Appending a group starts a new chunk once the last one holds this many.
    static constexpr std::size_t kChunkFill = 32;
    // A chunk that grows past this many groups is split in halves.
    static constexpr std::size_t kChunkMax = 64;

    // What `neighbours` answers for a held entity.
    struct Neighbours {
        std::optional<Handle> before;
        std::optional<Handle> after;
        friend bool operator==(const Neighbours&, const Neighbours&) = default;
    };

    class Iterator;
    class Range;
    class GroupIterator;
    class GroupList;

    // An empty store: no groups and 64 empty shards, each with its own keys.
    Store();

    // A store holding the entities in the given order: what inserting them
    // one by one with `insert` gives (a later entity with the handle of an
    // earlier one replaces it where it stands), built at once. The records,
    // the full groups and the index shards are made in parallel; what comes
    // out does not depend on the number of threads.
    static Store from_entities(std::vector<Entity> entities);

    // The shard of a handle: the top six bits of the wrapping product
    // h × 0x9E3779B97F4A7C15, so consecutive handles spread over all shards.
    static constexpr std::size_t shard_of(Handle h) {
        return static_cast<std::size_t>((h.value * 0x9E3779B97F4A7C15ull) >> 58);
    }

    // The shared record of the entity, or nullptr. The pointer is valid until
    // this store is next changed; copy the record to keep it longer.
    const Shared<Entity>* get(Handle h) const;
    // Whether the index holds the handle.
    bool contains(Handle h) const;
    std::uint64_t len() const { return len_; }
    // Every entity in drawing order.
    Range iter() const;

    // Replaces the entity of the same handle where it stands, or appends.
    void insert(Entity entity);
    // Inserts an existing shared record without copying its entity: replaces
    // the record of the same handle where it stands, or appends. Rebuilding a
    // store in another order appends the old store's records this way.
    void insert_record(Shared<Entity> record);
    // Replaces the held entity of the same handle; false (and the entity
    // dropped) when the handle is not held.
    bool replace(Entity entity);
    // Takes the entity out; the caller becomes the holder of its record.
    std::optional<Shared<Entity>> remove(Handle h);
    // Applies `change` to the entity in place, copying its record first when
    // another store shares it. The handle is the index key and is kept as it
    // was whatever the change does to it. False when the handle is not held.
    template <class F>
    bool update(Handle h, F&& change) {
        Entity* e = entity_for_update(h);
        if (e == nullptr) return false;
        std::forward<F>(change)(*e);
        e->handle = h;
        return true;
    }

    // Draw order. Entities later in the order are drawn on top.

    // Moves the entity to the end of the drawing order (in a new record).
    bool bring_to_front(Handle h);
    // Moves the entity to the start of the drawing order (in a new record).
    bool send_to_back(Handle h);
    // Moves entity `a` just above (after) or just under (before) entity `b`,
    // keeping its shared record. False, and nothing changed, when a == b or
    // either is not held.
    bool move_relative(Handle a, Handle b, bool after);
    // Inserts at the start of the drawing order, or replaces the entity of the
    // same handle where it stands.
    void push_front(Entity entity);
    // Splits the group at position `pos` in halves (the first keeps
    // floor(n / 2) records); the drawing order is unchanged. Uses up a group
    // id even when `pos` names no group or the group is too small to split.
    void split_group(std::size_t pos);
    // The handles just before and after the entity in the drawing order, or
    // none when the entity is not held.
    std::optional<Neighbours> neighbours(Handle h) const;

    // Building blocks of the operations above.

    // A new empty group with the next group id.
    Shared<EntityGroup> new_group();
    // Sets the handle's index entry to `group`, or clears it when none.
    void set_index(Handle h, std::optional<GroupId> group);
    // Inserts `record` at `pos` of a group that the caller has made its own
    // (`make_mut`); the records from there on move down by one. A position
    // past the end appends.
    static void insert_at(EntityGroup& group, std::size_t pos, Shared<Entity> record);

    // The parts, read only: for inspection, tests and measurements.
    // The groups in drawing order, as one list over the chunks.
    GroupList groups() const;
    std::size_t chunk_count() const { return chunks_.size(); }
    const Shared<GroupChunk>& chunk(std::size_t i) const { return chunks_[i].chunk; }
    const std::array<Shared<IndexShard>, kShardCount>& shards() const { return shards_; }
    GroupId next_group_id() const { return next_group_id_; }

private:
    // A group chunk and the position, in the whole list of groups, of its
    // first group.
    struct ChunkRef {
        Shared<GroupChunk> chunk;
        std::size_t first = 0;
    };

    // Where a group stands: its chunk and its place in that chunk.
    struct GroupAt {
        std::size_t chunk;
        std::size_t index;
    };

    struct Location {
        GroupAt group;
        std::size_t record;  // position in that group's entities
    };

    std::optional<Location> locate(Handle h) const;
    std::optional<GroupAt> find_group(GroupId id) const;
    // The group at a position of the whole list; none past the end.
    std::optional<GroupAt> group_at(std::size_t pos) const;
    const Shared<EntityGroup>& group(GroupAt at) const {
        return chunks_[at.chunk].chunk->groups[at.index];
    }
    // The group made this store's own, its chunk first.
    EntityGroup& writable_group(GroupAt at);
    // Puts a group at `at` (an index up to the chunk's size), splitting the
    // chunk when it grows past `kChunkMax`; answers where the group ended up.
    GroupAt insert_group(GroupAt at, Shared<EntityGroup> group);
    // Puts a group in a new chunk before chunk `chunk` (or at the end).
    GroupAt insert_chunk(std::size_t chunk, Shared<EntityGroup> group);
    void erase_group(GroupAt at);
    // Sets the first positions of the chunks from `chunk` on.
    void renumber_from(std::size_t chunk);
    // The slot of the entity in its group, made this store's own; nullptr
    // when the handle is not held.
    Shared<Entity>* slot_for_write(Handle h);
    Entity* entity_for_update(Handle h);
    void append_record(Shared<Entity> record);
    void prepend_record(Shared<Entity> record);
    // Splits the group in halves, as `split_group` does, once its id is used.
    void split_group_at(GroupAt at, Shared<EntityGroup> fresh);
    // Takes the entity out of a removed record, copying it when the record
    // is still shared.
    static Entity take_entity(Shared<Entity> record);

    std::vector<ChunkRef> chunks_;
    std::size_t group_count_ = 0;
    std::array<Shared<IndexShard>, kShardCount> shards_;
    std::uint64_t len_ = 0;
    GroupId next_group_id_ = 0;
};

// Walks the groups of all chunks in order.
class Store::GroupIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Shared<EntityGroup>;
    using difference_type = std::ptrdiff_t;
    using pointer = const Shared<EntityGroup>*;
    using reference = const Shared<EntityGroup>&;

    GroupIterator() = default;

    reference operator*() const { return (*chunks_)[chunk_].chunk->groups[index_]; }
    pointer operator->() const { return &**this; }

    GroupIterator& operator++() {
        if (++index_ == (*chunks_)[chunk_].chunk->groups.size()) {
            ++chunk_;
            index_ = 0;
        }
        return *this;
    }
    GroupIterator operator++(int) {
        GroupIterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const GroupIterator& a, const GroupIterator& b) {
        return a.chunk_ == b.chunk_ && a.index_ == b.index_;
    }

private:
    friend class Store;
    friend class Store::Iterator;
    GroupIterator(const std::vector<ChunkRef>* chunks, std::size_t chunk)
        : chunks_(chunks), chunk_(chunk) {}

    const std::vector<ChunkRef>* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t index_ = 0;
};

// The groups of a store in drawing order, read as one list. Valid until the
// store is next changed. A list remembers the chunk it last read, so that
// reading positions in order costs no search; it is meant for the thread
// that made it (each caller of `groups()` gets its own).
class Store::GroupList {
public:
    std::size_t size() const { return store_->group_count_; }
    bool empty() const { return store_->group_count_ == 0; }
    // The group at position `pos` (below `size()`).
    const Shared<EntityGroup>& operator[](std::size_t pos) const {
        const std::vector<ChunkRef>& chunks = store_->chunks_;
        auto holds = [&](std::size_t c) {
            return c < chunks.size() && pos >= chunks[c].first &&
                   pos - chunks[c].first < chunks[c].chunk->groups.size();
        };
        if (!holds(hint_)) hint_ = holds(hint_ + 1) ? hint_ + 1 : store_->group_at(pos)->chunk;
        return chunks[hint_].chunk->groups[pos - chunks[hint_].first];
    }
    const Shared<EntityGroup>& front() const { return store_->chunks_.front().chunk->groups.front(); }
    const Shared<EntityGroup>& back() const { return store_->chunks_.back().chunk->groups.back(); }
    GroupIterator begin() const { return GroupIterator(&store_->chunks_, 0); }
    GroupIterator end() const { return GroupIterator(&store_->chunks_, store_->chunks_.size()); }

private:
    friend class Store;
    explicit GroupList(const Store* store) : store_(store) {}
    const Store* store_;
    mutable std::size_t hint_ = 0;  // the chunk last read
};

inline Store::GroupList Store::groups() const { return GroupList(this); }

// Walks the groups in order and each group's records in order.
class Store::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entity*;
    using reference = const Entity&;

    Iterator() = default;

    reference operator*() const { return *group_->entities[record_]; }
    pointer operator->() const { return &**this; }

    Iterator& operator++() {
        if (++record_ == group_->entities.size()) {
            ++at_;
            record_ = 0;
            group_ = at_.chunk_ < at_.chunks_->size() ? at_->get() : nullptr;
        }
        return *this;
    }
    Iterator operator++(int) {
        Iterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
        return a.at_ == b.at_ && a.record_ == b.record_;
    }

private:
    friend class Store;
    explicit Iterator(GroupIterator at, const EntityGroup* group) : at_(at), group_(group) {}

    GroupIterator at_;
    const EntityGroup* group_ = nullptr;  // the group at_ names, kept at hand
    std::size_t record_ = 0;
};

class Store::Range {
public:
    Iterator begin() const {
        const GroupList groups = store_->groups();
        return Iterator(groups.begin(), groups.empty() ? nullptr : groups.front().get());
    }
    Iterator end() const { return Iterator(store_->groups().end(), nullptr); }

private:
    friend class Store;
    explicit Range(const Store* store) : store_(store) {}
    const Store* store_;
};

inline Store::Range Store::iter() const { return Range(this); }

}  // namespace plandrix::doc
