#pragma once

// What the entity list reader hands on: entities with the owner and space
// facts needed to place them. The notes it leaves for later passes live in
// the reader context.

#include <optional>
#include <string>

#include "doc/entity.hpp"
#include "io/dxf_read/context.hpp"

namespace plandrix::io::dxf_read {

// One entity read from an entity list.
struct EntityItem {
    // The record's owner handle text (group 330 outside group lists and
    // before the extended data), as written.
    std::optional<std::string> owner;
    // Group 67 holds 1.
    bool paper_space = false;
    doc::Entity entity;
};

}  // namespace plandrix::io::dxf_read
