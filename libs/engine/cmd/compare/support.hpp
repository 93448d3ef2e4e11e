#pragma once

// The small operations the comparison export builds its drawing with: the
// blocks an object names and their renaming, file paths made usable from
// another folder, and the objects of a space taken for the export.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"

namespace plandrix::engine::cmd::compare {

// From the ASCII-upper-cased block name to the new name.
using BlockRenames = std::unordered_map<std::string, std::string>;

// The block names an object refers to: a reference's block, a dimension's
// block, a multileader's content block.
std::vector<std::string> referenced_blocks(const doc::EntityKind& kind);

// Those names replaced through the map, each when its upper-cased form is a
// key.
void retarget_block_reference(doc::EntityKind& kind, const BlockRenames& renames);

// The image file path and the table data-link path of an object made
// absolute against the folder.
void rebase_entity_paths(doc::EntityKind& kind, const std::optional<std::string>& folder);

// The block's external-reference path and the file paths of its objects
// made absolute against the folder; the objects keep their handles and
// order.
void rebase_block_paths(doc::Block& block, const std::optional<std::string>& folder);

// The objects of a space in drawing order, viewports left out, at most
// `limit` of them.
std::vector<doc::Shared<doc::Entity>> space_entities(const doc::Store& store, std::size_t limit);

// The objects of a space whose handle is in the set, in drawing order,
// viewports left out.
std::vector<doc::Shared<doc::Entity>> entities_in_set(const doc::Store& store,
                                                      const std::unordered_set<std::uint64_t>& handles);

}  // namespace plandrix::engine::cmd::compare
