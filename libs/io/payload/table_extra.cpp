#include "io/payload/table_extra.hpp"

#include <algorithm>

#include "doc/text.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxBreakEntries = 1000;
constexpr std::size_t kMaxStyleChars = 255;
constexpr std::size_t kMaxFormulaChars = 1024;
constexpr std::size_t kMaxLinkPathBytes = 4096;

constexpr std::string_view kDirections[] = {"right", "left", "down"};

PayloadError refused(std::string message) { return PayloadError{std::move(message)}; }

std::size_t char_count(std::string_view s) {
    return static_cast<std::size_t>(std::ranges::count_if(s, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `n` characters (not bytes) of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == n) return std::string(s.substr(0, i));
            ++seen;
        }
    }
    return std::string(s);
}

// A name as a string, or as an object whose single member is the name with
// the value null.
Read<doc::BreakDirection> read_direction(const json& v) {
    PAYLOAD_TRY(const std::string name, read_variant_name(v));
    for (std::size_t i = 0; i < std::size(kDirections); ++i)
        if (name == kDirections[i]) return static_cast<doc::BreakDirection>(i);
    return std::unexpected(refused("unknown variant `" + name + "`, expected one of `right`, `left`, `down`"));
}

Read<std::optional<std::string>> read_optional_string(const json& v) {
    if (v.is_null()) return std::optional<std::string>{};
    PAYLOAD_TRY(std::string s, read_string(v));
    return std::optional<std::string>(std::move(s));
}

Read<TableExtraCell> read_cell(const json& v) {
    if (!v.is_array() || v.size() != 4) return std::unexpected(refused("a cell entry is an array of four values"));
    TableExtraCell c;
    PAYLOAD_TRY(c.row, read_unsigned(v[0], UINT64_MAX));
    PAYLOAD_TRY(c.column, read_unsigned(v[1], UINT64_MAX));
    PAYLOAD_TRY(c.style, read_string(v[2]));
    PAYLOAD_TRY(c.formula, read_optional_string(v[3]));
    return c;
}

Read<double> read_number(const json& v) { return read_f64(v); }

// A record reader that also takes null, as none.
template <class T>
auto nullable(Read<T> (*read)(const json&)) {
    return [read](const json& x) -> Read<std::optional<T>> {
        if (x.is_null()) return std::optional<T>{};
        PAYLOAD_TRY(T one, read(x));
        return std::optional<T>(std::move(one));
    };
}

}  // namespace

void write_table_break(JsonWriter& w, const doc::TableBreak& b) {
    w.begin_object();
    w.key("enabled").boolean(b.enabled);
    w.key("direction").string(kDirections[static_cast<std::size_t>(b.direction) % 3]);
    w.key("repeatTop").boolean(b.repeat_top);
    w.key("repeatBottom").boolean(b.repeat_bottom);
    w.key("height").f64(b.height, 0.0);
    w.key("heights").begin_array();
    for (double h : b.heights) w.f64(h, 0.0);
    w.end_array();
    w.key("spacing").f64(b.spacing, 0.5);
    w.key("offsets").begin_array();
    for (const doc::Vec2& p : b.offsets) write_vec2(w, p);
    w.end_array();
    w.end_object();
}

Read<doc::TableBreak> read_table_break(const json& v) {
    PAYLOAD_TRY(const RecordReader r, RecordReader::open(v, {"enabled", "direction", "repeatTop", "repeatBottom",
                                                              "height", "heights", "spacing", "offsets"},
                                                         0));
    doc::TableBreak b;
    PAYLOAD_TRY(b.enabled, member_or(r, "enabled", false, read_bool));
    PAYLOAD_TRY(b.direction, member_or(r, "direction", doc::BreakDirection::Right, read_direction));
    PAYLOAD_TRY(b.repeat_top, member_or(r, "repeatTop", true, read_bool));
    PAYLOAD_TRY(b.repeat_bottom, member_or(r, "repeatBottom", false, read_bool));
    PAYLOAD_TRY(b.height, member_or(r, "height", 0.0, read_number));
    PAYLOAD_TRY(b.heights, member_or(r, "heights", std::vector<double>{},
                                     [](const json& x) { return read_list<double>(x, read_number); }));
    PAYLOAD_TRY(b.spacing, member_or(r, "spacing", 0.5, read_number));
    PAYLOAD_TRY(b.offsets, member_or(r, "offsets", std::vector<doc::Vec2>{},
                                     [](const json& x) { return read_list<doc::Vec2>(x, read_vec2); }));
    return b;
}

void write_data_link(JsonWriter& w, const doc::DataLink& link) {
    w.begin_object().key("path").string(link.path).key("startRow").u64(link.start_row).end_object();
}

Read<doc::DataLink> read_data_link(const json& v) {
    PAYLOAD_TRY(const RecordReader r, RecordReader::open(v, {"path", "startRow"}, 0));
    doc::DataLink link;
    PAYLOAD_TRY(link.path, member_or(r, "path", std::string{}, read_string));
    PAYLOAD_TRY(link.start_row, member_or(r, "startRow", std::uint64_t{0},
                                          [](const json& x) { return read_unsigned(x, UINT64_MAX); }));
    return link;
}

std::optional<std::string> table_extra_text(const doc::Table& table) {
    bool any_cell = false;
    for (const auto& row : table.cells)
        for (const doc::TableCell& cell : row) any_cell = any_cell || !cell.style.empty() || cell.formula;
    if (table.row_styles.empty() && !any_cell && !table.breaks && !table.data_link) return std::nullopt;

    JsonWriter w;
    w.begin_object().key("v").u64(1);
    if (!table.row_styles.empty()) {
        w.key("rows").begin_array();
        for (const std::string& name : table.row_styles) w.string(name);
        w.end_array();
    }
    if (any_cell) {
        w.key("cells").begin_array();
        for (std::size_t r = 0; r < table.cells.size(); ++r)
            for (std::size_t c = 0; c < table.cells[r].size(); ++c) {
                const doc::TableCell& cell = table.cells[r][c];
                if (cell.style.empty() && !cell.formula) continue;
                w.begin_array().u64(r).u64(c).string(cell.style);
                if (cell.formula) w.string(*cell.formula);
                else w.null();
                w.end_array();
            }
        w.end_array();
    }
    if (table.breaks) {
        w.key("breaks");
        write_table_break(w, *table.breaks);
    }
    if (table.data_link) {
        w.key("link");
        write_data_link(w, *table.data_link);
    }
    w.end_object();
    return w.take();
}

Read<TableExtra> table_extra_from_json(std::string_view text) {
    PAYLOAD_TRY(const json value, parse_json(text));
    PAYLOAD_TRY(const RecordReader r, RecordReader::open(value, {"v", "rows", "cells", "breaks", "link"}, 1));
    PAYLOAD_TRY(const json* version, r.need("v"));
    PAYLOAD_TRY(const std::uint64_t v, read_unsigned(*version, 0xFFFFFFFFu));
    TableExtra out;
    PAYLOAD_TRY(out.rows, member_or(r, "rows", std::vector<std::string>{},
                                    [](const json& x) { return read_list<std::string>(x, read_string); }));
    PAYLOAD_TRY(out.cells, member_or(r, "cells", std::vector<TableExtraCell>{},
                                     [](const json& x) { return read_list<TableExtraCell>(x, read_cell); }));
    PAYLOAD_TRY(out.breaks, member_or(r, "breaks", std::optional<doc::TableBreak>{}, nullable<doc::TableBreak>(read_table_break)));
    PAYLOAD_TRY(out.link, member_or(r, "link", std::optional<doc::DataLink>{}, nullable<doc::DataLink>(read_data_link)));
    if (v != 1) return std::unexpected(refused("unsupported table extras version " + std::to_string(v)));
    return out;
}

void apply_table_extra(const TableExtra& extra, doc::Table& table) {
    table.row_styles.clear();
    for (std::size_t i = 0; i < extra.rows.size() && i < table.cells.size(); ++i)
        table.row_styles.push_back(first_chars(extra.rows[i], kMaxStyleChars));
    for (const TableExtraCell& entry : extra.cells) {
        if (entry.row >= table.cells.size() || entry.column >= table.cells[entry.row].size()) continue;
        doc::TableCell& cell = table.cells[entry.row][entry.column];
        cell.style = first_chars(entry.style, kMaxStyleChars);
        if (entry.formula && char_count(*entry.formula) <= kMaxFormulaChars) cell.formula = entry.formula;
        else cell.formula.reset();
    }
    table.breaks = extra.breaks;
    if (table.breaks) {
        if (table.breaks->heights.size() > kMaxBreakEntries) table.breaks->heights.resize(kMaxBreakEntries);
        if (table.breaks->offsets.size() > kMaxBreakEntries) table.breaks->offsets.resize(kMaxBreakEntries);
    }
    table.data_link.reset();
    if (extra.link && !doc::text::trim(extra.link->path).empty() && extra.link->path.size() <= kMaxLinkPathBytes)
        table.data_link = extra.link;
}

}  // namespace plandrix::io::payload
