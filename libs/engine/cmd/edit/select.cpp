#include "engine/cmd/edit/select.hpp"

#include <algorithm>
#include <utility>

#include "doc/text.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::edit {

using nlohmann::json;

namespace {

json selection_result(const Session& session) {
    const std::vector<doc::Handle> now = session.selection();
    return json{{"selected", now.size()}, {"handles", handles_json(now)}};
}

// The handles a SELECT run names; the first form present wins.
std::expected<std::vector<doc::Handle>, CommandError> found_handles(Session& session, const json& params) {
    const DocumentEntry* entry = session.current_document();
    const doc::Space space = session.target_space();
    if (auto window = points_param_by_key(params, "window")) {
        if (window->size() < 2) return std::unexpected(CommandError::invalid_params("select", "window needs 2 corners"));
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        const doc::Vec2 a = (*window)[0];
        const doc::Vec2 b{std::isnan((*window)[1].x) ? a.x : (*window)[1].x,
                          std::isnan((*window)[1].y) ? a.y : (*window)[1].y};
        const geom::Extents rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
        const auto crossing = params.find("crossing");
        const bool cross = crossing != params.end() && crossing->is_boolean() && crossing->get<bool>();
        return entities_in_rect(*entry->model, space, rect, cross);
    }
    if (const auto at_value = params.find("at"); at_value != params.end()) {
        if (const std::optional<doc::Vec2> at = parse_point_value(*at_value)) {
            double tolerance = pick_tolerance(session);
            if (const auto ap = params.find("aperture"); ap != params.end() && ap->is_number()) {
                const double v = ap->get<double>();
                if (std::isfinite(v)) tolerance = v;
            }
            if (entry == nullptr) return std::unexpected(CommandError::no_document());
            std::vector<doc::Handle> one;
            if (auto hit = pick_entity_near(*entry->model, space, at->x, at->y, tolerance)) one.push_back(*hit);
            return one;
        }
    }
    if (auto fence = points_param_by_key(params, "fence")) {
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        return objects_crossing_fence(*entry->model, space, *fence);
    }
    return handles_param(session, params);
}

}  // namespace

json handles_json(const std::vector<doc::Handle>& handles) {
    json list = json::array();
    for (doc::Handle h : handles) list.push_back(h.to_hex());
    return list;
}

std::expected<json, CommandError> select(Session& session, const json& raw) {
    const json params = raw.is_object() ? raw : json::object();
    if (const auto clear = params.find("clear"); clear != params.end() && clear->is_boolean() && clear->get<bool>()) {
        session.set_selection({});
        return json{{"selected", 0}};
    }
    const auto add_value = params.find("add");
    const bool add = add_value != params.end() && add_value->is_boolean() && add_value->get<bool>();
    auto found = found_handles(session, params);
    if (!found) return std::unexpected(std::move(found.error()));
    std::vector<doc::Handle> next = add ? session.selection() : std::vector<doc::Handle>{};
    next.insert(next.end(), found->begin(), found->end());
    session.set_selection(std::move(next));
    return selection_result(session);
}

bool selectable(const doc::Document& document, const doc::Entity& entity) {
    if (!document.is_shown(entity)) return false;
    const doc::Layer* layer = document.layer(entity.common.layer);
    return layer == nullptr || !layer->locked;
}

std::expected<json, CommandError> selectall(Session& session, const json& /*params*/) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Handle> all;
    if (const doc::Store* store = entry->model->store(session.target_space())) {
        for (const doc::Entity& e : store->iter()) {
            if (selectable(*entry->model, e)) all.push_back(e.handle);
        }
    }
    session.set_selection(std::move(all));
    return json{{"selected", session.selection().size()}};
}

std::expected<json, CommandError> deselect_all(Session& session, const json& /*params*/) {
    session.set_selection({});
    return json{{"selected", 0}};
}

std::expected<std::size_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    std::size_t erased = 0;
    doc::Document* model = nullptr;
    for (doc::Handle h : handles) {
        if (find_anywhere(*entry->model, h) == nullptr) continue;
        if (model == nullptr) model = &doc::make_mut(entry->model);
        if (model->remove_entity(h)) {
            ++erased;
            continue;
        }
        for (auto& [name, block] : model->blocks) {
            if (block == nullptr || block->entities.get(h) == nullptr) continue;
            if (doc::make_mut(block).entities.remove(h)) ++erased;
            break;
        }
    }
    return erased;
}

std::expected<json, CommandError> erase_selection(Session& session, const json& /*params*/) {
    std::vector<doc::Handle> handles = session.selection();
    std::erase_if(handles, [&](doc::Handle h) { return entity_locked(session, h); });
    auto erased = erase_entities(session, handles);
    if (!erased) return std::unexpected(std::move(erased.error()));
    session.set_selection({});
    return json{{"erased", *erased}};
}

StepResult SelectCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    const SelectOutcome outcome = machine_.step(session, input);
    if (std::holds_alternative<SelectOutcome::Continue>(outcome.value)) return StepOutcome::Continue;
    return StepOutcome::Done;
}

}  // namespace plandrix::engine::cmd::edit
