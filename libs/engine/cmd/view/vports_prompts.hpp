#pragma once

// -VPORTS typed at the command line: the prompts in front of the -vports
// run, the factories of the -vports and vports.named rows, and the wrapper
// that opens a command straight at its restore prompt.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::view::vports {

// The tile of the Model display an answer designates, from 0: a point or
// Enter the current tile, typed text a tile number from 1.
std::expected<std::size_t, CommandError> tile_from_input(const Session& session, const Input& input);

// Runs -vports and writes the answer's message to the history.
StepResult vports_run_and_print(Session& session, const nlohmann::json& params);

class VportsCommand : public InteractiveCommand {
public:
    enum class State { Option, Arrangement, SaveName, RestoreName, DeleteNames, ListNames, Dominant, JoinTarget };

    explicit VportsCommand(std::optional<std::size_t> preset) : preset(preset) {}

    std::string_view name() const override { return "VPORTS"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;

    // A tile count given at creation (1 to 4).
    std::optional<std::size_t> preset;
    State state = State::Option;
    // The tile count of the arrangement prompt (2 or 3).
    std::size_t count = 3;
    // The dominant tile of a join, from 0.
    std::optional<std::size_t> dominant;
};

// 4 divides, 1 or less goes back to one tile, 2 and 3 ask for the
// arrangement.
StepResult vports_count_step(VportsCommand& command, Session& session, std::size_t count);

// The -VPORTS command on the Model tab; none elsewhere.
std::unique_ptr<InteractiveCommand> vports_interactive(Session& session, std::optional<std::size_t> preset);

// Runs another command and answers its first prompt with "Restore".
class RestoreWrapper : public InteractiveCommand {
public:
    explicit RestoreWrapper(std::unique_ptr<InteractiveCommand> inner) : inner(std::move(inner)) {}

    std::string_view name() const override { return inner->name(); }
    Prompt prompt(const Session& session) const override { return inner->prompt(session); }
    StepResult step(Session& session, const Input& input) override { return inner->step(session, input); }
    StepResult start(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override {
        return inner->preview(session, cursor);
    }

    std::unique_ptr<InteractiveCommand> inner;
};

using InteractiveResult = std::expected<std::unique_ptr<InteractiveCommand>, CommandError>;

// -vports: the prompts on the Model tab, MVIEW in a layout.
InteractiveResult vports_factory(Session& session);
// vports.named: the same, opened at the restore prompt.
InteractiveResult vports_named_factory(Session& session);
// vports.1 to vports.4: the prompts with a preset tile count on the Model
// tab, MVIEW in a layout.
InteractiveResult vports_preset_factory(Session& session, std::size_t count);

}  // namespace plandrix::engine::cmd::view::vports
