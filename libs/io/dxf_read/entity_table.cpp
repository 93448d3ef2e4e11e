// ACAD_TABLE records: the grid, its cells and the system's own table extras.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/payload/table_extra.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr std::uint64_t kMaxSide = 10000;
constexpr std::uint64_t kMaxCells = 1000000;

doc::Table default_table() {
    doc::Table t;
    t.style = "Standard";
    t.text_height = 0.18;
    return t;
}

doc::TableCell read_cell(Groups c) {
    doc::TableCell cell;
    std::string text = joined_text_pieces(c);
    if (const dxf::Group* one = first_group(c, 1)) text += text_of(*one);
    cell.text = std::move(text);
    const dxf::Group* rows = first_group(c, 176);
    const dxf::Group* cols = first_group(c, 175);
    if (rows && cols) {
        const std::int64_t r = int_of(*rows);
        const std::int64_t k = int_of(*cols);
        if (r >= 1 && r <= 4294967295LL && k >= 1 && k <= 4294967295LL && !(r == 1 && k == 1))
            cell.merged = std::pair(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(k));
    }
    bool in_block = false;
    for (const dxf::Group& g : c) {
        if (g.code == 301) in_block = true;
        else if (g.code == 304) in_block = false;
        else if (g.code == 140 && !in_block) {
            const double h = real_of(g);
            if (std::isfinite(h) && h > 0.0 && h < 1e9) cell.text_height = h;
            else cell.text_height.reset();
        }
    }
    return cell;
}

}  // namespace

doc::Table read_table(Groups g, std::uint64_t& budget) {
    const std::size_t part = find_marker(g, "AcDbTable").value_or(0);
    const std::size_t header_end = find_code(g, 171, part).value_or(g.size());
    const Groups header = g.subspan(part, header_end - part);
    std::uint64_t rows = static_cast<std::uint64_t>(std::clamp<std::int64_t>(group_int_opt(header, 91).value_or(0), 0, kMaxSide));
    std::uint64_t cols = static_cast<std::uint64_t>(std::clamp<std::int64_t>(group_int_opt(header, 92).value_or(0), 0, kMaxSide));
    std::uint64_t count171 = 0;
    for (std::size_t i = part; i < g.size(); ++i)
        if (g[i].code == 171) ++count171;
    std::uint64_t n = rows * cols;
    if (n == 0 || n > kMaxCells || (n > 10000 && count171 < n)) {
        rows = cols = 0;
        n = 0;
    }
    if (budget < n) {
        doc::Table t = default_table();
        t.insert = group_point(g, 10);
        return t;
    }
    budget -= n;
    doc::Table t = default_table();
    t.insert = group_point(g, 10);
    for (const dxf::Group& grp : header) {
        if (grp.code == 141) t.row_heights.push_back(real_of(grp));
        else if (grp.code == 142) t.col_widths.push_back(real_of(grp));
    }
    const auto fix = [](std::vector<double>& v, std::uint64_t count, double fallback) {
        for (std::size_t i = 0; i < v.size() && i < count; ++i)
            if (!(std::isfinite(v[i]) && v[i] > 0.0)) v[i] = fallback;
        v.resize(count, fallback);
    };
    fix(t.row_heights, rows, 0.27);
    fix(t.col_widths, cols, 2.5);

    std::size_t area_end = g.size();
    for (std::size_t i = header_end; i < g.size(); ++i)
        if (g[i].code >= 1000) {
            area_end = i;
            break;
        }
    std::vector<doc::TableCell> cells;
    cells.reserve(n);
    std::size_t at = header_end;
    while (cells.size() < n && at < area_end) {
        std::size_t next = at + 1;
        while (next < area_end && g[next].code != 171) ++next;
        cells.push_back(read_cell(g.subspan(at, next - at)));
        at = next;
    }
    cells.resize(n);
    t.cells.assign(rows, {});
    for (std::uint64_t r = 0; r < rows; ++r)
        t.cells[r].assign(std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(r * cols)),
                          std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>((r + 1) * cols)));

    const Groups app = xdata_for_app(g, "PLANDRIX");
    std::optional<std::size_t> marker;
    for (std::size_t i = 0; i < app.size(); ++i)
        if (app[i].code == 1000 && text_is(app[i], "TABLE")) {
            marker = i;
            break;
        }
    if (marker) {
        const Groups after = app.subspan(*marker + 1);
        int ints = 0;
        bool real_seen = false;
        std::optional<std::string> style;
        t.title = t.header = false;
        t.text_height = 0.18;
        for (const dxf::Group& grp : after) {
            if (grp.code == 1070) {
                if (ints == 0) t.title = int_of(grp) != 0;
                else if (ints == 1) t.header = int_of(grp) != 0;
                ++ints;
            } else if (grp.code == 1040 && !real_seen) {
                real_seen = true;
                const double h = real_of(grp);
                t.text_height = (std::isfinite(h) && h > 0.0) ? h : 0.18;
            } else if (grp.code == 1000 && !style) {
                style = text_of(grp);
            }
        }
        t.style = style.value_or("Standard");
    } else {
        t.text_height = 0.0;
        t.style = "Standard";
        t.header = false;
        t.title = cols >= 2 && rows >= 1 && t.cells[0][0].merged &&
                  t.cells[0][0].merged->first == 1 && t.cells[0][0].merged->second == cols;
    }
    apply_table_extra(g, t);
    return t;
}

void apply_table_extra(Groups g, doc::Table& table) {
    const std::optional<std::string> text = own_xdata_text(g, "TABLEX");
    if (!text) return;
    // A refused payload leaves the table as its DXF groups made it.
    if (const auto extra = payload::table_extra_from_json(*text)) payload::apply_table_extra(*extra, table);
}

std::optional<RefusedText> refused_table_extra(Groups g) {
    std::optional<std::string> text = own_xdata_text(g, "TABLEX");
    if (!text) return std::nullopt;
    const auto extra = payload::table_extra_from_json(*text);
    if (extra) return std::nullopt;
    return RefusedText{std::move(*text), extra.error().message};
}

}  // namespace plandrix::io::dxf_read
