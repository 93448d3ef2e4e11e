// Running a registered command at once from JSON parameters, inside the same
// safety net that interactive commands get when they finish.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/block_editor_hooks.hpp"
#include "engine/fault_guard.hpp"
#include "engine/lisp_hooks.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/undo.hpp"

namespace plandrix::engine {

namespace {

// The current document as a command found it. The identity, not the
// position in the list, finds the document again: the command may add,
// remove or switch documents.
struct DocumentSnapshot {
    std::vector<doc::Handle> selection;
    doc::Shared<doc::Document> model;
    std::uint64_t identity = 0;
};

std::optional<DocumentSnapshot> snapshot_of(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::nullopt;
    return DocumentSnapshot{entry->selection, entry->model, entry->identity};
}

bool in_block_editor(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    return entry != nullptr && entry->block_editor.has_value();
}

// Puts the snapshot's model and selection back into its document.
void restore(Session& session, const DocumentSnapshot& snapshot) {
    if (DocumentEntry* entry = session.document_by_identity(snapshot.identity)) {
        entry->model = snapshot.model;
        entry->selection = snapshot.selection;
    }
}

}  // namespace

std::expected<nlohmann::json, CommandError> Session::run_command_json(std::string_view name,
                                                                      const nlohmann::json& params) {
    const std::optional<DocumentSnapshot> before_guards = snapshot_of(*this);
    std::optional<DocumentSnapshot> before_run;
    try {
        const CommandSpec* entry = find_command(name);
        if (entry == nullptr) return std::unexpected(CommandError::unknown_command(std::string(name)));
        if (entry->guard) {
            if (std::optional<std::string> why = entry->guard(*this))
                return std::unexpected(CommandError::not_available(entry->name, std::move(*why)));
        }
        if (std::optional<std::string> why = not_in_block_editor(*this, entry->name))
            return std::unexpected(CommandError::not_available(entry->name, std::move(*why)));

        before_run = snapshot_of(*this);
        const bool editor_before = in_block_editor(*this);

        std::expected<nlohmann::json, CommandError> result = entry->run(*this, params);

        if (before_run) {
            std::optional<std::string> refused =
                refedit_working_set_check(*this, before_run->model, before_run->identity, entry->name);
            if (refused && result) result = std::unexpected(CommandError::plain(std::move(*refused)));
        }

        // Opening or closing the block editor swaps whole models; the update
        // would compare unrelated drawings.
        if (in_block_editor(*this) == editor_before) {
            post_command_update(before_run ? &before_run->model : nullptr,
                                before_run ? std::optional(before_run->identity) : std::nullopt,
                                result.has_value() && entry->records_undo);
        }

        if (result && before_run && entry->records_undo) {
            auto checked = check_result_coordinates(*this, FindDocument::ByIdentity, before_run->identity,
                                                    before_run->model, before_run->selection, entry->name);
            if (!checked) result = std::unexpected(std::move(checked.error()));
        }

        if (before_run) {
            DocumentEntry* doc_entry = document_by_identity(before_run->identity);
            if (doc_entry != nullptr && doc_entry->model != before_run->model) {
                if (!result) {
                    // A failed command must not leave half its work behind.
                    restore(*this, *before_run);
                } else if (entry->records_undo) {
                    UndoStep step{entry->label, before_run->selection, before_run->model};
                    if (lisp_running) {
                        lisp_collect_undo_step(*this, std::move(step));
                    } else {
                        doc_entry->undo.push(std::move(step));
                    }
                    ++doc_entry->revision;
                }
            }
        }
        return result;
    } catch (...) {
        const std::string text = fault_payload_text(std::current_exception());
        if (before_run) {
            restore(*this, *before_run);
        } else if (before_guards) {
            restore(*this, *before_guards);
        }
        return std::unexpected(CommandError::internal(std::string(name), text));
    }
}

}  // namespace plandrix::engine
