#include "engine/cmd/modify/textedit.hpp"

#include <memory>

#include "doc/document.hpp"
#include "engine/cmd/modify/catalog.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::textedit {

namespace {

constexpr const char* kNoText = "Select a text, mtext, multileader, attribute definition or dimension.";
constexpr std::size_t kMaxText = 1'000'000;

// The first `count` characters (not bytes) of UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < text.size() && chars < count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return std::string(text.substr(0, i));
}

std::expected<void, CommandError> store(Session& session, doc::Handle handle, const doc::EntityKind& kind) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    if (auto done = doc::make_mut(entry->model).entity_for_edit(handle, [&](doc::Entity& e) { e.kind = kind; }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    return {};
}

}  // namespace

std::string newlines_to_paragraph_breaks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\P";
        } else {
            out += c;
        }
    }
    return out;
}

std::string paragraph_breaks_to_newlines(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'P') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> current_text(const doc::EntityKind& kind) {
    if (const auto* t = doc::get_if<doc::Text>(&kind)) return t->value;
    if (const auto* a = doc::get_if<doc::AttDef>(&kind)) return a->text.value;
    if (const auto* m = doc::get_if<doc::MText>(&kind)) return paragraph_breaks_to_newlines(m->contents);
    if (const auto* l = doc::get_if<doc::MLeader>(&kind)) {
        if (!l->text) return std::nullopt;
        return paragraph_breaks_to_newlines(l->text->contents);
    }
    if (const auto* d = doc::get_if<doc::Dimension>(&kind)) return d->text.empty() ? std::string("<>") : d->text;
    return std::nullopt;
}

std::expected<void, CommandError> apply_text(Session& session, doc::Handle handle, std::string_view text) {
    if (entity_locked(session, handle)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    auto copy = entity_clone(session, handle);
    if (!copy) return std::unexpected(copy.error());
    doc::EntityKind& kind = copy->kind;
    if (auto* t = doc::get_if<doc::Text>(&kind)) {
        t->value = text;
    } else if (auto* a = doc::get_if<doc::AttDef>(&kind)) {
        a->text.value = text;
    } else if (auto* m = doc::get_if<doc::MText>(&kind)) {
        m->contents = newlines_to_paragraph_breaks(text);
    } else if (auto* l = doc::get_if<doc::MLeader>(&kind); l != nullptr && l->text) {
        l->text->contents = newlines_to_paragraph_breaks(text);
    } else if (auto* d = doc::get_if<doc::Dimension>(&kind)) {
        d->text = text == "<>" ? std::string() : std::string(text);
        d->block.reset();  // drawn anew from its definition
    } else {
        return std::unexpected(CommandError::plain(kNoText));
    }
    return store(session, handle, kind);
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(CommandError::invalid_params("textedit", "`handle` is required"));
    const nlohmann::json* text = param_value(params, "text");
    if (text == nullptr || !text->is_string())
        return std::unexpected(CommandError::invalid_params("textedit", "`text` is required"));
    const std::string& value = text->get_ref<const std::string&>();
    if (value.size() > kMaxText) return std::unexpected(CommandError::invalid_params("textedit", "text is too long"));
    if (auto done = apply_text(session, handles->front(), value); !done) return std::unexpected(done.error());
    return nlohmann::json{{"handle", handles->front().to_hex()}};
}

bool inplace_editor_can_hold(std::string_view /*contents*/) { return true; }

std::optional<doc::MText> TextEditCommand::editor_request() const {
    return current_text_ ? editor_request_ : std::nullopt;
}

Prompt TextEditCommand::prompt(const Session& /*session*/) const {
    if (mode_prompt_) {
        PromptAccept accept;
        accept.text = true;
        accept.enter = true;
        return Prompt("Enter a text edit mode option", accept)
            .with_keywords({"Single", "Multiple"})
            .with_default(mode_ == TextEditMode::Single ? "Single" : "Multiple");
    }
    if (!current_text_) {
        PromptAccept accept;
        accept.point = true;
        accept.enter = true;
        Prompt p = Prompt("Select an annotation object", accept).with_keywords({"Undo", "Mode"});
        p.pick_one = true;
        return p;
    }
    PromptAccept accept;
    accept.text = true;
    accept.enter = true;
    return Prompt("Enter new text", accept).with_default_owned(first_characters(*current_text_, 40));
}

StepResult TextEditCommand::finish_object() {
    current_text_.reset();
    editor_request_.reset();
    return mode_ == TextEditMode::Single ? StepOutcome::Done : StepOutcome::Continue;
}

StepResult TextEditCommand::pick(Session& session, doc::Vec2 point) {
    const std::optional<doc::Handle> picked = pick_at(session, point.x, point.y);
    if (!picked) return std::unexpected(CommandError::plain("*Invalid selection*"));
    if (entity_locked(session, *picked)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    auto copy = entity_clone(session, *picked);
    if (!copy) return std::unexpected(copy.error());
    auto text = current_text(copy->kind);
    if (!text) return std::unexpected(CommandError::plain(kNoText));
    std::optional<doc::MText> record;
    if (const auto* m = doc::get_if<doc::MText>(&copy->kind)) record = *m;
    if (const auto* l = doc::get_if<doc::MLeader>(&copy->kind); l != nullptr && l->text) record = *l->text;
    if (record && !inplace_editor_can_hold(record->contents)) {
        session.history("This text is too long for the editor; enter the new text at the command line.");
        record.reset();
    }
    editor_request_ = std::move(record);
    picked_ = *picked;
    current_text_ = std::move(*text);
    return StepOutcome::Continue;
}

StepResult TextEditCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    const bool enter = std::holds_alternative<Input::Enter>(input.value);
    const auto* keyword = std::get_if<Input::Keyword>(&input.value);
    const auto* text = std::get_if<Input::Text>(&input.value);
    if (mode_prompt_) {
        const std::string_view answer = keyword ? std::string_view(keyword->text)
                                        : text  ? std::string_view(text->text)
                                                : std::string_view();
        if (answer == "Single" || answer == "Multiple") {
            mode_ = answer == "Single" ? TextEditMode::Single : TextEditMode::Multiple;
        } else if (!enter) {
            return std::unexpected(CommandError::plain("Enter Single or Multiple."));
        }
        mode_prompt_ = false;
        return StepOutcome::Continue;
    }
    if (!current_text_) {
        if (enter) return StepOutcome::Done;
        if (keyword != nullptr && keyword->text == "Undo") {
            if (edits_.empty()) {
                session.history("Everything has been undone");
                return StepOutcome::Continue;
            }
            const Edit last = std::move(edits_.back());
            edits_.pop_back();
            if (auto done = store(session, last.handle, last.before); !done) return std::unexpected(done.error());
            return StepOutcome::Continue;
        }
        if (keyword != nullptr && keyword->text == "Mode") {
            mode_prompt_ = true;
            return StepOutcome::Continue;
        }
        if (const auto* p = std::get_if<Input::Point>(&input.value)) return pick(session, p->point);
        return StepOutcome::Continue;
    }
    if (enter) return finish_object();
    // A typed line may match no keyword here: every answer is the new text.
    const std::string* answer = text != nullptr ? &text->text : keyword != nullptr ? &keyword->text : nullptr;
    if (answer == nullptr) return StepOutcome::Continue;
    auto before = entity_clone(session, picked_);
    if (!before) return std::unexpected(before.error());
    if (auto done = apply_text(session, picked_, *answer); !done) return std::unexpected(done.error());
    edits_.push_back({picked_, before->kind});
    return finish_object();
}

CommandList commands() {
    CommandSpec row = modify_row("textedit", "Edit Text...", {"ed", "ddedit"},
                                 "{handle, text} (text, mtext, attribute definitions, dimension text override)", &run,
                                 [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
                                     return std::make_unique<TextEditCommand>();
                                 });
    row.menu_path = {"Modify", "Object", "Edit Text..."};
    return {row};
}

}  // namespace plandrix::engine::cmd::modify::textedit
