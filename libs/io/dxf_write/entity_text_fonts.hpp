#pragma once

// The font measures the text writer needs to place group 10 of a justified
// text: the start of the laid-out baseline and the width of a single line.

#include <optional>
#include <string_view>

#include "doc/entity_kinds.hpp"
#include "doc/tables.hpp"

namespace plandrix::io::dxf_write {

struct TextStartParams {
    std::optional<doc::Vec2> align_pt;
    doc::Vec2 insert;
    double height = 0.0;
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;
    bool backwards = false;
    bool upside_down = false;
    int valign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
    int halign = 0;  // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
};

// The baseline start of one laid-out text in the font of the style (its font
// name alone, no big font). Aligned and fit texts answer the insertion point.
// The result may be non-finite; the caller falls back to the insertion point.
doc::Vec2 text_start_point(const doc::TextStyle& style, std::string_view text,
                           const TextStartParams& params);

// The stroke-font width of a single-line text at that height and width factor.
double text_width(std::string_view text, double height, double width_factor);

}  // namespace plandrix::io::dxf_write
