// Undo and redo of the current document: a step holds the drawing and the
// selection from before a command, so stepping is swapping them with what the
// document holds now.

#include <utility>

#include "engine/lisp_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

// Puts the step's model and selection into the document and answers the
// step that brings back what they replaced, under the same label.
UndoStep apply_undo_step(DocumentEntry& entry, UndoStep step) {
    UndoStep back{step.label, std::move(entry.selection), std::move(entry.model)};
    entry.model = std::move(step.model);
    entry.selection = std::move(step.selection);
    ++entry.revision;
    return back;
}

std::expected<std::optional<std::string>, CommandError> step_once(Session& session, bool redo) {
    if (auto label = lisp_undo_step(session, redo)) return label;
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    auto take = [](auto& list) {
        UndoStep newest = std::move(list.back());
        list.pop_back();
        return newest;
    };
    if (redo ? entry->undo.redo.empty() : entry->undo.steps.empty()) return std::nullopt;
    UndoStep step = redo ? take(entry->undo.redo) : take(entry->undo.steps);
    std::string label = step.label;
    UndoStep back = apply_undo_step(*entry, std::move(step));
    // Straight onto the other list: `UndoStack::push` would empty the redo
    // list.
    if (redo) {
        entry->undo.steps.push_back(std::move(back));
    } else {
        entry->undo.redo.push_back(std::move(back));
    }
    lisp_rebase_after_undo(session, entry->identity);
    return label;
}

}  // namespace

std::expected<std::optional<std::string>, CommandError> Session::undo() { return step_once(*this, false); }

std::expected<std::optional<std::string>, CommandError> Session::redo() { return step_once(*this, true); }

}  // namespace plandrix::engine
