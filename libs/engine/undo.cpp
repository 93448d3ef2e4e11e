#include "engine/undo.hpp"

#include <algorithm>
#include <utility>

namespace plandrix::engine {

void UndoStack::drop_marks_beyond(std::size_t count) {
    std::erase_if(marks, [count](std::size_t m) { return m > count; });
}

void UndoStack::push(UndoStep step) {
    redo.clear();
    switch (control) {
        case UndoControl::None:
            steps.clear();
            return;
        case UndoControl::One:
            steps.clear();
            steps.push_back(std::move(step));
            return;
        case UndoControl::All:
            break;
    }

    const std::size_t before = steps.size();
    drop_marks_beyond(before);
    if (group && *group > before) group = before;
    steps.push_back(std::move(step));

    if (steps.size() > kMaxSteps) {
        const std::size_t removed = steps.size() - kMaxSteps;
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(removed));
        auto lower = [removed](std::size_t m) { return m > removed ? m - removed : 0; };
        for (std::size_t& m : marks) m = lower(m);
        if (group) group = lower(*group);
    }
}

std::optional<std::size_t> UndoStack::end_group() {
    const std::optional<std::size_t> start = std::exchange(group, std::nullopt);
    if (!start) return std::nullopt;
    const std::size_t a = *start;
    if (steps.size() > a) {
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(a) + 1, steps.end());
        steps[a].label = "Group";
    }
    drop_marks_beyond(a);
    return a;
}

void UndoStack::set_control(UndoControl value) {
    control = value;
    if (value == UndoControl::All) return;
    group.reset();
    marks.clear();
    redo.clear();
    const std::size_t keep = value == UndoControl::One ? std::min<std::size_t>(steps.size(), 1) : 0;
    steps.erase(steps.begin(), steps.end() - static_cast<std::ptrdiff_t>(keep));
}

std::size_t UndoStack::add_mark() {
    drop_marks_beyond(steps.size());
    marks.push_back(steps.size());
    if (marks.size() > kMaxMarks) marks.erase(marks.begin());
    return marks.size();
}

}  // namespace plandrix::engine
