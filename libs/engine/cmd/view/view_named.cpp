#include "engine/cmd/view/view_named.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/rows.hpp"
#include "engine/cmd/view/vports.hpp"
#include "engine/json_params.hpp"
#include "engine/name_pattern.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::view::named_views {

namespace {

using nlohmann::json;
namespace text = doc::text;

constexpr std::string_view kView = "view";
constexpr std::string_view kOrthographic = "Orthographic views are not available yet: Plandrix views are 2D.";

CommandError invalid(std::string message) { return CommandError::invalid_params(std::string(kView), std::move(message)); }

json real(double x) { return std::isfinite(x) ? json(x) : json(nullptr); }

std::expected<DocumentEntry*, CommandError> current(Session& session) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    return entry;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view name) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcard_match(p, name); });
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        char32_t c = 0;
        i += std::max<std::size_t>(text::decode_utf8(s, i, c), 1);
    }
    return n;
}

// The canvas's width over its height.
double canvas_aspect(const Session& session) {
    return session.viewport_width / std::max(session.viewport_height, 1.0);
}

// The height that shows a view of the given height and width in an area of
// that aspect.
double fitted_height(const doc::NamedView& v, double aspect) {
    const double by_width = v.width / aspect;
    return std::isnan(by_width) ? v.height : std::max(v.height, by_width);
}

// A side of a window; a difference that overflows counts as the largest
// finite double.
double side(double low, double high) { return std::min(high - low, std::numeric_limits<double>::max()); }

void remove_snapshots(doc::Document& d, std::string_view view_name) {
    const std::string snapshot = std::string(kSnapshotPrefix) + std::string(view_name);
    std::erase_if(d.layer_states, [&](const doc::LayerState& s) { return text::iequals(s.name, snapshot); });
}

// The layout a paper view without a layout name goes to: the current layout,
// else the one with the smallest tab order; empty without layouts.
std::string default_layout_name(const DocumentEntry& entry) {
    if (const std::string* layout = entry.current_space.layout_name()) return *layout;
    const doc::DrawingLayout* best = nullptr;
    for (const doc::DrawingLayout& l : entry.model->layouts)
        if (best == nullptr || l.tab_order < best->tab_order) best = &l;
    return best != nullptr ? best->name : std::string();
}

std::expected<void, CommandError> switch_layout(Session& session, std::string_view name) {
    const CommandSpec* spec = find_command("layout.set");
    if (spec == nullptr || !spec->run) return std::unexpected(CommandError::unknown_command("layout.set"));
    auto r = spec->run(session, json{{"name", name}});
    if (!r) return std::unexpected(r.error());
    return {};
}

}  // namespace

ViewWindow spanned(doc::Vec2 a, doc::Vec2 b) {
    return ViewWindow{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

bool is_valid_view_name(std::string_view name) {
    // Views follow the same name rule as viewport configurations.
    return vports::is_valid_vports_name(name);
}

std::string space_label(const doc::NamedView& view) {
    if (!view.layout) return "Model";
    return view.layout->empty() ? "Paper space" : *view.layout;
}

json named_view_json(const doc::NamedView& view) {
    return json{{"name", view.name},
                {"space", space_label(view)},
                {"center", {real(view.center.x), real(view.center.y)}},
                {"height", real(view.height)},
                {"width", real(view.width)},
                {"layerSnapshot", view.layer_state.has_value()}};
}

std::vector<std::string> view_names_param(const json& params) {
    std::vector<std::string> patterns = vports::name_list_param(params);
    if (patterns.empty()) patterns.emplace_back("*");
    return patterns;
}

void history_message_lines(Session& session, std::string_view message) {
    while (!message.empty()) {
        const std::size_t nl = message.find('\n');
        std::string_view line = message.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        session.history(std::string(line));
        if (nl == std::string_view::npos) break;
        message.remove_prefix(nl + 1);
    }
}

std::expected<json, CommandError> list_named_views(Session& session, const std::vector<std::string>& patterns) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    json views = json::array();
    std::string message = "Saved views:";
    for (const doc::NamedView& v : (*entry)->model->views) {
        if (!matches_any(patterns, v.name)) continue;
        views.push_back(named_view_json(v));
        const std::size_t width = characters(v.name);
        message += fmt::format("\n  {}{} {}", v.name, std::string(width < 31 ? 31 - width : 0, ' '), space_label(v));
    }
    if (views.empty()) message += "\n  (none)";
    return json{{"views", std::move(views)}, {"message", std::move(message)}};
}

std::expected<json, CommandError> save_named_view(Session& session, std::string_view name,
                                                  const std::optional<ViewWindow>& window, bool layer_snapshot) {
    auto found = current(session);
    if (!found) return std::unexpected(found.error());
    DocumentEntry& entry = **found;
    if (!is_valid_view_name(name))
        return std::unexpected(CommandError::plain(fmt::format("\"{}\" is not a valid view name.", name)));
    const double canvas = canvas_aspect(session);

    const View shown = effective_view(entry);
    std::optional<std::string> layout;
    double twist = shown.twist;
    double aspect = canvas;
    if (active_viewport(entry) != nullptr) {
        aspect = viewport_aspect(entry, canvas);
    } else if (const std::optional<std::string> space = session.current_space_name()) {
        layout = *space;
        twist = 0.0;
    }

    doc::Vec2 centre = shown.centre;
    double height = shown.height;
    double width = aspect * shown.height;
    if (window) {
        const doc::Vec2 a = window->min;
        const doc::Vec2 b = window->max;
        const bool finite = a.is_finite() && b.is_finite();
        const auto has_extent = [](double d) { return d > 1e-12; };
        if (!finite || !(b.x >= a.x) || !(b.y >= a.y) || !has_extent(b.x - a.x) || !has_extent(b.y - a.y))
            return std::unexpected(CommandError::plain("The window has no area."));
        const double w = side(a.x, b.x);
        const double h = side(a.y, b.y);
        if (twist == 0.0) {
            centre = {a.x / 2 + b.x / 2, a.y / 2 + b.y / 2};
            width = w;
            height = h;
        } else {
            geom::Extents box;
            box.min = a;
            box.max = b;
            const TwistedBox turned = twisted_box(box, twist);
            centre = {a.x / 2 + b.x / 2, a.y / 2 + b.y / 2};
            width = turned.width;
            height = turned.height;
            if (!centre.is_finite() || !std::isfinite(width) || !std::isfinite(height) || !(width > 1e-12) ||
                !(height > 1e-12))
                return std::unexpected(CommandError::plain("The window is too large for a twisted view."));
        }
    }

    const std::vector<doc::NamedView>& existing_views = entry.model->views;
    const auto existing = std::find_if(existing_views.begin(), existing_views.end(),
                                       [&](const doc::NamedView& v) { return text::iequals(v.name, name); });
    const std::optional<std::string> old_name =
        existing != existing_views.end() ? std::optional<std::string>(existing->name) : std::nullopt;

    // Everything that can fail was checked above: from here on the drawing
    // changes.
    doc::Document& d = doc::make_mut(entry.model);
    std::optional<std::string> snapshot;
    if (layer_snapshot) {
        snapshot = std::string(kSnapshotPrefix) + std::string(name);
        remove_snapshots(d, name);
        d.layer_states.push_back(doc::LayerState{*snapshot, d.layers});
    }
    if (old_name) {
        const std::string old_snapshot = std::string(kSnapshotPrefix) + *old_name;
        if (!snapshot || !text::iequals(*snapshot, old_snapshot)) remove_snapshots(d, *old_name);
        std::erase_if(d.views, [&](const doc::NamedView& v) { return text::iequals(v.name, *old_name); });
    }
    doc::NamedView saved;
    saved.name = std::string(name);
    saved.center = centre;
    saved.height = height;
    saved.width = width;
    saved.layer_state = snapshot;
    saved.twist = twist;
    saved.layout = layout;
    d.views.push_back(saved);
    return json{{"name", saved.name},
                {"center", {real(centre.x), real(centre.y)}},
                {"height", real(height)},
                {"width", real(width)},
                {"message", fmt::format("View \"{}\" {}.", saved.name, old_name ? "replaced" : "saved")}};
}

std::expected<json, CommandError> delete_named_views(Session& session, const std::vector<std::string>& patterns) {
    auto entry = current(session);
    if (!entry) return std::unexpected(entry.error());
    std::vector<std::string> names;
    for (const doc::NamedView& v : (*entry)->model->views)
        if (matches_any(patterns, v.name)) names.push_back(v.name);
    if (names.empty()) return std::unexpected(CommandError::plain("No matching views found."));
    doc::Document& d = doc::make_mut((*entry)->model);
    std::erase_if(d.views, [&](const doc::NamedView& v) {
        return std::find(names.begin(), names.end(), v.name) != names.end();
    });
    for (const std::string& n : names) remove_snapshots(d, n);
    const std::size_t count = names.size();
    return json{{"deleted", std::move(names)}, {"message", fmt::format("{} view(s) deleted.", count)}};
}

std::expected<json, CommandError> restore_named_view(Session& session, std::string_view typed) {
    auto found = current(session);
    if (!found) return std::unexpected(found.error());
    const std::string_view name = text::trim(typed);
    const std::vector<doc::NamedView>& views = (*found)->model->views;
    const auto it =
        std::find_if(views.begin(), views.end(), [&](const doc::NamedView& v) { return text::iequals(v.name, name); });
    if (it == views.end()) return std::unexpected(CommandError::plain(fmt::format("Could not find view \"{}\".", name)));
    // A copy: switching layouts or writing the drawing below may move it.
    const doc::NamedView view = *it;
    if (!std::isfinite(view.center.x) || !std::isfinite(view.center.y) || !std::isfinite(view.height) ||
        !(view.height > 0.0) || !std::isfinite(view.width))
        return std::unexpected(CommandError::plain(fmt::format("View \"{}\" has no area.", view.name)));
    const double canvas = std::max(canvas_aspect(session), 1e-9);

    if (view.layout) {
        const std::string target = view.layout->empty() ? default_layout_name(**found) : *view.layout;
        if ((*found)->model->layout(target) == nullptr)
            return std::unexpected(CommandError::plain(
                fmt::format("View \"{}\" belongs to layout \"{}\", which does not exist.", view.name, target)));
        const std::string* now = (*found)->current_space.layout_name();
        if (now == nullptr || *now != target)
            if (auto r = switch_layout(session, target); !r) return std::unexpected(r.error());
        DocumentEntry& entry = *session.current_document();
        entry.views.active_viewport.reset();
        set_current_view(entry, View{view.center, fitted_height(view, canvas), 0.0});
    } else {
        if (!(*found)->current_space.is_model() && active_viewport(**found) == nullptr)
            if (auto r = switch_layout(session, "Model"); !r) return std::unexpected(r.error());
        DocumentEntry& entry = *session.current_document();
        const double aspect = std::max(viewport_aspect(entry, canvas), 1e-9);
        set_current_view(entry, View{view.center, fitted_height(view, aspect), reduce_view_twist(view.twist)});
    }

    DocumentEntry& entry = *session.current_document();
    std::string message = fmt::format("View \"{}\" restored.", view.name);
    if (view.layer_state) {
        doc::Document& d = doc::make_mut(entry.model);
        const auto state = std::find_if(d.layer_states.begin(), d.layer_states.end(), [&](const doc::LayerState& s) {
            return text::iequals(s.name, *view.layer_state);
        });
        if (state != d.layer_states.end()) {
            const std::vector<doc::Layer> saved = state->layers;
            d.apply_layer_state(saved);
        } else {
            message += fmt::format(" Its layer snapshot \"{}\" is missing.", *view.layer_state);
        }
    }
    ++entry.revision;
    return json{{"name", view.name}, {"message", std::move(message)}};
}

std::expected<json, CommandError> view_run(Session& session, const json& params) {
    const std::string option = text::ascii_lower(text::trim(str_param(params, "option").value_or("list")));
    const auto is = [&](std::string_view a, std::string_view b) { return option == a || option == b; };
    if (is("list", "?")) return list_named_views(session, view_names_param(params));
    if (is("delete", "d")) {
        if (param_value(params, "names") == nullptr && param_value(params, "name") == nullptr)
            return std::unexpected(invalid("`names` is required"));
        return delete_named_views(session, view_names_param(params));
    }
    if (is("save", "s") || is("window", "w")) {
        const std::optional<std::string_view> name = str_param(params, "name");
        if (!name) return std::unexpected(invalid("`name` is required"));
        std::optional<ViewWindow> window;
        const std::optional<doc::Vec2> a = point_param(params, "p1");
        const std::optional<doc::Vec2> b = point_param(params, "p2");
        if (a.has_value() && b.has_value())
            window = spanned(a.value(), b.value());
        else if (is("window", "w"))
            return std::unexpected(invalid("`p1` and `p2` (the window) are required"));
        const json* flag = param_value(params, "layerSnapshot");
        const bool snapshot = flag != nullptr && flag->is_boolean() ? flag->get<bool>()
                                                                     : session.settings.view_layer_snapshot;
        return save_named_view(session, text::trim(*name), window, snapshot);
    }
    if (is("restore", "r")) {
        const std::optional<std::string_view> name = str_param(params, "name");
        if (!name) return std::unexpected(invalid("`name` is required"));
        return restore_named_view(session, *name);
    }
    if (is("settings", "e")) {
        if (const json* flag = param_value(params, "layerSnapshot"); flag != nullptr && flag->is_boolean())
            session.settings.view_layer_snapshot = flag->get<bool>();
        return json{{"layerSnapshot", session.settings.view_layer_snapshot}};
    }
    if (is("orthographic", "o")) return std::unexpected(CommandError::plain(std::string(kOrthographic)));
    return std::unexpected(invalid("option must be save, window, restore, delete, list or settings"));
}

// --- VIEW at the command line ---------------------------------------------------

namespace {

Prompt text_prompt(std::string message, std::vector<std::string> keywords = {}) {
    Prompt p(std::move(message), PromptAccept{.text = true, .enter = true});
    p.keywords = std::move(keywords);
    return p;
}

// The trimmed text of a keyword or of typed text; null for other inputs.
std::optional<std::string> answer_text(const Input& input) {
    const std::string* t = input.typed_text();
    if (t == nullptr) return std::nullopt;
    return std::string(text::trim(*t));
}

bool is_enter(const Input& input) { return std::holds_alternative<Input::Enter>(input.value); }

// Prints the answer's message and ends, or hands the error back.
StepResult printed(Session& session, const std::expected<json, CommandError>& answer) {
    if (!answer) return std::unexpected(answer.error());
    if (const json* m = param_value(*answer, "message"); m != nullptr && m->is_string())
        history_message_lines(session, m->get_ref<const std::string&>());
    return StepOutcome::Done;
}

CommandError invalid_keyword() { return CommandError::plain("Invalid option keyword."); }
CommandError requires_point() { return CommandError::plain("Requires a point."); }

}  // namespace

Prompt ViewCommand::prompt(const Session& session) const {
    switch (state) {
    case State::ViewOption:
        return text_prompt("Enter an option", {"?", "Delete", "Orthographic", "Restore", "Save", "sEttings", "Window"});
    case State::ListNames: return text_prompt("Enter view name(s) to list").with_default("*");
    case State::DeleteNames: return text_prompt("Enter view name(s) to delete");
    case State::RestoreName: return text_prompt("Enter view name to restore");
    case State::SaveName:
    case State::WindowName: return text_prompt("Enter view name to save");
    case State::FirstCorner: return Prompt("Specify first corner", PromptAccept{.point = true, .enter = true});
    case State::OppositeCorner: {
        Prompt p("Specify opposite corner", PromptAccept{.point = true, .enter = true});
        p.base = first_corner;
        p.rectangle = true;
        return p;
    }
    case State::SettingsOption: return text_prompt("Enter an option", {"Layer snapshot"});
    case State::LayerSnapshotChoice:
        return text_prompt("Save layer settings with views?", {"Yes", "No"})
            .with_default(session.settings.view_layer_snapshot ? "Yes" : "No");
    }
    return Prompt{};
}

StepResult ViewCommand::step(Session& session, const Input& input) {
    const std::optional<std::string> answer = answer_text(input);
    const std::string word = answer ? text::ascii_lower(*answer) : std::string();
    const bool has_text = answer && !answer->empty();
    switch (state) {
    case State::ViewOption: {
        if (is_enter(input)) return StepOutcome::Done;
        if (!answer) return std::unexpected(invalid_keyword());
        const auto go = [&](State next) -> StepResult {
            state = next;
            return StepOutcome::Continue;
        };
        if (word == "?") return go(State::ListNames);
        if (word == "d" || word == "delete") return go(State::DeleteNames);
        if (word == "r" || word == "restore") return go(State::RestoreName);
        if (word == "s" || word == "save") return go(State::SaveName);
        if (word == "w" || word == "window") return go(State::WindowName);
        if (word == "e" || word == "settings") return go(State::SettingsOption);
        if (word == "o" || word == "orthographic") {
            session.message(kOrthographic);
            return StepOutcome::Done;
        }
        return std::unexpected(invalid_keyword());
    }
    case State::ListNames:
        return printed(session, list_named_views(session, view_names_param(json{{"names", has_text ? *answer : "*"}})));
    case State::DeleteNames:
        if (!has_text) return StepOutcome::Done;
        return printed(session, delete_named_views(session, view_names_param(json{{"names", *answer}})));
    case State::RestoreName:
        if (!has_text) return StepOutcome::Done;
        return printed(session, restore_named_view(session, *answer));
    case State::SaveName:
    case State::WindowName:
        if (!has_text) return StepOutcome::Done;
        if (!is_valid_view_name(*answer))
            return std::unexpected(CommandError::plain(fmt::format("\"{}\" is not a valid view name.", *answer)));
        if (state == State::SaveName)
            return printed(session,
                           save_named_view(session, *answer, std::nullopt, session.settings.view_layer_snapshot));
        view_name = *answer;
        state = State::FirstCorner;
        return StepOutcome::Continue;
    case State::FirstCorner:
        if (is_enter(input)) return StepOutcome::Done;
        if (const std::optional<doc::Vec2> p = input.given_point()) {
            first_corner = *p;
            state = State::OppositeCorner;
            return StepOutcome::Continue;
        }
        return std::unexpected(requires_point());
    case State::OppositeCorner: {
        if (is_enter(input)) return StepOutcome::Done;
        const std::optional<doc::Vec2> p = input.given_point();
        if (!p) return std::unexpected(requires_point());
        return printed(session, save_named_view(session, view_name, spanned(first_corner, *p),
                                                session.settings.view_layer_snapshot));
    }
    case State::SettingsOption: {
        if (is_enter(input)) return StepOutcome::Done;
        constexpr std::string_view kLayerSnapshot = "layer snapshot";
        if (has_text && (word == "l" || (word.size() <= kLayerSnapshot.size() && kLayerSnapshot.starts_with(word)))) {
            state = State::LayerSnapshotChoice;
            return StepOutcome::Continue;
        }
        return std::unexpected(invalid_keyword());
    }
    case State::LayerSnapshotChoice:
        if (is_enter(input)) return StepOutcome::Done;
        if (word == "y" || word == "yes" || word == "n" || word == "no") {
            session.settings.view_layer_snapshot = word.front() == 'y';
            return StepOutcome::Done;
        }
        return std::unexpected(CommandError::plain("Requires Yes or No."));
    }
    return StepOutcome::Continue;
}

std::vector<doc::EntityKind> ViewCommand::preview(const Session&, doc::Vec2 cursor) const {
    if (state != State::OppositeCorner) return {};
    doc::LwPolyline box;
    box.closed = true;
    for (const doc::Vec2 p : {first_corner, doc::Vec2{cursor.x, first_corner.y}, cursor,
                              doc::Vec2{first_corner.x, cursor.y}})
        box.vertices.push_back(geom::PolyVertex{p, 0, 0, 0});
    return {doc::EntityKind(std::move(box))};
}

CommandSpec view_row() {
    CommandSpec spec = document_row(
        "view", "Named Views...", {"View", "Named Views..."}, {"v"},
        "{option: save|window|restore|delete|list|settings, name? (save/window/restore), names?: \"a,b*\" | [names] "
        "(delete/list; wildcards), p1?, p2? (window), layerSnapshot?: bool (save: default the Layer snapshot "
        "setting; settings: change it)} (typed VIEW / -VIEW: option prompts)",
        &view_run, {.records_undo = true});
    spec.factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<ViewCommand>();
    };
    return spec;
}

}  // namespace plandrix::engine::cmd::view::named_views
