#include "engine/cmd/view/vports_prompts.hpp"

#include <string>
#include <utility>

#include "doc/text.hpp"
#include "engine/cmd/view/view_named.hpp"
#include "engine/cmd/view/vports.hpp"
#include "engine/json_params.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/tiled_viewports.hpp"

namespace plandrix::engine::cmd::view::vports {

namespace {

using nlohmann::json;
namespace text = doc::text;

// The command line shows only the message of a parameter error.
CommandError shown(CommandError error) {
    if (const auto* bad = std::get_if<CommandError::InvalidParams>(&error.kind()))
        return CommandError::plain(bad->message);
    return error;
}

std::optional<std::string> answer_text(const Input& input) {
    const std::string* t = input.typed_text();
    if (t == nullptr) return std::nullopt;
    return std::string(text::trim(*t));
}

bool is_enter(const Input& input) { return std::holds_alternative<Input::Enter>(input.value); }

Prompt text_prompt(std::string message, std::vector<std::string> keywords) {
    Prompt p(std::move(message), PromptAccept{.text = true, .enter = true});
    p.keywords = std::move(keywords);
    return p;
}

Prompt tile_prompt(std::string message) {
    return Prompt(std::move(message), PromptAccept{.point = true, .number = true, .text = true, .enter = true});
}

InteractiveResult mview_command(Session& session) {
    const CommandSpec* mview = find_command("mview");
    if (mview == nullptr || !mview->factory) return std::unexpected(CommandError::unknown_command("mview"));
    return mview->factory(session);
}

}  // namespace

std::expected<std::size_t, CommandError> tile_from_input(const Session& session, const Input& input) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const ActiveVports shown_now = active_vports_config(*entry, session.viewport_width, session.viewport_height);
    if (input.given_point() || is_enter(input)) return shown_now.current;
    const std::string* typed = input.typed_text();
    if (typed == nullptr) return std::unexpected(CommandError::plain("Requires a viewport."));
    auto tile = tile_number_param(json{{"tile", *typed}}, "tile", shown_now.tiles.size());
    if (!tile) return std::unexpected(tile.error());
    return tile->value_or(shown_now.current);
}

StepResult vports_run_and_print(Session& session, const json& params) {
    auto answer = vports_run(session, params);
    if (!answer) return std::unexpected(answer.error());
    if (const json* m = param_value(*answer, "message"); m != nullptr && m->is_string())
        named_views::history_message_lines(session, m->get_ref<const std::string&>());
    return StepOutcome::Done;
}

StepResult vports_count_step(VportsCommand& command, Session& session, std::size_t count) {
    if (count == 4) return vports_run_and_print(session, json{{"option", "4"}});
    if (count <= 1) return vports_run_and_print(session, json{{"option", "single"}});
    command.count = count;
    command.state = VportsCommand::State::Arrangement;
    return StepOutcome::Continue;
}

StepResult VportsCommand::start(Session& session) {
    if (!preset) return StepOutcome::Continue;
    auto r = vports_count_step(*this, session, *preset);
    if (!r) return std::unexpected(shown(r.error()));
    return r;
}

Prompt VportsCommand::prompt(const Session&) const {
    switch (state) {
    case State::Option:
        return text_prompt("Enter an option", {"Save", "Restore", "Delete", "Join", "SIngle", "?", "2", "3", "4"})
            .with_default("3");
    case State::Arrangement:
        if (count == 2)
            return text_prompt("Enter a configuration option", {"Horizontal", "Vertical"}).with_default("Vertical");
        return text_prompt("Enter a configuration option", {"Horizontal", "Vertical", "Above", "Below", "Left", "Right"})
            .with_default("Right");
    case State::SaveName: return text_prompt("Enter name for new viewport configuration", {"?"});
    case State::RestoreName: return text_prompt("Enter name of viewport configuration to restore", {"?"});
    case State::DeleteNames:
        return text_prompt("Enter name(s) of viewport configurations to delete", {}).with_default("none");
    case State::ListNames: return text_prompt("Enter name(s) of viewport configurations to list", {}).with_default("*");
    case State::Dominant: return tile_prompt("Select dominant viewport").with_default("current viewport");
    case State::JoinTarget: return tile_prompt("Select viewport to join");
    }
    return Prompt{};
}

StepResult VportsCommand::step(Session& session, const Input& input) {
    const std::optional<std::string> answer = answer_text(input);
    const std::string word = answer ? text::ascii_lower(*answer) : std::string();
    const bool has_text = answer && !answer->empty();
    const auto run = [&](const json& params) -> StepResult {
        auto r = vports_run_and_print(session, params);
        if (!r) return std::unexpected(shown(r.error()));
        return r;
    };
    const auto go = [&](State next) -> StepResult {
        state = next;
        return StepOutcome::Continue;
    };
    switch (state) {
    case State::Option: {
        if (is_enter(input)) return vports_count_step(*this, session, 3);
        if (!answer) break;
        if (word == "2" || word == "3" || word == "4")
            return vports_count_step(*this, session, static_cast<std::size_t>(word[0] - '0'));
        if (word == "si" || word == "single") return run(json{{"option", "single"}});
        if (word == "s" || word == "save") return go(State::SaveName);
        if (word == "r" || word == "restore") return go(State::RestoreName);
        if (word == "d" || word == "delete") return go(State::DeleteNames);
        if (word == "?") return go(State::ListNames);
        if (word == "j" || word == "join") {
            if (auto r = require_model_tab(session); !r) return std::unexpected(r.error());
            dominant.reset();
            return go(State::Dominant);
        }
        break;
    }
    case State::Arrangement:
        if (is_enter(input))
            return run(json{{"option", std::to_string(count)}, {"arrangement", count == 2 ? "vertical" : "right"}});
        if (!answer) break;
        return run(json{{"option", std::to_string(count)}, {"arrangement", word}});
    case State::SaveName:
    case State::RestoreName: {
        if (!has_text) return StepOutcome::Done;
        if (*answer == "?") {
            auto listed = vports_run(session, json{{"option", "list"}});
            if (!listed) return std::unexpected(shown(listed.error()));
            if (const json* m = param_value(*listed, "message"); m != nullptr && m->is_string())
                named_views::history_message_lines(session, m->get_ref<const std::string&>());
            return StepOutcome::Continue;
        }
        return run(json{{"option", state == State::SaveName ? "save" : "restore"}, {"name", *answer}});
    }
    case State::DeleteNames:
        if (!has_text) return StepOutcome::Done;
        return run(json{{"option", "delete"}, {"names", *answer}});
    case State::ListNames: return run(json{{"option", "list"}, {"names", has_text ? *answer : "*"}});
    case State::Dominant: {
        auto tile = tile_from_input(session, input);
        if (!tile) return std::unexpected(shown(tile.error()));
        dominant = *tile;
        return go(State::JoinTarget);
    }
    case State::JoinTarget: {
        auto tile = tile_from_input(session, input);
        if (!tile) return std::unexpected(shown(tile.error()));
        json params{{"option", "join"}, {"join", *tile + 1}};
        if (dominant) params["dominant"] = *dominant + 1;
        return run(params);
    }
    }
    return std::unexpected(CommandError::plain("Invalid option keyword."));
}

std::unique_ptr<InteractiveCommand> vports_interactive(Session& session, std::optional<std::size_t> preset) {
    if (!require_model_tab(session)) return nullptr;
    return std::make_unique<VportsCommand>(preset);
}

InteractiveResult vports_factory(Session& session) {
    if (auto command = vports_interactive(session, std::nullopt)) return command;
    return mview_command(session);
}

InteractiveResult vports_named_factory(Session& session) {
    auto command = vports_factory(session);
    if (!command) return std::unexpected(command.error());
    return std::make_unique<RestoreWrapper>(std::move(*command));
}

InteractiveResult vports_preset_factory(Session& session, std::size_t count) {
    if (auto command = vports_interactive(session, count)) return command;
    return mview_command(session);
}

StepResult RestoreWrapper::start(Session& session) {
    StepResult started = inner->start(session);
    if (!started || *started != StepOutcome::Continue) return started;
    return inner->step(session, Input::Text{"Restore"});
}

}  // namespace plandrix::engine::cmd::view::vports
