#pragma once

// Named views: views of model space or of a layout kept in the drawing under
// a name, optionally with a snapshot of the layer table, and the `view`
// command that saves, restores, deletes and lists them (JSON run and the
// typed VIEW / -VIEW prompts).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/views.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::view::named_views {

// The prefix of the layer state that holds a view's layer snapshot.
inline constexpr std::string_view kSnapshotPrefix = "*VIEW ";

// Not empty, at most 255 characters, not starting with "*", none of
// < > / \ " : ; ? * | , = and the backquote.
bool is_valid_view_name(std::string_view name);

// "Model", "Paper space" for a paper view without a layout, else the layout.
std::string space_label(const doc::NamedView& view);
// {name, space, center, height, width, layerSnapshot}
nlohmann::json named_view_json(const doc::NamedView& view);

// The name patterns of `names` (or `name` when `names` is absent): a text
// cut at commas or an array of texts, trimmed, empty parts dropped, at most
// 1000; the single pattern "*" when none remains.
std::vector<std::string> view_names_param(const nlohmann::json& params);

// A window given by two corners, in the coordinates of the space saved.
struct ViewWindow {
    doc::Vec2 min;
    doc::Vec2 max;
};
// The window two corners span; where a coordinate of one is not a number,
// the other's is taken.
ViewWindow spanned(doc::Vec2 a, doc::Vec2 b);

// {views, message}
std::expected<nlohmann::json, CommandError> list_named_views(Session& session,
                                                             const std::vector<std::string>& patterns);
// Saves the view on screen, or the window, under the name; {name, center,
// height, width, message}.
std::expected<nlohmann::json, CommandError> save_named_view(Session& session, std::string_view name,
                                                            const std::optional<ViewWindow>& window,
                                                            bool layer_snapshot);
// {deleted, message}
std::expected<nlohmann::json, CommandError> delete_named_views(Session& session,
                                                               const std::vector<std::string>& patterns);
// Shows the view in its space (and its layer snapshot); {name, message}.
std::expected<nlohmann::json, CommandError> restore_named_view(Session& session, std::string_view name);

// {option: save|window|restore|delete|list|settings, name?, names?, p1?,
// p2?, layerSnapshot?}
std::expected<nlohmann::json, CommandError> view_run(Session& session, const nlohmann::json& params);

// Writes a message to the history line by line (a carriage return before a
// line feed dropped, no empty line after a final line feed).
void history_message_lines(Session& session, std::string_view text);

// VIEW typed at the command line.
class ViewCommand : public InteractiveCommand {
public:
    enum class State {
        ViewOption,
        ListNames,
        DeleteNames,
        RestoreName,
        SaveName,
        WindowName,
        FirstCorner,
        OppositeCorner,
        SettingsOption,
        LayerSnapshotChoice,
    };

    std::string_view name() const override { return "VIEW"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    State state = State::ViewOption;
    doc::Vec2 first_corner;
    std::string view_name;
};

// The catalog row of `view`.
CommandSpec view_row();

}  // namespace plandrix::engine::cmd::view::named_views
