// Canvas picking: clicks that pick objects or open and close selection
// windows, drag windows, picks by handle and object picks answered to
// prompts, and the objects under the cursor.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "doc/text.hpp"
#include "engine/cmd/group/groups.hpp"
#include "engine/cmd/modify/group_hooks.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/picking.hpp"
#include "engine/prompt_selection.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

namespace {

bool contains(const std::vector<doc::Handle>& list, doc::Handle h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

std::vector<doc::Handle> without(std::vector<doc::Handle> list, const std::vector<doc::Handle>& drop) {
    std::erase_if(list, [&](doc::Handle h) { return contains(drop, h); });
    return list;
}

std::vector<doc::Handle> followed_by(std::vector<doc::Handle> list, const std::vector<doc::Handle>& more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

}  // namespace

std::optional<doc::Vec2> object_first_point(const doc::Entity& entity) {
    // Kind by kind rather than one generic visit, so that a kind whose record
    // changes shape fails to compile here instead of being skipped.
    const doc::EntityKind& k = entity.kind;
    if (const auto* e = doc::get_if<doc::Line>(&k)) return e->a.xy();
    if (const auto* e = doc::get_if<doc::Point>(&k)) return e->p.xy();
    if (const auto* e = doc::get_if<doc::Circle>(&k)) return e->center.xy();
    if (const auto* e = doc::get_if<doc::Arc>(&k)) return e->center.xy();
    if (const auto* e = doc::get_if<doc::Ellipse>(&k)) return e->center.xy();
    if (const auto* e = doc::get_if<doc::Helix>(&k)) return e->center.xy();
    if (const auto* e = doc::get_if<doc::Viewport>(&k)) return e->center.xy();
    if (const auto* e = doc::get_if<doc::Ray>(&k)) return e->base.xy();
    if (const auto* e = doc::get_if<doc::XLine>(&k)) return e->base.xy();
    if (const auto* e = doc::get_if<doc::Text>(&k)) return e->insert.xy();
    if (const auto* e = doc::get_if<doc::MText>(&k)) return e->insert.xy();
    if (const auto* e = doc::get_if<doc::Insert>(&k)) return e->insert.xy();
    if (const auto* e = doc::get_if<doc::Tolerance>(&k)) return e->insert.xy();
    if (const auto* e = doc::get_if<doc::Table>(&k)) return e->insert.xy();
    if (const auto* e = doc::get_if<doc::Dimension>(&k)) return e->defpt.xy();
    if (const auto* e = doc::get_if<doc::Solid>(&k)) return e->corners[0].xy();
    if (const auto* e = doc::get_if<doc::Trace>(&k)) return e->corners[0].xy();
    if (const auto* e = doc::get_if<doc::Face3d>(&k)) return e->corners[0].xy();
    if (const auto* e = doc::get_if<doc::Leader>(&k); e != nullptr && !e->vertices.empty()) {
        return e->vertices.front().xy();
    }
    if (const auto* e = doc::get_if<doc::PolyfaceMesh>(&k); e != nullptr && !e->vertices.empty()) {
        return e->vertices.front().xy();
    }
    if (const auto* e = doc::get_if<doc::LwPolyline>(&k); e != nullptr && !e->vertices.empty()) {
        return e->vertices.front().p;
    }
    return std::nullopt;
}

bool Session::drag_is_crossing(doc::Vec2 first, doc::Vec2 second) const {
    const DocumentEntry* entry = current_document();
    const double t = entry != nullptr ? effective_view(*entry).twist : 0.0;
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    return dy * std::sin(t) > dx * std::cos(t);
}

std::expected<void, CommandError> Session::click(doc::Vec2 point, bool shift) {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) {
        window_corner_state = WindowCornerState::None;
        return std::unexpected(CommandError::no_document());
    }
    const bool pending = window_corner_state != WindowCornerState::None;
    const doc::Vec2 corner = window_corner;
    window_corner_state = WindowCornerState::None;
    const doc::Space space = target_space();
    if (!pending) {
        if (auto hit = pick_entity_near(*entry->model, space, point.x, point.y, pick_tolerance(*this))) {
            select_picked(*hit, shift);
        } else {
            window_corner = point;
            window_corner_state = WindowCornerState::Idle;
        }
        return {};
    }
    const doc::Vec2 a = corner;
    const doc::Vec2 b{std::isnan(point.x) ? a.x : point.x, std::isnan(point.y) ? a.y : point.y};
    const geom::Extents rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    const std::vector<doc::Handle> found =
        expand_selection_to_groups(*this, entities_in_rect(*entry->model, space, rect, drag_is_crossing(a, b)));
    const std::vector<doc::Handle>& current = entry->selection;
    std::vector<doc::Handle> next;
    if (settings.pickadd) {
        next = shift ? without(current, found) : followed_by(current, found);
    } else {
        next = shift ? followed_by(current, found) : found;
    }
    set_selection(std::move(next));
    return {};
}

bool Session::begin_drag_window(doc::Vec2 point) {
    if (!settings.pickdrag || !point.is_finite()) return false;
    if (active) {
        const std::optional<Prompt> p = prompt();
        if (!p || !p->accept.select) return false;
    }
    window_corner = point;
    window_corner_state = active ? WindowCornerState::Prompt : WindowCornerState::Idle;
    return true;
}

void Session::select_picked(doc::Handle handle, bool shift) {
    const std::vector<doc::Handle> group = expand_selection_to_groups(*this, {handle});
    std::vector<doc::Handle> base;
    if (shift || settings.pickadd) base = selection();
    const bool held = contains(base, handle);
    std::vector<doc::Handle> next;
    if (!settings.pickadd) {
        if (!shift) next = group;
        else next = held ? without(base, group) : followed_by(base, group);
    } else if (!shift) {
        next = held ? base : followed_by(base, group);
    } else {
        next = without(base, group);
    }
    set_selection(std::move(next));
}

std::expected<void, CommandError> Session::pick_handle(doc::Handle handle, bool shift) {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (find_anywhere(*entry->model, handle) == nullptr) return {};
    if (!active) {
        select_picked(handle, shift);
        return {};
    }
    return handle_input(Input::Handles{expand_selection_to_groups(*this, {handle})});
}

std::expected<void, CommandError> Session::pick_for_prompt(doc::Handle handle, std::optional<doc::Vec2> point) {
    const std::optional<Prompt> p = prompt();
    const bool wants_point = p && p->accept.point && !p->accept.select &&
                             (p->pick_one || (!p->verbatim && p->message.size() >= 6 && p->message.starts_with("Select")));
    if (wants_point) {
        std::optional<doc::Vec2> at = point;
        if (!at) {
            if (const DocumentEntry* entry = current_document()) {
                if (const doc::Entity* e = find_anywhere(*entry->model, handle)) at = object_first_point(*e);
            }
        }
        if (at && at->is_finite()) {
            pending_pick = handle;
            pending_pick_point = *at;
            auto result = handle_input(Input::Point{*at});
            pending_pick.reset();
            pending_pick_point.reset();
            return result;
        }
    }
    return handle_input(Input::Handles{{handle}});
}

std::vector<doc::Handle> Session::objects_under_cursor(doc::Vec2 point) const {
    if (window_corner_state != WindowCornerState::None) return {};
    if (active) {
        const Prompt p = active->command->prompt(*this);
        if (selection_subprompt || !p.accept.select) return {};
    } else if (lisp_input_prompt(*this)) {
        return {};
    }
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return {};
    return entities_near_point(*entry->model, target_space(), point, pick_tolerance(*this));
}

std::vector<doc::Handle> Session::cycling_candidates(doc::Vec2 point) const {
    if (!settings.selection_cycling || settings.selection_cycling_display != 2) return {};
    std::vector<doc::Handle> found = objects_under_cursor(point);
    if (found.size() < 2) return {};
    return found;
}

void Session::set_marked_handles(std::vector<doc::Handle> handles) {
    if (DocumentEntry* entry = current_document()) entry->marked_handles = std::move(handles);
}

std::expected<bool, CommandError> Session::report_ungroup(const std::vector<doc::Handle>& handles) {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const auto positions = cmd::groups::groups_holding(*entry->model, handles);
    if (auto done = cmd::modify::groups::ungroup_groups(*this, positions); !done) return std::unexpected(done.error());
    return true;
}

}  // namespace plandrix::engine
