#pragma once

// The text form of a feature control frame: rows separated by "^J", cells
// by "%%v", tolerancing symbols as letters of the GDT symbol font inside
// "{\Fgdt;" ... "}". Built from a structured description for the tolerance
// command and parsed back, from this or any other program, for drawing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plandrix::doc {

enum class ToleranceSymbol : std::uint8_t {
    Position = 0,
    Concentricity,
    Symmetry,
    Parallelism,
    Perpendicularity,
    Angularity,
    Cylindricity,
    Flatness,
    Circularity,
    Straightness,
    SurfaceProfile,
    LineProfile,
    CircularRunout,
    TotalRunout,
    Diameter,
    MaximumMaterial,
    LeastMaterial,
    RegardlessOfSize,
    Projected,
};

// Blanks, hyphens and underscores dropped and the rest lower-cased, a name
// of the symbol table ("True Position", "mmc", "⌀"); single letters only as
// m, l and s.
std::optional<ToleranceSymbol> tolerance_symbol_from_name(std::string_view name);
// The symbol a lower-case letter draws in the GDT font.
std::optional<ToleranceSymbol> tolerance_symbol_from_letter(char32_t c);

struct FcfValue {
    std::string value;
    std::optional<std::string> material;  // a material condition's name
    bool diameter = false;
};

struct FcfDatum {
    std::string text;
    std::optional<std::string> material;
};

struct FcfRow {
    std::optional<ToleranceSymbol> symbol;
    std::optional<FcfValue> tol1;
    std::optional<FcfValue> tol2;
    std::vector<FcfDatum> datums;  // the first 3 are used
};

struct FcfSpec {
    std::vector<FcfRow> rows;  // the first 8 are used
    std::string height;        // of the projected tolerance zone
    bool projected = false;
    std::string datum_id;
};

// Escapes backslashes and braces, turns "^" and line breaks into blanks and
// "%" into "%%%"; only the first 256 characters are kept.
std::string escape_fcf_text(std::string_view text);
// A tolerance value cell: diameter sign, escaped value, material symbol.
std::string fcf_value_text(const std::optional<FcfValue>& value);
std::string fcf_text(const FcfSpec& spec);

struct FcfPiece {
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Symbol {
        ToleranceSymbol symbol = ToleranceSymbol::Position;
        friend bool operator==(const Symbol&, const Symbol&) = default;
    };
    std::variant<Text, Symbol> value;
    friend bool operator==(const FcfPiece&, const FcfPiece&) = default;
};
using FcfCell = std::vector<FcfPiece>;
using FcfRowCells = std::vector<FcfCell>;
using FcfRows = std::vector<FcfRowCells>;

// Rows of cells of pieces; at most 8 rows of 12 cells. Empty cells and rows
// are kept.
FcfRows parse_fcf_text(std::string_view text);
// Adds the piece to the last cell of the last row, joining it to a text
// piece before it.
void fcf_append_piece(FcfRows& rows, FcfPiece piece);

}  // namespace plandrix::doc
