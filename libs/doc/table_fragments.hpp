#pragma once

// A broken table: its rows cut into fragments no taller than the break
// height, laid out side by side or one under another, each optionally
// repeating the label rows at the top and the last row at the bottom.

#include <cstddef>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "geom/extents.hpp"

namespace plandrix::doc {

struct TableFragment {
    std::vector<std::size_t> rows;  // table row indices, top to bottom
    Vec2 origin;                    // the fragment's top-left corner
    friend bool operator==(const TableFragment&, const TableFragment&) = default;
};

// At most this many rows are laid out, and at most this many fragments made.
inline constexpr std::size_t kMaxTableRows = 10000;
inline constexpr std::size_t kMaxTableFragments = 1000;

// True when the table has break settings that are enabled with a usable
// (positive, finite) height or per-fragment height.
bool table_breaks_active(const Table& table);

// The fragments of the table, never empty: one holding every row at the
// insertion point when breaking is not active.
std::vector<TableFragment> table_fragments(const Table& table);

// The insertion point, then, when breaking is active, every fragment's
// origin (the first repeating the insertion point).
std::vector<Vec2> table_fragment_origins(const Table& table);

// The union of the fragments' boxes, each from its origin across the usable
// column widths and down its rows' usable heights.
geom::Extents table_extents(const Table& table);

}  // namespace plandrix::doc
