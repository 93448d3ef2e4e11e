#include "engine/entity_lookup.hpp"

#include <algorithm>
#include <variant>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"
#include "engine/picking.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

const doc::Entity* find_anywhere(const doc::Document& document, doc::Handle handle) {
    if (const doc::Entity* e = document.entity(handle)) return e;
    for (const auto& [name, block] : document.blocks) {
        if (block == nullptr) continue;
        if (const doc::Shared<doc::Entity>* e = block->entities.get(handle)) return e->get();
    }
    return nullptr;
}

namespace {

const doc::Entity* find_current(const Session& session, doc::Handle handle) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return nullptr;
    return find_anywhere(*entry->model, handle);
}

}  // namespace

std::expected<doc::Entity, CommandError> entity_clone(const Session& session, doc::Handle handle) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Entity* found = find_current(session, handle);
    if (found == nullptr) return std::unexpected(CommandError::plain("no such object"));
    return *found;
}

std::optional<doc::EntityKind> entity_kind_by_handle(const Session& session, doc::Handle handle) {
    const doc::Entity* found = find_current(session, handle);
    if (found == nullptr) return std::nullopt;
    return found->kind;
}

bool entity_locked(const Session& session, doc::Handle handle) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return false;
    const doc::Document& document = *entry->model;
    if (const doc::Entity* found = find_anywhere(document, handle)) {
        if (const doc::Layer* layer = document.layer(found->common.layer); layer != nullptr && layer->locked)
            return true;
    }
    if (!document.refedit) return false;
    const auto& working_set = document.refedit->working_set;
    return std::find(working_set.begin(), working_set.end(), std::optional<doc::Handle>(handle)) ==
           working_set.end();
}

std::expected<std::pair<doc::Vec2, doc::Vec2>, CommandError> line_by_handle(const Session& session,
                                                                            doc::Handle handle) {
    auto entity = entity_clone(session, handle);
    if (!entity) return std::unexpected(std::move(entity.error()));
    const auto* line = std::get_if<doc::Line>(&entity->kind);
    if (line == nullptr) return std::unexpected(CommandError::plain("Select a line."));
    return std::pair{line->a.xy(), line->b.xy()};
}

double pick_tolerance(const Session& session) {
    return std::max(session.settings.pickbox, 1.0) * session.pixel_size() * 1.5;
}

std::optional<doc::Handle> pick_at(const Session& session, double x, double y) {
    if (session.current_document() == nullptr) return std::nullopt;
    // Model space inside an active floating viewport, else the current space.
    auto picked = session.pick_near(session.target_space(), doc::Vec2{x, y}, pick_tolerance(session));
    if (!picked) return std::nullopt;
    return *picked;
}

std::string point_filter_label(bool x, bool y, bool z) {
    std::string label = ".";
    if (x) label += 'X';
    if (y) label += 'Y';
    if (z) label += 'Z';
    return label;
}

std::expected<std::optional<doc::Handle>, CommandError> Session::pick_near(const doc::Space& space, doc::Vec2 point,
                                                                           double tolerance) const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    // An object picked on the canvas and handed over as this very point wins
    // over whatever lies nearer.
    if (pending_pick && pending_pick_point && pending_pick_point->x == point.x && pending_pick_point->y == point.y) {
        const std::optional<doc::Space> holder = document.space_of(*pending_pick);
        if (holder && *holder == space) return pending_pick;
        return std::optional<doc::Handle>{};
    }
    return pick_entity_near(document, space, point.x, point.y, tolerance);
}

}  // namespace plandrix::engine
