#include "doc/table_fragments.hpp"

#include <algorithm>
#include <cmath>

namespace plandrix::doc {

namespace {

// Sizes that are not positive and finite count as 0.
double usable(double v) { return v > 0.0 && std::isfinite(v) ? v : 0.0; }

double row_height(const Table& table, std::size_t row) {
    return row < table.row_heights.size() ? usable(table.row_heights[row]) : 0.0;
}

double rows_height(const Table& table, const std::vector<std::size_t>& rows) {
    double sum = 0.0;
    for (const std::size_t r : rows) sum += row_height(table, r);
    return sum;
}

double usable_width(const Table& table) {
    double w = 0.0;
    for (const double c : table.col_widths) w += usable(c);
    return w;
}

std::vector<std::size_t> row_range(std::size_t begin, std::size_t end) {
    std::vector<std::size_t> rows;
    for (std::size_t r = begin; r < end; ++r) rows.push_back(r);
    return rows;
}

// The rows of each fragment, before any is placed.
std::vector<std::vector<std::size_t>> cut_rows(const Table& table, const TableBreak& breaks) {
    const std::size_t all = table.row_heights.size();
    const std::size_t n = std::min(all, kMaxTableRows);
    const std::size_t labels = std::min<std::size_t>(std::size_t{table.title} + std::size_t{table.header}, all);

    const bool bottom = breaks.repeat_bottom && n > labels + 1;
    const double bottom_height = bottom ? row_height(table, n - 1) : 0.0;
    const std::size_t body_end = bottom ? n - 1 : n;

    std::vector<std::vector<std::size_t>> cuts;
    std::size_t next = labels;
    while (next < body_end) {
        if (cuts.size() == kMaxTableFragments) {
            for (; next < body_end; ++next) cuts.back().push_back(next);
            break;
        }
        const std::size_t f = cuts.size();
        const double limit = f < breaks.heights.size() && usable(breaks.heights[f]) > 0.0 ? breaks.heights[f]
                                                                                          : usable(breaks.height);
        std::vector<std::size_t> rows;
        if (f == 0 || breaks.repeat_top) rows = row_range(0, labels);
        double used = rows_height(table, rows) + bottom_height;
        bool took_body = false;
        while (next < body_end) {
            const double h = row_height(table, next);
            if (limit > 0.0 && used + h > limit + 1e-9 && took_body) break;
            rows.push_back(next++);
            used += h;
            took_body = true;
        }
        cuts.push_back(std::move(rows));
    }
    if (cuts.empty()) return {row_range(0, n)};
    if (bottom)
        for (auto& rows : cuts) rows.push_back(n - 1);
    return cuts;
}

}  // namespace

bool table_breaks_active(const Table& table) {
    if (!table.breaks || !table.breaks->enabled) return false;
    const TableBreak& b = *table.breaks;
    return usable(b.height) > 0.0 || std::any_of(b.heights.begin(), b.heights.end(), [](double h) { return usable(h) > 0.0; });
}

std::vector<TableFragment> table_fragments(const Table& table) {
    const Vec2 insert = table.insert.xy();
    if (!table_breaks_active(table))
        return {TableFragment{row_range(0, std::min(table.row_heights.size(), kMaxTableRows)), insert}};

    const TableBreak& breaks = *table.breaks;
    const double step = usable_width(table) + usable(breaks.spacing);
    std::vector<TableFragment> fragments;
    Vec2 cursor = insert;
    for (auto& rows : cut_rows(table, breaks)) {
        if (!fragments.empty()) {
            switch (breaks.direction) {
                case BreakDirection::Right: cursor.x += step; break;
                case BreakDirection::Left: cursor.x -= step; break;
                case BreakDirection::Down:
                    cursor.y -= rows_height(table, fragments.back().rows) + usable(breaks.spacing);
                    break;
            }
        }
        Vec2 origin = cursor;
        const std::size_t i = fragments.size();
        if (i > 0 && i - 1 < breaks.offsets.size() && breaks.offsets[i - 1].is_finite())
            origin = cursor + breaks.offsets[i - 1];
        fragments.push_back(TableFragment{std::move(rows), origin});
    }
    return fragments;
}

std::vector<Vec2> table_fragment_origins(const Table& table) {
    std::vector<Vec2> origins{table.insert.xy()};
    if (table_breaks_active(table))
        for (const TableFragment& f : table_fragments(table)) origins.push_back(f.origin);
    return origins;
}

geom::Extents table_extents(const Table& table) {
    const double w = usable_width(table);
    geom::Extents box;
    for (const TableFragment& f : table_fragments(table)) {
        box.add(f.origin);
        box.add(Vec2{f.origin.x + w, f.origin.y - rows_height(table, f.rows)});
    }
    return box;
}

}  // namespace plandrix::doc
