#pragma once

// The font measures the text writer needs to place group 10 of a justified
// text: the start of the laid-out baseline and the width of a single line.
// The font library is not in this tree yet: until it is, the start point is
// the stored insertion point (so the stored point is always written, which
// keeps every text exactly as read) and the width is the drawing model's
// estimate of 0.9 × height per character.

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
    int valign = 0;
    int halign = 0;
};

// The baseline start of one laid-out text in the style's font.
doc::Vec2 text_start_point(const doc::TextStyle& style, std::string_view text,
                           const TextStartParams& params);

// The width of a single-line text at that height and width factor.
double text_width(std::string_view text, double height, double width_factor);

}  // namespace plandrix::io::dxf_write
