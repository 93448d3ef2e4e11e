#pragma once

// What a table carries beyond its DXF record, as the JSON text kept in its
// own extended data after the TABLEX marker: the cell style name of each
// row, the style and formula of single cells, the break settings and the
// data link.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

struct TableExtraCell {
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    std::string style;
    std::optional<std::string> formula;
    friend bool operator==(const TableExtraCell&, const TableExtraCell&) = default;
};

struct TableExtra {
    std::vector<std::string> rows;
    std::vector<TableExtraCell> cells;
    std::optional<doc::TableBreak> breaks;
    std::optional<doc::DataLink> link;
    friend bool operator==(const TableExtra&, const TableExtra&) = default;
};

// {"enabled","direction","repeatTop","repeatBottom","height","heights",
// "spacing","offsets"}; a number that is not finite is written as the
// member's default.
void write_table_break(JsonWriter& w, const doc::TableBreak& b);
// Missing members take the payload defaults (repeat top on, spacing 0.5).
Read<doc::TableBreak> read_table_break(const nlohmann::json& v);
// {"path","startRow"}
void write_data_link(JsonWriter& w, const doc::DataLink& link);
Read<doc::DataLink> read_data_link(const nlohmann::json& v);

// The payload text of a table: {"v":1, then "rows", "cells", "breaks" and
// "link" where the table has them}; none when it has none of them.
std::optional<std::string> table_extra_text(const doc::Table& table);
// The record of a whole text; a version other than 1 is refused.
Read<TableExtra> table_extra_from_json(std::string_view text);
// Puts the payload's row styles, cell styles and formulas, break settings
// and data link into the table, within the table's grid and the payload's
// length limits.
void apply_table_extra(const TableExtra& extra, doc::Table& table);

}  // namespace plandrix::io::payload
