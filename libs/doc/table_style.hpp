#pragma once

// Table styles and their cell styles.
//
// Three cell styles always exist by name, Title, Header and Data: a table
// style derives them from its own text height and margin unless it stores a
// version of its own. A table style may store further custom cell styles, at
// most `TableStyle::kMaxCellStyles` of them. Cell style names are compared
// ignoring ASCII case.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity.hpp"
#include "doc/error.hpp"

namespace plandrix::doc {

// How numeric cell values are written.
enum class CellFormat : std::uint8_t { General, Decimal, Percent, Text };

// "general", "decimal", "percent", "text".
std::string_view cell_format_name(CellFormat format);

// One border line of a cell.
struct CellBorder {
    bool visible = true;
    Color color = Color::by_block();
    Lineweight lineweight{Lineweight::ByBlock{}};

    friend bool operator==(const CellBorder&, const CellBorder&) = default;

    // {visible, color, lineweight}
    nlohmann::json to_json() const;
    static std::expected<CellBorder, JsonError> from_json(const nlohmann::json& j);
};

// The six borders of a cell style.
struct CellBorders {
    CellBorder top;
    CellBorder inside_h;
    CellBorder bottom;
    CellBorder left;
    CellBorder inside_v;
    CellBorder right;

    friend bool operator==(const CellBorders&, const CellBorders&) = default;

    // {top, insideH, bottom, left, insideV, right}
    nlohmann::json to_json() const;
    static std::expected<CellBorders, JsonError> from_json(const nlohmann::json& j);
};

// A default-constructed cell style is the default "Data" style.
struct CellStyle {
    std::string name = "Data";
    std::string text_style = "Standard";
    double text_height = 0.18;
    Color text_color = Color::by_block();
    // The background fill; none fills nothing.
    std::optional<Color> fill;
    // Anchor 1 to 9 row by row: 1 top left, 5 middle centre, 9 bottom right.
    std::uint8_t align = 4;
    double margin_h = 0.06;
    double margin_v = 0.06;
    CellBorders borders;
    CellFormat format = CellFormat::General;
    // Decimals of numbers, 0 to 8.
    std::uint8_t precision = 2;
    // The row is drawn as merged cells.
    bool merge = false;

    friend bool operator==(const CellStyle&, const CellStyle&) = default;

    // The style brought into range: a text height that is not positive and
    // finite becomes 0.18, margins that are negative or not finite become 0
    // (both capped at 1e9), an alignment outside 1 to 9 becomes 4, precision
    // is capped at 8; the name is trimmed and cut to 255 characters and a
    // blank text style becomes "Standard".
    static CellStyle normalise(CellStyle style);

    // {name, textStyle, textHeight, textColor, fill, align, marginH, marginV,
    // borders, format, precision, merge}; no fill is written as null.
    nlohmann::json to_json() const;
    // The object form (absent keys take the default style's values, unknown
    // keys are skipped) or the array of the values in field order. Values are
    // not brought into range here.
    static std::expected<CellStyle, JsonError> from_json(const nlohmann::json& j);
};

// True for Title, Header and Data in any ASCII case (not trimmed).
bool is_builtin_cell_style_name(std::string_view name);

// A default-constructed table style is "Standard".
struct TableStyle {
    static constexpr std::size_t kMaxCellStyles = 64;

    std::string name = "Standard";
    double text_height = 0.18;
    // The cell margin.
    double margin = 0.06;
    // Tables start with a title row.
    bool title = true;
    // Tables have a header row.
    bool header = true;
    // The stored cell styles, in the order they were added.
    std::vector<CellStyle> cell_styles;

    friend bool operator==(const TableStyle&, const TableStyle&) = default;

    static TableStyle standard() { return TableStyle{}; }

    // The derived Title, Header or Data style (name in any ASCII case), none
    // for any other name.
    std::optional<CellStyle> builtin_cell_style(std::string_view name) const;
    // The stored style of that name, else the derived built-in one, else the
    // Data style (stored or derived). Never fails.
    CellStyle cell_style(std::string_view name) const;
    // Whether the name is a built-in or a stored style.
    bool has_cell_style(std::string_view name) const;
    // Stores the style, normalised, in place of any stored style of the same
    // name. A Title, Header or Data style equal to the derived one is not
    // stored, so the table style goes back to deriving it. A new name when
    // `kMaxCellStyles` are stored already is refused and nothing changes.
    [[nodiscard]] std::expected<void, DocError> set_cell_style(CellStyle style);
    // "Title", "Header", "Data", then the stored custom styles in order.
    std::vector<std::string> cell_style_names() const;

    // {name, textHeight, margin, title, header, cellStyles}
    nlohmann::json to_json() const;
    // The object form (absent keys take the Standard values, unknown keys are
    // skipped) or the array of the values in field order. The cell styles
    // are taken as they are written.
    static std::expected<TableStyle, JsonError> from_json(const nlohmann::json& j);
};

}  // namespace plandrix::doc
