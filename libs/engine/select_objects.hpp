#pragma once

// The object-selection machine that commands working on existing objects
// embed: it grows the set of picked handles, switches between adding and
// removing, undoes picks, writes the found counts and keeps the document's
// highlighted selection in step with the set. Windows, fences and polygons
// reach it already turned into picked handles by the session.

#include <deque>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"

namespace plandrix::engine {

class Session;

struct SelectOutcome {
    // Keep asking.
    struct Continue {};
    // Finished with this set.
    struct Selected {
        std::vector<doc::Handle> handles;
    };
    // Finished with nothing selected.
    struct Nothing {};
    std::variant<Continue, Selected, Nothing> value = Continue{};
};

struct SelectObjects {
    static constexpr std::size_t kMaxUndo = 1000;

    struct UndoEntry {
        std::vector<doc::Handle> handles;
        bool removal = false;
    };

    // Without repeats, in the order added.
    std::vector<doc::Handle> selection_set;
    // Oldest first.
    std::deque<UndoEntry> undo_steps;
    bool complete = false;
    // The first pick that leaves the set non-empty finishes the selection.
    bool single = false;
    bool remove_mode = false;

    // A machine for the session's current document: complete at once with
    // the objects selected before the command when PICKFIRST is on.
    static SelectObjects make(Session& session);
    // Takes one input.
    SelectOutcome step(Session& session, const Input& input);
    // "Select objects" (or `message` in its place), "Select object" when
    // single, "Remove objects" in remove mode.
    Prompt prompt(std::string_view message = "Select objects") const;
};

}  // namespace plandrix::engine
