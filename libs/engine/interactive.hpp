#pragma once

// A running command: an object that answers the user's inputs one at a time
// (LINE, MOVE, HATCH …). The session creates it through the command's
// factory, wraps it in a fault guard and hands it every input until it says
// it is done.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"
#include "engine/view.hpp"

namespace plandrix::engine {

class Session;

// What a successful step answers.
enum class StepOutcome {
    // The command stays active and waits for the next input.
    Continue,
    // The command has finished its work.
    Done,
    // The command gave up.
    Cancelled,
};

using StepResult = std::expected<StepOutcome, CommandError>;

// What a command shows at the cursor besides its preview: a list of shapes
// that the session completes with the current properties.
struct CursorFeedback {
    std::vector<doc::EntityKind> geometry;
};

// The state of the in-place text editor that a text command drives; the
// editor's own model defines it.
struct TextEditorState;

class InteractiveCommand {
public:
    virtual ~InteractiveCommand() = default;

    // The command's registry name.
    virtual std::string_view name() const = 0;
    // What the command asks for now.
    virtual Prompt prompt(const Session& session) const = 0;
    // Takes one input.
    virtual StepResult step(Session& session, const Input& input) = 0;

    // Called once right after the command was made active.
    virtual StepResult start(Session& /*session*/) { return StepOutcome::Continue; }
    // Called when the command is cancelled.
    virtual void cancel(Session& /*session*/) {}
    // Shapes drawn at the cursor; the session gives them the current
    // properties.
    virtual std::vector<doc::EntityKind> preview(const Session& /*session*/, doc::Vec2 /*cursor*/) const {
        return {};
    }
    // Complete entities drawn at the cursor before the preview shapes.
    virtual std::vector<doc::Entity> preview_extra(const Session& /*session*/, doc::Vec2 /*cursor*/) const {
        return {};
    }
    virtual std::optional<CursorFeedback> cursor_feedback(const Session& /*session*/, doc::Vec2 /*cursor*/) const {
        return std::nullopt;
    }
    // The in-place text editor's state while the command edits text; null
    // otherwise. Owned by the command.
    virtual const TextEditorState* text_editor() const { return nullptr; }
    // A view the canvas uses while the command runs.
    virtual std::optional<View> view_override(const Session& /*session*/) const { return std::nullopt; }
};

}  // namespace plandrix::engine
