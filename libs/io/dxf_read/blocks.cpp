#include "io/dxf_read/blocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "io/dxf_read/arrowheads.hpp"
#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_read/entity_list.hpp"
#include "io/dxf_read/tables_reader.hpp"

namespace plandrix::io::dxf_read {

namespace {

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

struct ItemKey {
    std::uint32_t i, j, level;
    friend auto operator<=>(const ItemKey&, const ItemKey&) = default;
};

// Releases before AC1015 have one paper space only: a numbered paper-space
// block in such a file is no sheet of the drawing.
bool single_paper_space(const doc::Document& document) {
    const std::string v = document.header.get_str("ACADVER", "");
    if (v.size() != 6 || !v.starts_with("AC")) return false;
    int n = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        if (v[i] < '0' || v[i] > '9') return false;
        n = n * 10 + (v[i] - '0');
    }
    return n < 1015;
}

}  // namespace

std::vector<BlockRecord> read_block_section(const dxf::GroupSpan& groups, doc::Document& document,
                                            ReadContext& context, std::uint64_t& table_cell_budget,
                                            LeftOut& left_out) {
    const std::vector<dxf::RecordSpan> records = dxf::record_spans(groups);
    const auto head = [](const dxf::RecordSpan& r) { return r.groups.to_vector(); };
    for (const dxf::RecordSpan& r : records) {
        if (r.record_type != "BLOCK") continue;
        const std::vector<dxf::Group> gs = head(r);
        const Groups g(gs);
        const std::optional<std::int64_t> flags = group_int_opt(g, 70);
        if (!flags || (*flags & 4) == 0) continue;
        context.xref_paths[ascii_upper(group_text_or(g, 2, ""))] = group_text_or(g, 1, "");
    }
    std::vector<BlockRecord> out;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < records.size();) {
        const std::string& type = records[i].record_type;
        if (type == "BLOCK") {
            const std::vector<dxf::Group> gs = head(records[i]);
            const Groups g(gs);
            BlockRecord b;
            b.name = group_text_or(g, 2, "");
            b.description = group_text_or(g, 4, "");
            b.base = group_point(g, 10);
            b.flags = static_cast<std::uint64_t>(group_int_opt(g, 70).value_or(0)) & 0xC;
            std::size_t end = i + 1;
            while (end < records.size() && records[end].record_type != "ENDBLK") ++end;
            context.current_block = ascii_upper(b.name);
            const Records inner = Records(records).subspan(i + 1, end - i - 1);
            // Only entities that bring their own handle can be held back:
            // one numbered from the seed must keep the seed past it.
            const bool defer = context.current_block->starts_with("*T") &&
                               std::ranges::all_of(inner, [&](const dxf::RecordSpan& r) {
                                   return first_group(Groups(head(r)), 5) != nullptr;
                               });
            const std::uint64_t seed_before = document.handle_seed;
            b.entities = read_entities(inner, document, context, count, table_cell_budget);
            if (defer && document.handle_seed != seed_before) {
                b.deferred_seed = document.handle_seed;
                document.handle_seed = seed_before;
            }
            context.current_block.reset();
            out.push_back(std::move(b));
            i = end + 1;
        } else if (type == "ENDBLK") {
            ++i;
        } else {
            if (count != std::numeric_limits<std::uint64_t>::max()) ++count;
            ++i;
        }
    }
    tally_left_out(left_out, "BLOCKS", count);
    return out;
}

void build_blocks(doc::Document& document, std::vector<BlockRecord> records, ReadContext& context,
                  const LayoutSpaces& spaces) {
    LayerAdder layers(document);
    const bool one_sheet = single_paper_space(document);
    std::vector<BlockRecord> renamed;
    for (BlockRecord& rec : records) {
        std::string upper = ascii_upper(rec.name);
        // Releases up to R12 name the space blocks with a "$".
        if (upper == "$MODEL_SPACE") upper = "*MODEL_SPACE";
        else if (upper == "$PAPER_SPACE") upper = "*PAPER_SPACE";
        const bool numbered_sheet_of_old_file = one_sheet && upper.starts_with("*PAPER_SPACE") &&
                                                upper != "*PAPER_SPACE" && !spaces.by_block.contains(upper);
        if (numbered_sheet_of_old_file) {
            // Its name is reserved for the sheets of later releases: it is
            // kept under an anonymous name given once every block is in.
            renamed.push_back(std::move(rec));
            continue;
        }
        if (upper == "*MODEL_SPACE") {
            for (EntityItem& item : rec.entities) {
                layers.add(item.entity.common.layer);
                document.model.insert(std::move(item.entity));
            }
            continue;
        }
        if (upper.size() >= 12 && upper.starts_with("*PAPER_SPACE")) {
            const auto it = spaces.by_block.find(upper);
            const std::string& name = it != spaces.by_block.end() ? it->second : spaces.default_layout;
            for (doc::DrawingLayout& l : document.layouts) {
                if (l.name != name) continue;
                for (EntityItem& item : rec.entities) l.entities.insert(std::move(item.entity));
                break;
            }
            continue;
        }
        if (context.table_block_names.contains(upper)) continue;
        document.handle_seed = std::max(document.handle_seed, rec.deferred_seed);
        bool arrowhead_named = false;
        for (std::string_view a : kArrowheadNames) arrowhead_named = arrowhead_named || iequals(a, rec.name);
        if (arrowhead_named && !context.referenced_blocks.contains(upper)) {
            std::vector<const doc::Entity*> ents;
            for (const EntityItem& item : rec.entities) ents.push_back(&item.entity);
            if (is_standard_arrowhead(rec.name, ents)) continue;
        }
        doc::Block block;
        block.name = rec.name;
        block.annotative = false;
        block.base = rec.base;
        block.description = rec.description;
        block.xref_status = doc::XrefStatus::NotLoaded;
        block.anonymous = !rec.name.empty() && rec.name.front() == '*';
        if (const auto it = context.block_settings.find(upper); it != context.block_settings.end()) {
            block.units = it->second.units;
            block.explodable = it->second.explodable;
        }
        if ((rec.flags & 4) != 0) {
            block.xref_path = std::string();
            block.xref_overlay = ((rec.flags >> 3) & 1) != 0;
        } else {
            for (EntityItem& item : rec.entities) block.entities.insert(std::move(item.entity));
        }
        if (const auto it = context.block_arrays.find(upper); it != context.block_arrays.end()) {
            doc::ArrayParams bound = it->second.params;
            std::vector<const doc::Entity*> ents;
            for (const doc::Entity& e : block.entities.iter()) ents.push_back(&e);
            if (bind_array_block(bound, ents))
                block.array = std::move(bound);
            else
                keep_refused_array(document, block.name, std::move(it->second.text),
                                   "its items do not match the array parameters");
        }
        if (const auto it = context.xref_paths.find(upper); it != context.xref_paths.end()) {
            block.xref_path = std::move(it->second);
            context.xref_paths.erase(it);
        }
        std::string key = block.name;
        document.blocks[key] = doc::make_shared_record<doc::Block>(std::move(block));
    }
    for (BlockRecord& rec : renamed) {
        const std::expected<std::string, doc::DocError> name = document.unique_block_name("*U");
        if (!name) break;
        doc::Block block = doc::Block::named(*name);
        block.base = rec.base;
        block.description = rec.description;
        for (EntityItem& item : rec.entities) block.entities.insert(std::move(item.entity));
        document.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    }
}

bool bind_array_block(doc::ArrayParams& params, const std::vector<const doc::Entity*>& entities) {
    std::uint64_t first = 0;
    std::uint64_t rows = 0;
    if (const auto* r = std::get_if<doc::RectArray>(&params.kind)) first = r->cols, rows = r->rows;
    else first = std::get<doc::PolarArray>(params.kind).items, rows = std::get<doc::PolarArray>(params.kind).rows;
    const std::uint64_t n = saturating_mul(saturating_mul(first, rows), params.levels);
    if (entities.size() != n) return false;
    if (!params.is_valid()) return false;
    std::map<ItemKey, std::size_t> replaced;
    for (std::size_t r = 0; r < params.replaced.size(); ++r) {
        const doc::ReplacedItem& it = params.replaced[r];
        replaced[ItemKey{it.i, it.j, it.level}] = r;
    }
    std::optional<std::string> common;
    std::size_t k = 0;
    for (std::uint32_t level = 0; level < params.levels; ++level)
        for (std::uint32_t j = 0; j < rows; ++j)
            for (std::uint32_t i = 0; i < first; ++i, ++k) {
                const doc::Insert* ins = kind_if<doc::Insert>(entities[k]->kind);
                if (ins == nullptr) return false;
                const auto hit = replaced.find(ItemKey{i, j, level});
                if (hit != replaced.end()) {
                    params.replaced[hit->second].block = ins->block;
                    continue;
                }
                if (!common) common = ins->block;
                else if (!iequals(*common, ins->block)) return false;
            }
    if (common) params.source = *common;
    return true;
}

}  // namespace plandrix::io::dxf_read
