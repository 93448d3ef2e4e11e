#pragma once

// The undo history of one open drawing.
//
// A step does not describe what a command changed: it keeps the whole
// drawing as it was before the command. Drawings are shared and copied on
// their first write, so keeping one costs a pointer, and undoing is putting
// that drawing back.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"

namespace plandrix::engine {

// UNDO Control: record every step, none at all, or only the last one.
enum class UndoControl : std::uint8_t { All = 0, None = 1, One = 2 };

struct UndoStep {
    // The command's label ("Line", "Move"), "Group" for a closed group, or
    // "Command" when the command is no longer known.
    std::string label;
    // The selected handles before the command.
    std::vector<doc::Handle> selection;
    // The drawing before the command.
    doc::Shared<doc::Document> model;
};

struct UndoStack {
    static constexpr std::size_t kMaxSteps = 2000;
    static constexpr std::size_t kMaxMarks = 1000;

    // Oldest first.
    std::deque<UndoStep> steps;
    // Undone steps that REDO brings back, newest last.
    std::vector<UndoStep> redo;
    // Step counts (positions in `steps`) set by UNDO Mark, oldest first.
    std::vector<std::size_t> marks;
    // The step count when an UNDO BEgin group opened; none when no group is
    // open.
    std::optional<std::size_t> group;
    UndoControl control = UndoControl::All;
    // UNDO Auto, Combine and Layer: kept for the UNDO command, which reports
    // them and offers them as defaults; recording does not consult them.
    bool auto_undo = true;
    bool combine = true;
    bool layer = true;

    // Records a step and empties the redo list. Under control None the step
    // is dropped together with every recorded one; under One it replaces
    // them; under All it is appended, the oldest step giving way beyond
    // `kMaxSteps` (marks and the group start follow the shift).
    void push(UndoStep step);
    // Closes the open group: the steps recorded since it began become one
    // step labelled "Group" holding the drawing from before the group.
    // Answers where the group began, or none when no group was open.
    std::optional<std::size_t> end_group();
    // Sets UNDO Control. None and One also close the group without merging,
    // drop the marks and the redo list, and keep no step (None) or only the
    // newest (One).
    void set_control(UndoControl control);
    // Marks the current step count; answers the number of marks, which never
    // exceeds `kMaxMarks` (the oldest gives way).
    std::size_t add_mark();

private:
    void drop_marks_beyond(std::size_t count);
};

}  // namespace plandrix::engine
