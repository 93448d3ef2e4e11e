#pragma once

// The anonymous blocks a save generates: the drawn geometry of dimensions
// ("*D" blocks, reusing a dimension's own block where nothing else names it)
// and of tables ("*T" blocks).

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/document.hpp"
#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {

struct DimensionBlockPlan {
    // Top-level dimensions that keep their own block.
    std::unordered_map<std::uint64_t, doc::Shared<doc::Block>> owned;
    // Upper-cased *D block names that no other object names; not written as
    // block definitions.
    std::unordered_set<std::string> set_aside;
};

DimensionBlockPlan plan_dimension_blocks(const doc::Document& document);

std::unordered_set<std::string> set_aside_dimension_block_names(
    const doc::BlockMap& blocks, const std::unordered_set<std::string>& referenced);

// The layer and colour given, every other property a new entity's default.
doc::Common block_entity_common(std::string_view layer, const doc::Color& color);

std::vector<doc::Entity> dimension_block_entities(const doc::Document& document,
                                                  const doc::Dimension& dimension,
                                                  std::string_view layer);
std::vector<doc::Entity> table_block_entities(const doc::Document& document, const doc::Table& table,
                                              std::string_view layer);

// The dimension block walk: one generated block per dimension of model
// space and the layouts, names into the plan.
void generate_dimension_blocks(SavePrep& prep, const DimensionBlockPlan& plan);
// One "*T" block per table of the drawing.
void generate_table_blocks(SavePrep& prep);

}  // namespace plandrix::io::dxf_write
