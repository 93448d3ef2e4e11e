#pragma once

// The spatial index: an R-tree over the bounding boxes of one store's
// entities, so that picking, window selection, object snap and tracking find
// the objects near a point or inside a rectangle without measuring every
// object of a large space.
//
// An index is never kept inside a document. A process-wide cache holds the
// few most recently built snapshots; `SpatialIndex::update` finds the one
// that fits a store as it stands, patches the most recent one when the store
// changed a little (only the entity groups that were copied on write are
// measured again), or builds a new one. A snapshot shares the store's groups,
// which keeps them alive and makes "the same group object" a sound test of
// "unchanged content". Snapshots are never changed once built, so any thread
// may query one it holds.
//
// Objects are named inside an index by their position: their ordinal in the
// store's drawing order, counted from 0 over the store's groups, saturating
// at 4294967295.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/space.hpp"
#include "doc/store.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {

// The bounding boxes of one entity group of a store, shared between the
// snapshots that contain the group unchanged.
struct GroupBoxes {
    // The group the boxes were measured from; its identity is what counts.
    doc::Shared<doc::EntityGroup> group;
    // One per entity, in group order; an empty box for what has no extent.
    std::vector<geom::Extents> boxes;
    // The indexes within the group of its rays and construction lines.
    std::vector<std::uint32_t> unbounded;
    // Drawn from one process-wide counter for every `GroupBoxes` built.
    std::uint32_t group_id = 0;
};

// What a snapshot's boxes depend on beyond the store itself. A snapshot fits
// a document only while all of it is unchanged.
struct IndexContext {
    // The block definitions by name. The records are compared by identity:
    // a definition is copied on write while the snapshot holds it, so an
    // edited definition is a different record, and the boxes of references
    // to it are stale.
    doc::BlockMap blocks;
    double dimscale = 1.0;
    std::vector<doc::DimStyle> dim_styles;
    // Text heights of styles feed the boxes of texts and tolerances.
    std::vector<doc::TextStyle> text_styles;
    double anno_factor = 1.0;
    bool anno_all_visible = true;
    // The layers that are off or frozen, in layer-table order.
    std::vector<std::string> hidden_layers;
};

// The current annotation scale's factor (drawing units over paper units,
// 1.0 unless positive and finite) and whether annotative objects show at
// every scale (false only when ANNOALLVISIBLE reads as the integer 0).
std::pair<double, bool> annotation_scale_state(const doc::Document& document);

// The centre of a box; (0, 0) for an empty one. Computed without overflow
// for boxes that span most of the double range.
geom::Vec2 extents_center(const geom::Extents& box);

// One object offered by `SpatialIndex::locate_in_rect`, with the box the
// index holds for it; no box when it came from a scan of the store.
struct IndexCandidate {
    doc::Shared<doc::Entity> entity;
    std::optional<geom::Extents> box;
};

class SpatialIndex {
public:
    // Stores with fewer objects are scanned object by object instead.
    static constexpr std::uint64_t kMinObjects = 256;
    // Snapshots the process keeps at most.
    static constexpr std::size_t kCacheCapacity = 4;
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

    // How a snapshot's tree came to be.
    enum class Build : std::uint8_t { BulkLoaded, Patched };

    // One group of the snapshot with the position of its first entity.
    struct Group {
        std::shared_ptr<const GroupBoxes> boxes;
        std::uint32_t base = 0;
    };

    // The index that fits `store` of `document` as they stand now: a cached
    // snapshot, a patched copy of the most recent one, or a new build. Never
    // fails. Meant for stores of at least `kMinObjects` objects.
    static std::shared_ptr<const SpatialIndex> update(const doc::Document& document, const doc::Store& store);
    // `update` for the store of a space (model space or a layout's paper
    // space) when it holds at least `kMinObjects` objects; none when it is
    // smaller or the layout does not exist.
    static std::shared_ptr<const SpatialIndex> for_space(const doc::Document& document, const doc::Space& space);
    // The same for the block definition of exactly that name.
    static std::shared_ptr<const SpatialIndex> for_block(const doc::Document& document, std::string_view name);

    // Whether the snapshot's context equals the document's: block records,
    // DIMSCALE, dimension styles, text styles, annotation-scale state and
    // the off or frozen layers.
    bool matches_document(const doc::Document& document) const;

    // The sorted, duplicate-free positions whose boxes intersect the
    // rectangle (touching counts; the rectangle is grown by a hair against
    // rounding), with every ray and construction line added when
    // `include_unbounded` is set. A rectangle with min above max answers
    // only those. None when a coordinate is not finite: the caller scans.
    std::optional<std::vector<std::uint32_t>> query_rect(const geom::Extents& rect, bool include_unbounded) const;

    // The objects of the space that may meet the rectangle. With an index
    // (the space's own, from `for_space`): the entries `query_rect` gives,
    // with their stored boxes; without one, or when `query_rect` declines,
    // every object of the store without a box. In drawing order, or topmost
    // first when `reverse` is set; empty when the space does not exist.
    static std::vector<IndexCandidate> locate_in_rect(const doc::Document& document, const doc::Space& space,
                                                 const SpatialIndex* index, const geom::Extents& rect,
                                                 bool include_unbounded, bool reverse);

    // The entity record at a position and its stored box; none past the end.
    std::optional<std::pair<doc::Shared<doc::Entity>, geom::Extents>> entry(std::uint32_t position) const;

    std::uint64_t object_count() const { return store_.len(); }
    const std::vector<Group>& groups() const { return groups_; }
    // The positions of every ray and construction line.
    const std::vector<std::uint32_t>& always() const { return always_; }
    Build build() const { return build_; }
    // Records in the tree: the non-empty boxes.
    std::size_t tree_size() const;
    const IndexContext& context() const { return context_; }

    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;
    ~SpatialIndex();

private:
    struct Tree;
    SpatialIndex();

    // A copy of the store as indexed, sharing its groups and shards.
    doc::Store store_;
    IndexContext context_;
    std::vector<Group> groups_;
    std::unordered_map<std::uint32_t, std::size_t> group_number_;
    std::unique_ptr<Tree> tree_;
    std::vector<std::uint32_t> always_;
    Build build_ = Build::BulkLoaded;
};

}  // namespace plandrix::engine
