#pragma once

// Linetypes and the reader of linetype definition (.lin) files.
//
// The same records hold the linetypes of a drawing, the built-in list and
// what the DXF reader and writer exchange. The reader never fails as a
// whole: every fault becomes a numbered problem line and the definition at
// fault is skipped. The line cutting, the header check and the capped
// problem list are shared with the hatch-pattern reader.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/error.hpp"
#include "doc/vec.hpp"

namespace plandrix::doc {

// One element of a linetype's repeating pattern.
struct LinetypeElement {
    // Signed length in drawing units: positive a dash, negative a gap, zero
    // a dot.
    double length = 0.0;
    // Text drawn along the line here, in text style `style`.
    std::optional<std::string> text;
    // Number of a shape drawn here.
    std::optional<std::uint16_t> shape;
    std::optional<std::string> style;
    // Scale of the text or shape, greater than 0.
    double scale = 1.0;
    // Rotation of the text or shape in radians: from the drawing's X axis
    // when `absolute`, else from the line's direction.
    double rotation = 0.0;
    // x along the line, y across it.
    Vec2 offset;
    bool absolute = false;

    friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

struct Linetype {
    std::string name;
    std::string description;
    std::vector<LinetypeElement> pattern;

    friend bool operator==(const Linetype&, const Linetype&) = default;
};

// The result of reading one .lin file: the linetypes in file order and the
// problems ("line 3: ...") in the order met.
struct LinetypeFile {
    std::vector<Linetype> linetypes;
    std::vector<std::string> problems;
};

// Reads the whole text of a .lin file (UTF-8). Cannot fail.
LinetypeFile parse_lin_file(std::string_view text);

// The name and description of a definition header.
struct DefinitionHeader {
    std::string name;
    std::string description;
};

// Checks a definition header, given the text after its leading "*":
// "NAME,description". Fails with "a definition without a name" or "a
// definition name that is too long or has control characters".
std::expected<DefinitionHeader, DocError> check_definition_name(std::string_view header);

// Appends "line {line}: {message}" while the list holds fewer than 100
// problems, then "more problems not listed" once; later problems are dropped.
void add_problem(std::vector<std::string>& problems, std::size_t line, std::string_view message);

// The lines of a definition file: leading byte-order marks removed, cut at
// line feeds (a carriage return before one dropped), each trimmed of white
// space. Line number n is element n - 1.
std::vector<std::string_view> definition_file_lines(std::string_view text);

// The 19 linetypes of the built-in library in library order (BORDER first,
// ZIGZAG last), in inches, newly built on each call.
std::vector<Linetype> builtin_linetypes();

// The same linetypes in millimetres: every element's length and offset
// times 25.4, and its scale too when it carries a text or a shape. For a
// drawing whose MEASUREMENT reads as the integer 1.
std::vector<Linetype> builtin_linetypes_to_metric(std::vector<Linetype> linetypes);

// The most characters a definition file line may have.
inline constexpr std::size_t kMaxDefinitionLineChars = 4096;

}  // namespace plandrix::doc
