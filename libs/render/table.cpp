#include "render/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "doc/table_fragments.hpp"
#include "doc/text.hpp"
#include "fonts/font.hpp"
#include "fonts/text_layout.hpp"
#include "render/display_attributes.hpp"
#include "render/text_draw.hpp"
#include "render/text_layout.hpp"

namespace plandrix::render {

namespace {

constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();

std::size_t capped(std::size_t n) { return std::min(n, kTableMaxRowsOrColumns); }

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

// The names a row takes when neither the cell nor the row's style names one.
std::string_view default_row_style(const doc::Table& table, std::size_t row) {
    if (table.title && row == 0) return "Title";
    const std::size_t header_row = table.title ? 1 : 0;
    if (table.header && row == header_row) return "Header";
    return "Data";
}

// The row's entry of row_styles, trimmed, when it names one, else its
// default by the title and header flags.
std::string_view effective_row_style(const doc::Table& table, std::size_t row) {
    if (row < table.row_styles.size()) {
        const std::string_view named = doc::text::trim(table.row_styles[row]);
        if (!named.empty()) return named;
    }
    return default_row_style(table, row);
}

const doc::TableCell* cell_at(const doc::Table& table, std::size_t row, std::size_t column) {
    if (row >= table.cells.size() || column >= table.cells[row].size()) return nullptr;
    return &table.cells[row][column];
}

bool same_lineweight(const doc::Lineweight& a, const doc::Lineweight& b) { return a == b; }

// Appends a line, or extends the last one when the new one continues it
// along the same direction in the same colour and lineweight.
void append_line(std::vector<TableLine>& lines, doc::Vec2 a, doc::Vec2 b, const doc::CellBorder& border) {
    if (!lines.empty()) {
        TableLine& last = lines.back();
        if (last.b.x == a.x && last.b.y == a.y && last.color == border.color &&
            same_lineweight(last.lineweight, border.lineweight)) {
            const double lx = last.b.x - last.a.x, ly = last.b.y - last.a.y;
            const double nx = b.x - a.x, ny = b.y - a.y;
            const double cross = lx * ny - ly * nx;
            if (std::abs(cross) <= (std::hypot(lx, ly) * std::hypot(nx, ny) + 1.0) * 1e-12) {
                last.b = b;
                return;
            }
        }
    }
    lines.push_back(TableLine{a, b, border.color, border.lineweight});
}

// The border between two neighbouring entries (either may be missing):
// the inside border of a shared style, else the second one's near border,
// shown only when both near borders are.
const doc::CellBorder* border_between(const std::vector<doc::CellStyle>& styles, std::uint32_t style_a,
                                      std::uint32_t style_b, bool have_a, bool have_b, bool horizontal,
                                      doc::CellBorder& scratch) {
    auto far_side = [&](const doc::CellStyle& s) -> const doc::CellBorder& {
        return horizontal ? s.borders.bottom : s.borders.right;
    };
    auto near_side = [&](const doc::CellStyle& s) -> const doc::CellBorder& {
        return horizontal ? s.borders.top : s.borders.left;
    };
    if (have_a && have_b) {
        const doc::CellStyle& a = styles[style_a];
        const doc::CellStyle& b = styles[style_b];
        if (style_a == style_b) return horizontal ? &a.borders.inside_h : &a.borders.inside_v;
        scratch = near_side(b);
        scratch.visible = far_side(a).visible && near_side(b).visible;
        return &scratch;
    }
    if (have_a) return &far_side(styles[style_a]);
    if (have_b) return &near_side(styles[style_b]);
    return nullptr;
}

struct Entry {
    std::size_t row, column, row_span, column_span;
    std::uint32_t style;
};

TableLayout frame_only(double x0, double y0, double width, double height) {
    TableLayout out;
    const doc::Vec2 corners[5] = {{x0, y0}, {x0 + width, y0}, {x0 + width, y0 - height}, {x0, y0 - height}, {x0, y0}};
    for (int i = 0; i < 4; ++i)
        out.lines.push_back(TableLine{corners[i], corners[i + 1], doc::Color::by_block(),
                                      doc::Lineweight{doc::Lineweight::ByBlock{}}});
    return out;
}

// A part of a broken table as a table of its own.
doc::Table part_table(const doc::Table& table, const doc::TableFragment& part, std::size_t columns) {
    doc::Table out;
    out.insert = {part.origin.x, part.origin.y, table.insert.z};
    out.col_widths = table.col_widths;
    out.style = table.style;
    out.text_height = table.text_height;
    out.title = false;
    out.header = false;
    const std::size_t n = part.rows.size();
    const bool cut = n * columns <= kTableMaxCells;
    out.row_heights.reserve(n);
    out.cells.reserve(n);
    out.row_styles.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = part.rows[k];
        out.row_heights.push_back(row < table.row_heights.size() ? table.row_heights[row] : 0.0);
        std::vector<doc::TableCell> cells = row < table.cells.size() ? table.cells[row] : std::vector<doc::TableCell>{};
        out.row_styles.emplace_back(effective_row_style(table, row));
        if (cut) {
            cells.resize(columns);
            // How many rows from here on follow one another in the whole table.
            std::size_t run = 1;
            while (k + run < n && part.rows[k + run] == row + run) ++run;
            for (doc::TableCell& cell : cells) {
                if (!cell.merged) continue;
                auto& [rows, cols] = *cell.merged;
                rows = static_cast<std::uint32_t>(std::min<std::size_t>(std::max<std::uint32_t>(rows, 1), run));
                if (rows <= 1 && cols <= 1) cell.merged.reset();
            }
        }
        out.cells.push_back(std::move(cells));
    }
    return out;
}

ResolvedColor table_color(const doc::Color& c, const ResolvedColor& entity) {
    if (c.is_by_layer() || c.is_by_block()) return entity;
    const doc::Rgb rgb = c.resolve_rgb(doc::Color::index(7), doc::Color::index(7));
    ResolvedColor out{false, rgb.r, rgb.g, rgb.b, 0};
    if (const auto* idx = std::get_if<doc::Color::Index>(&c.value())) {
        out.index = idx->index;
        out.follow_background = idx->index == 7;
    }
    return out;
}

}  // namespace

doc::TableStyle table_style_of(const doc::Document& document, const doc::Table& table) {
    for (const doc::TableStyle& s : document.table_styles)
        if (doc::text::iequals(s.name, table.style)) return s;
    return doc::TableStyle::standard();
}

TableCellGrid table_cell_grid(const doc::Table& table) {
    TableCellGrid grid;
    const std::size_t total_rows = table.row_heights.size();
    const std::size_t total_cols = table.col_widths.size();
    grid.rows = capped(total_rows);
    grid.columns = capped(total_cols);
    if (grid.rows * grid.columns > kTableMaxCells) {
        grid.truncated = true;
        return grid;
    }
    grid.flags.assign(grid.rows * grid.columns, 0);
    std::uint64_t budget = 4 * std::uint64_t{grid.rows} * grid.columns + 1024;
    for (std::size_t r = 0; r < grid.rows && r < table.cells.size(); ++r) {
        const auto& row = table.cells[r];
        for (std::size_t c = 0; c < grid.columns && c < row.size(); ++c) {
            if (!row[c].merged) continue;
            const std::size_t rs = std::max<std::uint32_t>(row[c].merged->first, 1);
            const std::size_t cs = std::max<std::uint32_t>(row[c].merged->second, 1);
            const std::size_t r_end = std::min({r + rs, total_rows, kTableMaxRowsOrColumns});
            const std::size_t c_end = std::min({c + cs, total_cols, kTableMaxRowsOrColumns});
            for (std::size_t rr = r; rr < r_end; ++rr)
                for (std::size_t cc = c; cc < c_end; ++cc) {
                    if (budget == 0) {
                        grid.truncated = true;
                        return grid;
                    }
                    --budget;
                    if (rr != r || cc != c) grid.flags[rr * grid.columns + cc] = 1;
                }
        }
    }
    return grid;
}

std::vector<double> running_offsets(const std::vector<double>& sizes, std::size_t n) {
    std::vector<double> out(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = i < sizes.size() && std::isfinite(sizes[i]) ? sizes[i] : 0.0;
        out[i + 1] = out[i] + s;
    }
    return out;
}

TableLayout layout_single_table(const doc::Document& document, const doc::Table& table) {
    const std::size_t C = capped(table.col_widths.size());
    const std::size_t R = capped(table.row_heights.size());
    if (R == 0 || C == 0) return {};
    const std::vector<double> X = running_offsets(table.col_widths, C);
    const std::vector<double> Y = running_offsets(table.row_heights, R);
    const double x0 = table.insert.x, y0 = table.insert.y;

    const TableCellGrid grid = table_cell_grid(table);
    if (grid.truncated || C * R > kTableMaxCells) return frame_only(x0, y0, X[C], Y[R]);

    const doc::TableStyle style = table_style_of(document, table);
    const double q = table.text_height / style.text_height;
    const double s = std::isfinite(q) && q > 0.0 ? q : 1.0;

    // Cell styles resolved once per name (ASCII case ignored).
    std::vector<doc::CellStyle> styles;
    std::unordered_map<std::string, std::uint32_t> by_name;
    auto resolve = [&](std::string_view name) {
        std::string key = doc::text::ascii_lower(name);
        if (auto it = by_name.find(key); it != by_name.end()) return it->second;
        doc::CellStyle cs = style.cell_style(name);
        cs.text_height *= s;
        cs.margin_h *= s;
        cs.margin_v *= s;
        const auto index = static_cast<std::uint32_t>(styles.size());
        styles.push_back(std::move(cs));
        by_name.emplace(std::move(key), index);
        return index;
    };

    std::vector<Entry> entries;
    std::vector<std::uint32_t> at(R * C, kNoEntry);
    std::string_view last_name;
    std::uint32_t last_style = kNoEntry;
    for (std::size_t r = 0; r < R; ++r) {
        std::string_view row_name;
        bool row_name_known = false;
        for (std::size_t c = 0; c < C; ++c) {
            if (grid.flags[r * C + c]) continue;
            const doc::TableCell* cell = cell_at(table, r, c);
            std::size_t rs = 1, cs = 1;
            if (cell && cell->merged) {
                rs = std::min<std::size_t>(std::max<std::uint32_t>(cell->merged->first, 1), R - r);
                cs = std::min<std::size_t>(std::max<std::uint32_t>(cell->merged->second, 1), C - c);
            }
            std::string_view name = cell ? doc::text::trim(cell->style) : std::string_view{};
            if (name.empty()) {
                if (!row_name_known) {
                    row_name = effective_row_style(table, r);
                    row_name_known = true;
                }
                name = row_name;
            }
            // Neighbouring cells mostly share a name: skip the map then.
            if (last_style == kNoEntry || name != last_name) {
                last_style = resolve(name);
                last_name = name;
            }
            const auto index = static_cast<std::uint32_t>(entries.size());
            entries.push_back(Entry{r, c, rs, cs, last_style});
            for (std::size_t rr = r; rr < r + rs; ++rr)
                for (std::size_t cc = c; cc < c + cs; ++cc)
                    if (at[rr * C + cc] == kNoEntry) at[rr * C + cc] = index;
        }
    }

    TableLayout out;
    for (const Entry& e : entries) {
        const doc::CellStyle& cs = styles[e.style];
        if (!cs.fill) continue;
        const double left = x0 + X[e.column], right = x0 + X[e.column + e.column_span];
        const double top = y0 - Y[e.row], bottom = y0 - Y[e.row + e.row_span];
        out.fills.push_back(TableFill{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}, *cs.fill});
    }

    doc::CellBorder scratch;
    for (std::size_t i = 0; i <= R; ++i) {
        for (std::size_t c = 0; c < C; ++c) {
            const std::uint32_t a = i > 0 ? at[(i - 1) * C + c] : kNoEntry;
            const std::uint32_t b = i < R ? at[i * C + c] : kNoEntry;
            if (a == b) continue;  // inside one merged cell, or no cell at all
            const bool have_a = a != kNoEntry, have_b = b != kNoEntry;
            const doc::CellBorder* border =
                border_between(styles, have_a ? entries[a].style : 0, have_b ? entries[b].style : 0, have_a, have_b,
                               true, scratch);
            if (border && border->visible)
                append_line(out.lines, {x0 + X[c], y0 - Y[i]}, {x0 + X[c + 1], y0 - Y[i]}, *border);
        }
    }
    for (std::size_t j = 0; j <= C; ++j) {
        for (std::size_t r = 0; r < R; ++r) {
            const std::uint32_t l = j > 0 ? at[r * C + j - 1] : kNoEntry;
            const std::uint32_t rt = j < C ? at[r * C + j] : kNoEntry;
            if (l == rt) continue;
            const bool have_l = l != kNoEntry, have_r = rt != kNoEntry;
            const doc::CellBorder* border =
                border_between(styles, have_l ? entries[l].style : 0, have_r ? entries[rt].style : 0, have_l, have_r,
                               false, scratch);
            if (border && border->visible)
                append_line(out.lines, {x0 + X[j], y0 - Y[r]}, {x0 + X[j], y0 - Y[r + 1]}, *border);
        }
    }

    for (const Entry& e : entries) {
        const doc::TableCell* cell = cell_at(table, e.row, e.column);
        if (!cell || cell->text.empty()) continue;
        const doc::CellStyle& cs = styles[e.style];
        const double left = X[e.column], right = X[e.column + e.column_span];
        const double top = Y[e.row], bottom = Y[e.row + e.row_span];
        const int a = std::clamp<int>(cs.align, 1, 9);
        const int h = (a - 1) % 3, v = (a - 1) / 3;
        const double dx = h == 0 ? left + cs.margin_h : h == 1 ? (left + right) / 2.0 : right - cs.margin_h;
        const double dy = v == 0 ? top + cs.margin_v : v == 1 ? (top + bottom) / 2.0 : bottom - cs.margin_v;
        const double height =
            cell->text_height && finite_positive(*cell->text_height) ? *cell->text_height * s : cs.text_height;
        out.texts.push_back(
            TableText{cs.text_style, cell->text, e.row, e.column, {x0 + dx, y0 - dy}, height, cs.text_color, a});
    }
    return out;
}

TableLayout layout_table(const doc::Document& document, const doc::Table& table) {
    const std::vector<doc::TableFragment> parts = doc::table_fragments(table);
    if (parts.size() <= 1) return layout_single_table(document, table);
    const std::size_t C = capped(table.col_widths.size());
    TableLayout out;
    for (const doc::TableFragment& part : parts) {
        TableLayout one = layout_single_table(document, part_table(table, part, C));
        out.fills.insert(out.fills.end(), one.fills.begin(), one.fills.end());
        out.lines.insert(out.lines.end(), one.lines.begin(), one.lines.end());
        for (TableText& t : one.texts) {
            if (t.row < part.rows.size()) t.row = part.rows[t.row];
            out.texts.push_back(std::move(t));
        }
    }
    return out;
}

void draw_table(PrimitiveBuilder& builder, const DrawContext& context, const doc::Table& table,
                const ResolvedColor& color, float width) {
    static const doc::Document kEmpty;
    const doc::Document& document = context.document ? *context.document : kEmpty;
    const TableLayout layout = layout_table(document, table);
    const RenderSettings& settings = *builder.settings;

    if (settings.fills) {
        for (const TableFill& f : layout.fills) {
            const Vec2 tris[6] = {f.corners[0], f.corners[1], f.corners[2], f.corners[0], f.corners[2], f.corners[3]};
            builder.fill(context.owner, table_color(f.color, color), tris, context.transform);
        }
    }

    const auto default_mm = static_cast<float>(default_width(&document));
    for (const TableLine& l : layout.lines) {
        float w = width;
        if (std::holds_alternative<doc::Lineweight::Default>(l.lineweight.value))
            w = default_mm;
        else if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&l.lineweight.value))
            w = static_cast<float>(mm->value) / 100.0f;
        if (!settings.lineweights) w = 0.0f;
        const Vec2 points[2] = {l.a, l.b};
        builder.stroke(context, table_color(l.color, color), w, points);
    }

    if (!settings.text) return;
    for (const TableText& t : layout.texts) {
        const doc::TextStyle ts = text_style_or_standard(document, t.style);
        fonts::TextParams params;
        params.font = fonts::resolve_font(ts.font, ts.big_font, ts.vertical);
        params.insertion_point = {t.anchor.x, t.anchor.y};
        params.height = t.height;
        params.rotation = 0.0;
        params.width_factor = ts.width_factor;
        params.oblique = ts.oblique;
        params.attachment = static_cast<std::uint8_t>(t.align);
        const ResolvedColor text_color = table_color(t.color, color);
        for (const auto& run : fonts::layout_text(t.text, params).runs)
            draw_glyph_geometry(builder, context, run_color(run.colour, text_color), width, run.geometry);
    }
}

}  // namespace plandrix::render
