#pragma once

// The BLOCKS section: block definition records with their entities, and the
// block definitions and spaces built from them once every section is read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group_list.hpp"
#include "io/dxf_read/arrowheads.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/entity_item.hpp"
#include "io/dxf_read/spaces.hpp"

namespace plandrix::io::dxf_read {

struct BlockRecord {
    std::string name;
    std::string description;
    std::vector<EntityItem> entities;
    doc::Vec3 base;
    // Bits 4 (external reference) and 8 (overlaid) of group 70.
    std::uint64_t flags = 0;
    // The handle seed the block's entities would have raised the drawing's
    // to; 0 when they already did. A table's picture block ("*T…") is made
    // anew by every save, so its entities raise the seed only if the block
    // is kept: otherwise each open and save would push the seed further.
    std::uint64_t deferred_seed = 0;
};

std::vector<BlockRecord> read_block_section(const dxf::GroupSpan& groups, doc::Document& document,
                                            ReadContext& context, std::uint64_t& table_cell_budget,
                                            LeftOut& left_out);

// Model-space and paper-space records fill those spaces; every other record
// becomes a block definition (graphics blocks of tables and built-in
// arrowhead blocks excepted).
void build_blocks(doc::Document& document, std::vector<BlockRecord> records, ReadContext& context,
                  const LayoutSpaces& spaces);

// Checks that the block's entities form the array the parameters describe and
// completes the parameters from them.
bool bind_array_block(doc::ArrayParams& params, const std::vector<const doc::Entity*>& entities);

}  // namespace plandrix::io::dxf_read
