#pragma once

// Saved layer states and named object groups of a drawing. The layer and
// group commands give these records their content; the document keeps them
// in list order and copies them with itself.

#include <string>
#include <vector>

#include "doc/handle.hpp"

namespace plandrix::doc {

struct LayerState {
    std::string name;
    friend bool operator==(const LayerState&, const LayerState&) = default;
};

struct ObjectGroup {
    // A name beginning with "*" marks an unnamed group.
    std::string name;
    std::string description;
    // The member entities, in group order.
    std::vector<Handle> members;
    // Selecting one member selects the whole group.
    bool selectable = true;
    friend bool operator==(const ObjectGroup&, const ObjectGroup&) = default;
};

}  // namespace plandrix::doc
