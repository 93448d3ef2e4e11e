#pragma once

// TEXTEDIT: replaces the text of one annotation object at a time (text,
// multiline text, multileader text, attribute definition default, dimension
// text override), by JSON or by picking objects at the command line with an
// undo list of the run's own edits.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::modify::textedit {

// Every line feed written as the paragraph break "\P", and back.
std::string newlines_to_paragraph_breaks(std::string_view text);
std::string paragraph_breaks_to_newlines(std::string_view text);

// The text an edit starts from, paragraph breaks shown as line feeds; "<>"
// for a dimension without override; none for kinds without editable text.
std::optional<std::string> current_text(const doc::EntityKind& kind);

// Writes the new text into the object (a dimension's "<>" clears the
// override and any edit drops its stored graphics block).
std::expected<void, CommandError> apply_text(Session& session, doc::Handle handle, std::string_view text);

// {handle, text} → {"handle": H}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

// Whether the in-place multiline text editor can hold the contents (codes
// included). The editor is not built yet; until then every text fits.
bool inplace_editor_can_hold(std::string_view contents);

enum class TextEditMode : std::uint8_t { Single, Multiple };

class TextEditCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "TEXTEDIT"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    // The multiline text record the canvas opens in the in-place editor
    // while a new text is awaited for a multiline text or multileader.
    std::optional<doc::MText> editor_request() const;

private:
    struct Edit {
        doc::Handle handle;
        doc::EntityKind before;
    };
    StepResult pick(Session& session, doc::Vec2 point);
    StepResult finish_object();

    std::vector<Edit> edits_;
    std::optional<doc::MText> editor_request_;
    doc::Handle picked_;
    std::optional<std::string> current_text_;
    TextEditMode mode_ = TextEditMode::Multiple;
    bool mode_prompt_ = false;
};

// The textedit row.
CommandList commands();

}  // namespace plandrix::engine::cmd::modify::textedit
