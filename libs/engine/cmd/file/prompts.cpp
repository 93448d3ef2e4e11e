#include "engine/cmd/file/prompts.hpp"

#include <string>

#include "doc/text.hpp"
#include "engine/cmd/audit/audit.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {

namespace {

// Surrounding whitespace and double quotes removed, so an answer of quotes
// and spaces alone is empty.
std::string unquoted(std::string_view text) {
    const auto edge = [](char c) { return c == '"' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && edge(text.front())) text.remove_prefix(1);
    while (!text.empty() && edge(text.back())) text.remove_suffix(1);
    return std::string(text);
}

class AuditPrompt final : public InteractiveCommand {
public:
    std::string_view name() const override { return "AUDIT"; }
    Prompt prompt(const Session&) const override {
        PromptAccept accept;
        accept.enter = true;
        return Prompt("Fix any errors detected?", accept).with_keywords({"Yes", "No"}).with_default("N");
    }
    StepResult step(Session& session, const Input& input) override {
        bool fix = false;
        if (const std::string* typed = input.typed_text()) {
            const auto keyword = prompt(session).match_keyword(*typed);
            if (!keyword) return std::unexpected(CommandError::invalid_params("audit", "answer Yes or No"));
            fix = *keyword == "Yes";
        } else if (std::holds_alternative<Input::Cancel>(input.value)) {
            return StepOutcome::Cancelled;
        } else if (!std::holds_alternative<Input::Enter>(input.value)) {
            return StepOutcome::Continue;
        }
        auto result = audit::audit(session, nlohmann::json{{"fix", fix}});
        if (!result) return std::unexpected(result.error());
        history_from_result(session, *result);
        return StepOutcome::Done;
    }
};

class RecoverPrompt final : public InteractiveCommand {
public:
    std::string_view name() const override { return "RECOVER"; }
    Prompt prompt(const Session&) const override {
        PromptAccept accept;
        accept.text = true;
        accept.enter = true;
        return Prompt("Enter name of drawing file to recover", accept);
    }
    StepResult step(Session& session, const Input& input) override {
        if (const std::string* typed = input.typed_text()) {
            const std::string path = unquoted(*typed);
            if (path.empty()) return StepOutcome::Cancelled;
            auto result = recover(session, nlohmann::json{{"path", path}});
            if (!result) return std::unexpected(result.error());
            history_from_result(session, *result);
            return StepOutcome::Done;
        }
        if (std::holds_alternative<Input::Enter>(input.value) || std::holds_alternative<Input::Cancel>(input.value))
            return StepOutcome::Cancelled;
        return StepOutcome::Continue;
    }
};

class ScriptPrompt final : public InteractiveCommand {
public:
    std::string_view name() const override { return "SCRIPT"; }
    Prompt prompt(const Session&) const override {
        PromptAccept accept;
        accept.text = true;
        accept.enter = true;
        return Prompt("Enter name of script file", accept);
    }
    StepResult step(Session& session, const Input& input) override {
        // A file name typed at this prompt arrives as free text; the prompt
        // lists no keywords, so the keyword form never carries an answer.
        if (const auto* text = std::get_if<Input::Text>(&input.value)) {
            const std::string path{doc::text::trim(text->text)};
            if (path.empty()) return StepOutcome::Cancelled;
            auto result = script(session, nlohmann::json{{"path", path}});
            if (!result) {
                const auto* refused = std::get_if<CommandError::InvalidParams>(&result.error().kind());
                if (refused == nullptr) return std::unexpected(result.error());
                session.history(refused->message);
            }
            return StepOutcome::Done;
        }
        if (std::holds_alternative<Input::Enter>(input.value) || std::holds_alternative<Input::Cancel>(input.value))
            return StepOutcome::Cancelled;
        return StepOutcome::Continue;
    }
};

}  // namespace

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> audit_prompt_factory(Session&) {
    return std::make_unique<AuditPrompt>();
}
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> recover_prompt_factory(Session&) {
    return std::make_unique<RecoverPrompt>();
}
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> script_prompt_factory(Session&) {
    return std::make_unique<ScriptPrompt>();
}

}  // namespace plandrix::engine::cmd::file
