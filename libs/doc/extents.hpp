#pragma once

// The bounding boxes of entities: where an entity lies in the plane, for zoom
// to extents, selection, framing and placement. Only x and y count; z,
// thickness and extrusion play no part. Block references are measured
// through their definitions, texts are estimated rather than laid out, and
// what cannot be measured (a missing block, a blank text, rays, values that
// are not finite) is left out: the empty box means "no extent".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "doc/entity.hpp"
#include "doc/text_estimate.hpp"
#include "geom/extents.hpp"

namespace plandrix::doc {

using geom::Extents;

class Document;

namespace extents {

// Block nesting is followed this deep: a reference at this depth or deeper
// has no extent, which also ends blocks that insert themselves.
inline constexpr std::uint64_t kMaxBlockDepth = 16;

// The content box of a block measured for a reference at a given depth.
struct BlockKey {
    std::string block;  // the block definition's own name
    std::uint64_t depth = 0;
    friend bool operator==(const BlockKey&, const BlockKey&) = default;
};

struct BlockKeyHash {
    std::size_t operator()(const BlockKey& k) const noexcept {
        std::size_t h = std::hash<std::string>{}(k.block);
        return h ^ (std::hash<std::uint64_t>{}(k.depth) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
};

// Block content boxes, in block coordinates, kept for one extents pass over
// a document that does not change during the pass. Each block is measured
// at most once per depth per pass.
using BlockExtentsCache = std::unordered_map<BlockKey, Extents, BlockKeyHash>;

// The box of an entity of `doc` at block nesting `depth` (0 for an entity
// asked about directly). At depth 0 the entity is measured as the current
// annotation scale shows it: scaled, or not at all when hidden at that
// scale. When `include_off_layers` is set, entities inside blocks and
// attributes on layers that are off still count; frozen layers never do.
Extents reference_extents(const Document& doc, const Entity& entity, std::uint64_t depth,
                          bool include_off_layers, BlockExtentsCache& cache);

// The box of the entity as its record stands, without annotation scaling.
Extents kind_extents(const Document& doc, const Entity& entity, std::uint64_t depth,
                     bool include_off_layers, BlockExtentsCache& cache);

// Whether an entity of a block definition counts in the block's box: not an
// attribute definition, visible, and on layer "0", on a layer the document
// does not have, or on one that is thawed and (unless `include_off_layers`)
// on.
bool block_member_visible(const Document& doc, const Entity& entity, bool include_off_layers);

// One corner coordinate of an OLE frame and the position of the group it was
// read from, so that a moved corner can be written back in place.
struct OleCoordinate {
    double value = 0.0;
    std::size_t index = 0;
    friend bool operator==(const OleCoordinate&, const OleCoordinate&) = default;
};

struct OleFrameCorners {
    OleCoordinate x1;  // group 10
    OleCoordinate y1;  // group 20
    OleCoordinate x2;  // group 11
    OleCoordinate y2;  // group 21
    friend bool operator==(const OleFrameCorners&, const OleFrameCorners&) = default;
};

// The two corners of an OLE frame from its raw groups: the first group 10,
// 20, 11 and 21 outside application blocks ("{" 102 groups up to the
// closing 102). None when one is missing or the first of a code does not read
// as a finite number.
std::optional<OleFrameCorners> ole_frame_corners(std::span<const RawTag> tags);

}  // namespace extents
}  // namespace plandrix::doc
