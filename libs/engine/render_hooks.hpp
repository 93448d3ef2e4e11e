#pragma once

// What the session needs of rendering: the sheet of a paper-space layout.
// Rendering provides `sheet_setup`; until it is part of the engine no sheet
// is known, and a layout is framed by the drawing limits.

#include <optional>
#include <string_view>

#include "doc/document.hpp"

namespace plandrix::engine::render {

// The paper of a layout's sheet.
struct Sheet {
    double width = 0.0;
    double height = 0.0;
};

inline std::optional<Sheet> sheet_setup(const doc::Document& /*document*/, std::string_view /*layout*/) {
    return std::nullopt;
}

}  // namespace plandrix::engine::render
