#pragma once

// Hatch pattern definitions and the library of built-in patterns.
//
// A pattern is a named set of line families; the same record holds a
// built-in pattern, a pattern read from a .pat file and an entry of the
// engine's table of user patterns. The library values are in inches and
// degrees; a metric drawing gets them converted to millimetres.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace plandrix::doc {

class Document;

// One named hatch pattern.
struct HatchPattern {
    // ASCII letters upper-cased when read from a file.
    std::string name;
    // At most 255 characters, no control characters.
    std::string description;
    // The line families in order. Never empty for a pattern read from a
    // file; the built-in SOLID has none and stands for a solid fill.
    std::vector<PatternLine> lines;

    friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

// The names other modules use for the same record.
using HatchPatternDef = HatchPattern;
using PatternDef = HatchPattern;

// The 23 built-in patterns in library order (SOLID first, AR-SAND last),
// newly built on each call.
std::vector<HatchPattern> builtin_hatch_patterns();

// The built-in pattern of that name (ASCII case ignored), in inches.
std::optional<HatchPattern> builtin_hatch_pattern(std::string_view name);

// The built-in pattern of that name sized for `drawing`: every length
// multiplied by 25.4 when its MEASUREMENT reads as the integer 1, as
// defined otherwise. Angles are never changed.
std::optional<HatchPattern> builtin_hatch_pattern_for_drawing(const Document& drawing, std::string_view name);

// The first pattern of `patterns` whose name equals `name` with ASCII
// letters compared without regard to case (everything else exactly).
std::optional<HatchPattern> find_pattern(std::span<const HatchPattern> patterns, std::string_view name);

}  // namespace plandrix::doc
