#include "engine/prompt_selection.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "doc/text.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/selection_subprompt.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

using Routed = std::expected<std::optional<Input>, CommandError>;

const std::string* typed_text(const Input& input) {
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return &k->text;
    if (const auto* t = std::get_if<Input::Text>(&input.value)) return &t->text;
    return nullptr;
}

Routed picked(const Session& session, std::vector<doc::Handle> handles) {
    return Input(Input::Handles{expand_selection_to_groups(session, std::move(handles))});
}

// "previous", "last" and "all"; none for any other text.
std::optional<Routed> selecting_keyword(Session& session, std::string_view text) {
    const std::string t = doc::text::ascii_lower(doc::text::trim(text));
    const bool previous = t == "p" || t == "previous";
    const bool last = t == "l" || t == "last";
    const bool all = t == "all";
    if (!previous && !last && !all) return std::nullopt;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return Routed(std::unexpected(CommandError::no_document()));
    if (previous) return picked(session, entry->previous_selection);
    const doc::Store* store = entry->model->store(session.target_space());
    if (store == nullptr) return std::nullopt;
    std::vector<doc::Handle> found;
    if (all) {
        found.reserve(store->len());
        for (const doc::Entity& e : store->iter()) found.push_back(e.handle);
    } else {
        const doc::Entity* newest = nullptr;
        for (const doc::Entity& e : store->iter()) newest = &e;
        if (newest == nullptr) return std::nullopt;
        found.push_back(newest->handle);
    }
    return picked(session, std::move(found));
}

// An input while a sub-prompt is pending; the sub-prompt was taken out of the
// session and is put back unless the input ends it.
Routed route_pending(Session& session, SelectionSubprompt sub, Input input) {
    auto keep = [&](std::optional<std::string_view> message) -> Routed {
        if (message) session.message(*message);
        session.selection_subprompt = std::move(sub);
        return std::optional<Input>{};
    };
    auto selected = [&]() -> Routed {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        auto handles = sub.select(*entry->model, session.target_space());
        if (!handles) return std::optional<Input>{};
        return Input(Input::Handles{std::move(*handles)});
    };
    const bool ends = std::holds_alternative<Input::Cancel>(input.value) ||
                      (sub.mode != SelectionMode::Group && std::holds_alternative<Input::Handles>(input.value));

    if (sub.mode == SelectionMode::Group) {
        if (const std::string* text = typed_text(input)) {
            const DocumentEntry* entry = session.current_document();
            if (entry == nullptr) return std::unexpected(CommandError::no_document());
            const std::string_view name = doc::text::trim(*text);
            auto members = group_members_by_name(*entry->model, session.target_space(), name);
            if (!members) {
                session.history("No group named \"" + std::string(name) + "\".");
                return std::optional<Input>{};
            }
            return Input(Input::Handles{std::move(*members)});
        }
        if (std::holds_alternative<Input::Enter>(input.value)) return std::optional<Input>{};
        if (ends) return std::optional<Input>(std::move(input));
        return keep("Invalid group name.");
    }

    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        if (sub.add_point(p->point)) return selected();
        return keep(std::nullopt);
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value); k != nullptr && k->text == "Undo") {
        if (!sub.points.empty()) sub.points.pop_back();
        return keep(std::nullopt);
    }
    if (std::holds_alternative<Input::Enter>(input.value)) return selected();
    if (ends) return std::optional<Input>(std::move(input));
    return keep("Invalid point.");
}

}  // namespace

std::vector<doc::Handle> expand_selection_to_groups(const Session& /*session*/, std::vector<doc::Handle> handles) {
    // The drawing's groups carry no member lists yet, so a pick never brings
    // other objects along.
    return handles;
}

std::optional<std::vector<doc::Handle>> group_members_by_name(const doc::Document& document, const doc::Space& space,
                                                              std::string_view name) {
    const std::string_view wanted = doc::text::trim(name);
    if (document.store(space) == nullptr) return std::nullopt;
    for (const doc::ObjectGroup& group : document.groups) {
        if (doc::text::iequals(group.name, wanted)) return std::vector<doc::Handle>{};
    }
    return std::nullopt;
}

Routed route_selection_input(Session& session, Input input) {
    if (session.selection_subprompt) {
        SelectionSubprompt sub = std::move(*session.selection_subprompt);
        session.selection_subprompt.reset();
        return route_pending(session, std::move(sub), std::move(input));
    }

    if (auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::string_view trimmed = doc::text::trim(t->text);
        if (!trimmed.empty() && trimmed.front() == '_') t->text = std::string(trimmed.substr(1));
    }
    if (const std::string* text = typed_text(input)) {
        if (auto sub = SelectionSubprompt::from_keyword(*text)) {
            session.selection_subprompt = std::move(*sub);
            session.window_corner_state = WindowCornerState::None;
            return std::optional<Input>{};
        }
        const std::string_view trimmed = doc::text::trim(*text);
        const std::optional<Prompt> command_prompt =
            session.active ? std::optional<Prompt>(session.active->command->prompt(session)) : std::nullopt;
        const bool prompt_keyword =
            command_prompt && std::any_of(command_prompt->keywords.begin(), command_prompt->keywords.end(),
                                          [&](const std::string& k) { return doc::text::iequals(k, trimmed); });
        if (!prompt_keyword) {
            const std::string mode = doc::text::ascii_lower(trimmed);
            if (mode == "m" || mode == "multiple" || mode == "au" || mode == "auto") return std::optional<Input>{};
            if (mode == "si" || mode == "single") {
                session.single_selection = true;
                return std::optional<Input>{};
            }
        }
        if (auto routed = selecting_keyword(session, *text)) return std::move(*routed);
        return std::optional<Input>(std::move(input));
    }

    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        const bool pending = session.window_corner_state != WindowCornerState::None;
        const doc::Vec2 corner = session.window_corner;
        session.window_corner_state = WindowCornerState::None;
        const doc::Space space = session.target_space();
        if (pending) {
            const doc::Vec2 a = corner;
            const doc::Vec2 b{std::isnan(p->point.x) ? a.x : p->point.x, std::isnan(p->point.y) ? a.y : p->point.y};
            const geom::Extents rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
            return picked(session, entities_in_rect(*entry->model, space, rect, session.drag_is_crossing(a, b)));
        }
        if (auto hit = pick_entity_near(*entry->model, space, p->point.x, p->point.y, pick_tolerance(session))) {
            return picked(session, {*hit});
        }
        session.window_corner = p->point;
        session.window_corner_state = WindowCornerState::Prompt;
        return std::optional<Input>{};
    }

    if (std::holds_alternative<Input::Cancel>(input.value)) session.window_corner_state = WindowCornerState::None;
    return std::optional<Input>(std::move(input));
}

}  // namespace plandrix::engine
