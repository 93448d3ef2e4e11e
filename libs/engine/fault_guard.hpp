#pragma once

// The wrapper in which the session holds every running command. A fault in
// the command (an exception escaping one of its operations) must neither end
// the program nor leave the drawing half changed: the guard catches it and
// answers an internal error or an empty value. After a fault in a display
// operation the guard stops calling the command, asks for Enter, and ends
// the command with the internal error on the next input; the session then
// restores the drawing.
//
// The guard also shows the pending point modifiers in the command's prompt.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/interactive.hpp"
#include "engine/point_modifier.hpp"

namespace plandrix::engine {

// The description of a caught fault that carries no text: "panic".
std::string fault_fallback_text();

// The text of a caught fault: the message of a standard exception or a
// thrown text; else `fault_fallback_text`.
std::string fault_payload_text(std::exception_ptr fault);

// The prompt that asks for Enter after a fault.
Prompt fault_prompt();

class FaultGuard final : public InteractiveCommand {
public:
    explicit FaultGuard(std::unique_ptr<InteractiveCommand> command);

    std::string_view name() const override;
    // The fault prompt after a fault; else the command's prompt with the
    // pending point modifiers shown in it.
    Prompt prompt(const Session& session) const override;
    // After a fault: the internal error, without calling the command.
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;
    // After a fault: nothing; a fault in the cancel hook is written to the
    // history.
    void cancel(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;
    std::vector<doc::Entity> preview_extra(const Session& session, doc::Vec2 cursor) const override;
    std::optional<CursorFeedback> cursor_feedback(const Session& session, doc::Vec2 cursor) const override;
    const TextEditorState* text_editor() const override;
    std::optional<View> view_override(const Session& session) const override;

    // "panic in prompt" or "panic in preview" once a display operation
    // faulted; none before.
    const std::optional<std::string_view>& fault() const { return fault_; }
    const InteractiveCommand& command() const { return *command_; }

private:
    std::string lower_name() const;
    CommandError internal_error(std::string message) const;

    std::unique_ptr<InteractiveCommand> command_;
    // Set by faults in the const display operations.
    mutable std::optional<std::string_view> fault_;
};

// The command's prompt as the pending point modifiers (bottom to top) change
// it: each modifier except an angle override, and a snap override without
// modes, replaces the message and clears keywords and default; the top-most
// such one decides.
Prompt prompt_with_modifiers(Prompt prompt, const std::vector<PointModifier>& modifiers);

}  // namespace plandrix::engine
