// Edit access to one entity by handle, in whichever store holds it.

#include <expected>
#include <utility>

#include "doc/document.hpp"

namespace plandrix::doc {

Store* Document::store_for_edit(Handle h) {
    if (Store* holder = store_holding(h)) return holder;
    // Block definitions are shared with snapshots as whole records: only the
    // one that holds the handle is copied, and copying it copies pointers.
    for (auto& [name, block] : blocks) {
        if (!block || !block->entities.contains(h)) continue;
        return &make_mut(block).entities;
    }
    return nullptr;
}

std::expected<void, DocError> Document::replace_geometry(Handle h, EntityKind kind) {
    return entity_for_edit(h, [&](Entity& entity) { entity.kind = std::move(kind); });
}

}  // namespace plandrix::doc
