#pragma once

// What the engine needs of rendering: the sheet of a paper-space layout and
// the lines an entity is drawn with.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine::render {

// The paper of a layout's sheet.
struct Sheet {
    double width = 0.0;
    double height = 0.0;
};

// The paper of the layout's sheet, in paper units; none when no layout has
// that name.
std::optional<Sheet> sheet_setup(const doc::Document& document, std::string_view layout);

// The settings an outline draws an entity under; both leave lineweights off,
// use linetype scale 0 and Continuous as the layer linetype.
enum class DrawnPaths : std::uint8_t {
    // Block references, dimensions, multileaders: fills on, linetypes off.
    FillsNoLinetypes,
    // Pattern hatches: linetypes on (the pattern lines), fills off.
    LinetypesNoFills,
};

// The entity drawn alone, curves flattened to `tolerance`, one path per drawn
// primitive in order: a filled area as the corners of its triangles (three
// points each), every other primitive as its stroke points; a primitive with
// no points, or whose run passes the end of its point array, as an empty
// path.
std::vector<std::vector<doc::Vec2>> entity_drawn_paths(const doc::Document& document, const doc::Entity& entity,
                                                       double tolerance, DrawnPaths settings);

}  // namespace plandrix::engine::render
