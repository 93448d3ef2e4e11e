#pragma once

// Saved layer states and named object groups of a drawing. The layer and
// group commands give these records their content; the document keeps them
// in list order and copies them with itself.

#include <string>

namespace plandrix::doc {

struct LayerState {
    std::string name;
    friend bool operator==(const LayerState&, const LayerState&) = default;
};

struct ObjectGroup {
    std::string name;
    friend bool operator==(const ObjectGroup&, const ObjectGroup&) = default;
};

}  // namespace plandrix::doc
