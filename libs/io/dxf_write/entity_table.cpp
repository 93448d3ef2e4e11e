// ACAD_TABLE records: a reference to the table's anonymous block, the
// AcDbTable rows, columns and cell runs, and the system's own extended data
// (switches, text height, style name, and the table extras as JSON).

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/payload/kept.hpp"
#include "io/payload/table_extra.hpp"
#include "render/table.hpp"

namespace plandrix::io::dxf_write {

std::vector<std::string> table_extra_strings(const doc::Table& t, doc::Handle handle,
                                             const doc::Shared<doc::KeptPayloads>& kept) {
    const std::optional<std::string> text =
        payload::text_for_save(kept, payload::kept_table_key(handle), payload::table_extra_text(t));
    if (!text) return {};
    std::vector<std::string> out{"TABLEX"};
    for (auto& piece : split_text_bytes(*text)) out.push_back(std::move(piece));
    return out;
}

void write_kind(const RecordTarget& t, const doc::Table& k) {
    const auto it = t.plan.table_blocks.find(t.entity.handle.value);
    if (it == t.plan.table_blocks.end()) return;
    t.head("ACAD_TABLE", "AcDbBlockReference");
    t.w.text(2, it->second.first);
    t.w.point3(10, k.insert);
    t.w.text(100, "AcDbTable");
    t.w.integer(280, 0);
    t.w.text(342, style_entry_handle(t.plan.table_style_entries, k.style));
    t.w.text(343, it->second.second);
    t.w.point3(11, {1, 0, 0});
    t.w.integer(90, 0);
    const std::size_t rows = std::min<std::size_t>(k.row_heights.size(), 10000);
    const std::size_t cols = std::min<std::size_t>(k.col_widths.size(), 10000);
    t.w.integer(91, static_cast<std::int64_t>(rows));
    t.w.integer(92, static_cast<std::int64_t>(cols));
    for (int code = 93; code <= 96; ++code) t.w.integer(code, 0);
    for (std::size_t r = 0; r < rows; ++r) t.w.real(141, k.row_heights[r]);
    for (std::size_t c = 0; c < cols; ++c) t.w.real(142, k.col_widths[c]);
    const render::TableCellGrid covered = render::table_cell_grid(k);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const doc::TableCell* cell =
                r < k.cells.size() && c < k.cells[r].size() ? &k.cells[r][c] : nullptr;
            const bool is_covered = covered.covered(r, c);
            const bool anchor = cell != nullptr && cell->merged && cell->merged->first != 0 &&
                                cell->merged->second != 0 && !(cell->merged->first == 1 && cell->merged->second == 1);
            t.w.integer(171, 1);
            t.w.integer(172, 0);
            t.w.integer(173, is_covered || anchor ? 1 : 0);
            t.w.integer(174, 0);
            t.w.integer(175, is_covered ? 0 : anchor ? std::min<std::int64_t>(cell->merged->second, 32767) : 1);
            t.w.integer(176, is_covered ? 0 : anchor ? std::min<std::int64_t>(cell->merged->first, 32767) : 1);
            t.w.integer(91, 0);
            t.w.integer(178, 0);
            t.w.real(145, 0.0);
            if (cell != nullptr && cell->text_height && std::isfinite(*cell->text_height) && *cell->text_height > 0.0)
                t.w.real(140, *cell->text_height);
            write_text_chunks(t.w, cell != nullptr ? std::string_view(cell->text) : std::string_view(), 2);
        }
    }
    t.w.text(1001, "PLANDRIX");
    t.w.text(1000, "TABLE");
    t.w.integer(1070, k.title ? 1 : 0);
    t.w.integer(1070, k.header ? 1 : 0);
    t.w.real(1040, k.text_height);
    t.w.text(1000, k.style);
    for (auto& s : table_extra_strings(k, t.entity.handle, t.plan.kept_payloads)) t.w.text(1000, std::move(s));
}

}  // namespace plandrix::io::dxf_write
