#pragma once

// Arrowheads of dimension lines, leaders and multileaders: the kind an
// arrowhead block name stands for, and the shape of each kind at a tip.

#include <cstdint>
#include <string_view>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

enum class ArrowKind : std::uint8_t {
    ClosedFilled = 0,
    ClosedBlank = 1,
    Closed = 2,
    Dot = 3,
    DotSmall = 4,
    DotBlank = 5,
    Oblique = 6,
    ArchTick = 7,
    Open = 8,
    Open90 = 9,
    Open30 = 10,
    Origin = 11,
    Origin2 = 12,
    Small = 13,
    BoxFilled = 14,
    BoxBlank = 15,
    DatumFilled = 16,
    DatumBlank = 17,
    Integral = 18,
    None = 19,
};

// What an arrowhead draws; the caller pushes it with its own colour and width.
struct Arrowhead {
    std::vector<std::vector<doc::Vec2>> strokes;
    // Three points per triangle.
    std::vector<doc::Vec2> fill;
};

// The kind a block name stands for. Blanks around the name, leading
// underscores and every character other than an ASCII letter or digit are
// ignored, and so is case ("_Closed Blank" is closed blank); the empty name
// and names of no kind give closed filled.
ArrowKind arrow_kind(std::string_view name);

// The arrowhead of `kind` with its tip at `tip`, pointing along the unit
// vector `direction` (from its base toward the tip), `size` long. A zero or
// non-finite direction points along +x; a non-finite size counts as 0 and a
// negative one as its magnitude. Kinds beyond the last are drawn closed blank.
Arrowhead arrowhead(doc::Vec2 tip, doc::Vec2 direction, double size, ArrowKind kind);

}  // namespace plandrix::render
