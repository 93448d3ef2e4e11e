#pragma once

// Tables as geometry: the background fills of cells, the grid lines and the
// cell texts of a table laid out from its column widths, row heights, cells
// and the cell styles of its table style; a broken table is laid out part
// by part. The drawer, the DXF writer's generated table blocks and the table
// commands all use the same layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "doc/color.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/table_style.hpp"
#include "doc/vec.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// Only this many rows and columns of a table take part in layout.
inline constexpr std::size_t kTableMaxRowsOrColumns = 10'000;
// A grid of more cells is drawn as its outer frame only.
inline constexpr std::size_t kTableMaxCells = 1'000'000;

struct TableFill {
    // Bottom left, bottom right, top right, top left.
    doc::Vec2 corners[4];
    doc::Color color;
    friend bool operator==(const TableFill&, const TableFill&) = default;
};

struct TableLine {
    doc::Vec2 a, b;
    doc::Color color;
    doc::Lineweight lineweight;
    friend bool operator==(const TableLine&, const TableLine&) = default;
};

struct TableText {
    // The text style name.
    std::string style;
    std::string text;
    // The cell, as a row and column of the whole table.
    std::size_t row = 0;
    std::size_t column = 0;
    doc::Vec2 anchor;
    double height = 0.0;
    doc::Color color;
    // The cell alignment code, 1 top left to 9 bottom right.
    int align = 1;
    friend bool operator==(const TableText&, const TableText&) = default;
};

struct TableLayout {
    std::vector<TableFill> fills;
    std::vector<TableLine> lines;
    std::vector<TableText> texts;
};

// The cells that lie under a merged range without being its top-left cell,
// over the first min(count, 10,000) rows and columns.
struct TableCellGrid {
    // The grid was too large, or the marking ran out of steps; the flags
    // hold what was marked (none at all for a grid over a million cells).
    bool truncated = false;
    std::size_t rows = 0;
    std::size_t columns = 0;
    // Row by row.
    std::vector<std::uint8_t> flags;

    bool covered(std::size_t row, std::size_t column) const {
        return row < rows && column < columns && !flags.empty() && flags[row * columns + column] != 0;
    }
};

// The table style named by the table (ASCII case ignored, first match), or
// the built-in Standard values (text height 0.18, margin 0.06, title and
// header on, no cell styles) when none matches.
doc::TableStyle table_style_of(const doc::Document& document, const doc::Table& table);

TableCellGrid table_cell_grid(const doc::Table& table);

// 0, s0, s0 + s1, … (n + 1 offsets); a size that is not finite, or is
// missing from the list, counts as 0.
std::vector<double> running_offsets(const std::vector<double>& sizes, std::size_t n);

// The table as one block of rows, its break settings ignored.
TableLayout layout_single_table(const doc::Document& document, const doc::Table& table);

// The table with its break settings applied: each part laid out as a table
// of its own at its place, text rows reported as rows of the whole table.
TableLayout layout_table(const doc::Document& document, const doc::Table& table);

// Fills, then lines, then texts of the laid-out table, in the entity's
// resolved colour and width where the layout says ByLayer or ByBlock.
void draw_table(PrimitiveBuilder& builder, const DrawContext& context, const doc::Table& table,
                const ResolvedColor& color, float width);

}  // namespace plandrix::render
