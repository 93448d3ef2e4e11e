#include "engine/fault_guard.hpp"

#include <array>
#include <bit>
#include <string>
#include <utility>
#include <variant>

#include "doc/text.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

constexpr std::string_view kPanicInPrompt = "panic in prompt";
constexpr std::string_view kPanicInPreview = "panic in preview";

// Object-snap mode names by bit of the mode word.
constexpr std::array<std::string_view, 14> kSnapModeNames = {
    "Endpoint", "Midpoint",  "Center",  "Node",    "Quadrant",         "Intersection",          "Insertion",
    "Perpendicular", "Tangent", "Nearest", "Geometric Center", "Apparent Intersection", "Extension", "Parallel",
};

std::string snap_mode_name(std::uint32_t modes) {
    if (std::popcount(modes) != 1) return "None";
    const int bit = std::countr_zero(modes);
    return bit < static_cast<int>(kSnapModeNames.size()) ? std::string(kSnapModeNames[bit]) : "None";
}

std::string filter_letters(const PointModifier::Filter& f, bool flagged) {
    std::string letters;
    if (f.take_x == flagged) letters += 'X';
    if (f.take_y == flagged) letters += 'Y';
    if (f.take_z == flagged) letters += 'Z';
    return letters;
}

// Runs a display operation of the command; a fault records `kind` and gives
// `fallback`.
template <class F, class R>
R guarded_display(std::optional<std::string_view>& fault, std::string_view kind, R fallback, F&& call) {
    if (fault) return fallback;
    try {
        return std::forward<F>(call)();
    } catch (...) {
        fault = kind;
        return fallback;
    }
}

}  // namespace

std::string fault_fallback_text() { return "panic"; }

std::string fault_payload_text(std::exception_ptr fault) {
    if (!fault) return fault_fallback_text();
    try {
        std::rethrow_exception(std::move(fault));
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s != nullptr ? std::string(s) : fault_fallback_text();
    } catch (...) {
        return fault_fallback_text();
    }
}

Prompt fault_prompt() {
    PromptAccept accept;
    accept.text = true;
    accept.enter = true;
    return Prompt("Internal error; press Enter to end the command", accept);
}

Prompt prompt_with_modifiers(Prompt prompt, const std::vector<PointModifier>& modifiers) {
    for (const PointModifier& m : modifiers) {
        if (std::holds_alternative<PointModifier::AngleOverride>(m.value)) continue;
        if (const auto* snap = std::get_if<PointModifier::SnapOverride>(&m.value); snap && snap->modes == 0) continue;

        std::string message;
        std::optional<doc::Vec2> base = prompt.base;
        bool asks_point = true;
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, PointModifier::From>) {
                    message = e.point ? "<Offset>" : "Base point";
                    base = e.point;
                } else if constexpr (std::is_same_v<T, PointModifier::MidBetween>) {
                    message = e.first ? "Second point of mid" : "First point of mid";
                    base = e.first;
                } else if constexpr (std::is_same_v<T, PointModifier::Filter>) {
                    message = e.first ? "(need " + filter_letters(e, false) + ")" : "." + filter_letters(e, true) + " of";
                } else if constexpr (std::is_same_v<T, PointModifier::SnapOverride>) {
                    message = snap_mode_name(e.modes) + " of";
                    asks_point = false;
                } else if constexpr (std::is_same_v<T, PointModifier::TempTrack>) {
                    message = "Specify temporary OTRACK point";
                    base.reset();
                } else if constexpr (std::is_same_v<T, PointModifier::Tracking>) {
                    message = e.last ? "Next point (Press ENTER to end tracking)" : "First tracking point";
                    base = e.last;
                }
            },
            m.value);

        prompt.message = std::move(message);
        prompt.keywords.clear();
        prompt.default_value.reset();
        prompt.base = base;
        if (asks_point) {
            PromptAccept accept;
            accept.point = true;
            accept.enter = true;
            prompt.accept = accept;
        }
    }
    return prompt;
}

FaultGuard::FaultGuard(std::unique_ptr<InteractiveCommand> command) : command_(std::move(command)) {}

std::string_view FaultGuard::name() const { return command_->name(); }

std::string FaultGuard::lower_name() const { return doc::text::ascii_lower(command_->name()); }

CommandError FaultGuard::internal_error(std::string message) const {
    return CommandError::internal(lower_name(), std::move(message));
}

Prompt FaultGuard::prompt(const Session& session) const {
    if (fault_) return fault_prompt();
    Prompt own;
    try {
        own = command_->prompt(session);
    } catch (...) {
        fault_ = kPanicInPrompt;
        return fault_prompt();
    }
    if (session.point_modifiers.empty()) return own;
    return prompt_with_modifiers(std::move(own), session.point_modifiers);
}

StepResult FaultGuard::step(Session& session, const Input& input) {
    if (fault_) return std::unexpected(internal_error(std::string(*fault_)));
    try {
        return command_->step(session, input);
    } catch (...) {
        return std::unexpected(internal_error(fault_payload_text(std::current_exception())));
    }
}

StepResult FaultGuard::start(Session& session) {
    try {
        return command_->start(session);
    } catch (...) {
        return std::unexpected(internal_error(fault_payload_text(std::current_exception())));
    }
}

void FaultGuard::cancel(Session& session) {
    if (fault_) return;
    try {
        command_->cancel(session);
    } catch (...) {
        session.history(internal_error(fault_payload_text(std::current_exception())).message());
    }
}

std::vector<doc::EntityKind> FaultGuard::preview(const Session& session, doc::Vec2 cursor) const {
    return guarded_display(fault_, kPanicInPreview, std::vector<doc::EntityKind>{},
                           [&] { return command_->preview(session, cursor); });
}

std::vector<doc::Entity> FaultGuard::preview_extra(const Session& session, doc::Vec2 cursor) const {
    return guarded_display(fault_, kPanicInPreview, std::vector<doc::Entity>{},
                           [&] { return command_->preview_extra(session, cursor); });
}

std::optional<CursorFeedback> FaultGuard::cursor_feedback(const Session& session, doc::Vec2 cursor) const {
    return guarded_display(fault_, kPanicInPreview, std::optional<CursorFeedback>{},
                           [&] { return command_->cursor_feedback(session, cursor); });
}

const TextEditorState* FaultGuard::text_editor() const {
    return guarded_display(fault_, kPanicInPrompt, static_cast<const TextEditorState*>(nullptr),
                           [&] { return command_->text_editor(); });
}

std::optional<View> FaultGuard::view_override(const Session& session) const {
    return guarded_display(fault_, kPanicInPreview, std::optional<View>{},
                           [&] { return command_->view_override(session); });
}

}  // namespace plandrix::engine
