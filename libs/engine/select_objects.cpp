#include "engine/select_objects.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

bool holds(const std::vector<doc::Handle>& list, doc::Handle h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

void remember_previous(Session& session, const std::vector<doc::Handle>& set) {
    if (DocumentEntry* entry = session.current_document()) entry->previous_selection = set;
}

}  // namespace

SelectObjects SelectObjects::make(Session& session) {
    SelectObjects machine;
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return machine;
    if (!entry->selection.empty() && session.settings.pickfirst) {
        entry->previous_selection = entry->selection;
        machine.selection_set = entry->selection;
        machine.complete = true;
    }
    return machine;
}

Prompt SelectObjects::prompt(std::string_view message) const {
    PromptAccept accept;
    accept.point = true;
    accept.select = true;
    accept.enter = true;
    std::string text = remove_mode ? "Remove objects" : single ? "Select object" : std::string(message);
    return Prompt(std::move(text), accept);
}

SelectOutcome SelectObjects::step(Session& session, const Input& input) {
    const std::string* typed = nullptr;
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) typed = &k->text;
    if (const auto* t = std::get_if<Input::Text>(&input.value)) typed = &t->text;

    if (typed != nullptr) {
        const std::string word = doc::text::ascii_lower(doc::text::trim(*typed));
        if (word == "a" || word == "add") {
            remove_mode = false;
        } else if (word == "r" || word == "remove") {
            remove_mode = true;
        } else if (word == "u" || word == "undo") {
            if (undo_steps.empty()) {
                session.history("Nothing to undo.");
            } else {
                UndoEntry last = std::move(undo_steps.back());
                undo_steps.pop_back();
                if (last.removal) {
                    selection_set.insert(selection_set.end(), last.handles.begin(), last.handles.end());
                } else {
                    std::erase_if(selection_set, [&](doc::Handle h) { return holds(last.handles, h); });
                }
            }
            session.history(fmt::format("{} total", selection_set.size()));
            session.set_selection(selection_set);
        } else {
            session.history("*Invalid selection*");
        }
        return {};
    }

    if (const auto* picked = std::get_if<Input::Handles>(&input.value)) {
        UndoEntry entry{{}, remove_mode};
        if (!remove_mode) {
            for (doc::Handle h : picked->handles) {
                if (!holds(selection_set, h)) {
                    selection_set.push_back(h);
                    entry.handles.push_back(h);
                }
            }
        } else {
            for (doc::Handle h : selection_set) {
                if (holds(picked->handles, h)) entry.handles.push_back(h);
            }
            std::erase_if(selection_set, [&](doc::Handle h) { return holds(entry.handles, h); });
        }
        if (!entry.handles.empty()) {
            if (undo_steps.size() >= kMaxUndo) undo_steps.pop_front();
            undo_steps.push_back(std::move(entry));
        }
        if (picked->handles.empty()) {
            session.history("0 found");
        } else {
            session.history(fmt::format("{} found, {} total", picked->handles.size(), selection_set.size()));
        }
        session.set_selection(selection_set);
        if (single && !selection_set.empty()) {
            complete = true;
            remember_previous(session, selection_set);
            return {SelectOutcome::Selected{selection_set}};
        }
        return {};
    }

    if (std::holds_alternative<Input::Enter>(input.value)) {
        complete = true;
        if (selection_set.empty()) return {SelectOutcome::Nothing{}};
        remember_previous(session, selection_set);
        return {SelectOutcome::Selected{selection_set}};
    }
    return {};
}

}  // namespace plandrix::engine
