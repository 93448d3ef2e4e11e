#pragma once

// The entity list reader: a run of entity records (the ENTITIES section, or
// the records of one block definition) into entities with their handles,
// owners and paper-space flags. Multi-record constructs (POLYLINE with its
// VERTEX records, INSERT with its ATTRIB records) are read as one unit;
// stray pieces are dropped and counted.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group_list.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_read/entity_item.hpp"

namespace plandrix::io::dxf_read {

using Records = std::span<const dxf::RecordSpan>;

// Reads the records in order (the per-record work runs in parallel; results
// join in record order). `dropped` counts records that became no entity;
// `table_cell_budget` is shared by every table of the read. Only the
// document's handle seed is read and written.
std::vector<EntityItem> read_entities(Records records, doc::Document& document, ReadContext& context,
                                      std::uint64_t& dropped, std::uint64_t& table_cell_budget);

struct PolylineParts {
    doc::Common common;
    doc::EntityKind kind;
    std::vector<doc::EntityKind> extra;  // further mesh cells
};
// A POLYLINE with the VERTEX records and the SEQEND after it (from `index`,
// which moves past what is consumed); nothing for a mesh that cannot be read.
std::optional<PolylineParts> read_polyline(Records records, std::size_t& index, Groups polyline);

// The ATTRIB records and the SEQEND after an INSERT (from `index`, moved past
// what is consumed).
std::vector<doc::Attrib> read_attributes(Records records, std::size_t& index, std::string_view insert_layer);

// Adds what needs the extended data or the reader context, and notes what
// later passes resolve (INSERT, DIMENSION, ACAD_TABLE, VIEWPORT, MLEADER).
void complete_entity(std::string_view type, Groups groups, doc::Handle handle, doc::EntityKind& kind,
                     ReadContext& context);

}  // namespace plandrix::io::dxf_read
