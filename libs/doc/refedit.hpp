#pragma once

// The state of an in-place reference edit, present in a document while a
// block reference is edited where it stands. The block editing commands fill
// it; saving uses it to write the drawing as it was before the edit.

#include <optional>
#include <vector>

#include "doc/handle.hpp"

namespace plandrix::doc {

struct RefEditState {
    // Entries of the edit's working set; an entry may stand for a temporary
    // entity that the edit placed in the drawing.
    std::vector<std::optional<Handle>> working_set;
    // Further temporary entities placed by the edit.
    std::vector<Handle> temporaries;
    // The block reference being edited and its visible flag from before.
    Handle reference;
    bool reference_visible = true;

    friend bool operator==(const RefEditState&, const RefEditState&) = default;
};

}  // namespace plandrix::doc
