#include "engine/cmd/compare/support.hpp"

#include "doc/text.hpp"
#include "engine/cmd/compare/fingerprint.hpp"

namespace plandrix::engine::cmd::compare {

namespace {

void retarget(std::string& name, const BlockRenames& renames) {
    if (const auto it = renames.find(doc::text::ascii_upper(name)); it != renames.end()) name = it->second;
}

}  // namespace

std::vector<std::string> referenced_blocks(const doc::EntityKind& kind) {
    if (const auto* insert = doc::get_if<doc::Insert>(&kind)) return {insert->block};
    if (const auto* dim = doc::get_if<doc::Dimension>(&kind); dim != nullptr && dim->block) return {*dim->block};
    if (const auto* mleader = doc::get_if<doc::MLeader>(&kind); mleader != nullptr && mleader->block)
        return {mleader->block->block};
    return {};
}

void retarget_block_reference(doc::EntityKind& kind, const BlockRenames& renames) {
    if (renames.empty()) return;
    if (doc::holds_alternative<doc::Insert>(kind)) {
        retarget(doc::get_if<doc::Insert>(&kind)->block, renames);
    } else if (const auto* dim = doc::get_if<doc::Dimension>(&std::as_const(kind)); dim != nullptr && dim->block) {
        retarget(*doc::get_if<doc::Dimension>(&kind)->block, renames);
    } else if (const auto* ml = doc::get_if<doc::MLeader>(&std::as_const(kind)); ml != nullptr && ml->block) {
        retarget(doc::get_if<doc::MLeader>(&kind)->block->block, renames);
    }
}

void rebase_entity_paths(doc::EntityKind& kind, const std::optional<std::string>& folder) {
    if (!folder) return;
    if (doc::holds_alternative<doc::Image>(kind)) {
        absolute_path(doc::get_if<doc::Image>(&kind)->path, folder);
    } else if (const auto* table = doc::get_if<doc::Table>(&std::as_const(kind));
               table != nullptr && table->data_link) {
        absolute_path(doc::get_if<doc::Table>(&kind)->data_link->path, folder);
    }
}

void rebase_block_paths(doc::Block& block, const std::optional<std::string>& folder) {
    if (block.xref_path) absolute_path(*block.xref_path, folder);
    std::vector<doc::Entity> copies;
    copies.reserve(block.entities.len());
    for (const doc::Entity& e : block.entities.iter()) {
        doc::Entity copy = e;
        rebase_entity_paths(copy.kind, folder);
        copies.push_back(std::move(copy));
    }
    doc::Store store;
    for (doc::Entity& e : copies) store.insert(std::move(e));
    block.entities = std::move(store);
}

std::vector<doc::Shared<doc::Entity>> space_entities(const doc::Store& store, std::size_t limit) {
    std::vector<doc::Shared<doc::Entity>> out;
    for (const auto& group : store.groups()) {
        for (const doc::Shared<doc::Entity>& e : group->entities) {
            if (doc::holds_alternative<doc::Viewport>(e->kind)) continue;
            if (out.size() >= limit) return out;
            out.push_back(e);
        }
    }
    return out;
}

std::vector<doc::Shared<doc::Entity>> entities_in_set(const doc::Store& store,
                                                      const std::unordered_set<std::uint64_t>& handles) {
    std::vector<doc::Shared<doc::Entity>> out;
    if (handles.empty()) return out;
    for (const auto& group : store.groups())
        for (const doc::Shared<doc::Entity>& e : group->entities)
            if (!doc::holds_alternative<doc::Viewport>(e->kind) && handles.contains(e->handle.value)) out.push_back(e);
    return out;
}

}  // namespace plandrix::engine::cmd::compare
