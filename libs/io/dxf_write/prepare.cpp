#include "io/dxf_write/prepare.hpp"

#include <algorithm>
#include <limits>

#include "doc/refedit_close.hpp"
#include "io/dxf_write/arrowheads.hpp"
#include "io/dxf_write/generated_blocks.hpp"
#include "io/dxf_write/prepare_objects.hpp"
#include "io/dxf_write/roundtrip_prep.hpp"

namespace plandrix::io::dxf_write {

namespace {

bool has_bar(std::string_view name) { return name.find('|') != std::string_view::npos; }

template <class Record>
void erase_barred(std::vector<Record>& records) {
    std::erase_if(records, [](const Record& r) { return has_bar(r.name); });
}

void append_store(const doc::Store& store, std::vector<const doc::Entity*>& out) {
    for (const doc::Entity& e : store.iter()) out.push_back(&e);
}

}  // namespace

std::uint64_t counter_start(std::uint64_t seed) {
    const std::uint64_t base = std::max<std::uint64_t>(seed, 256);
    constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
    return base > kAllOnes - 0x1000 ? kAllOnes : base + 0x1000;
}

std::string paper_space_name(std::size_t position) {
    return position == 0 ? std::string("*Paper_Space")
                         : "*Paper_Space" + std::to_string(position - 1);
}

bool needs_xref_strip(const doc::Document& document) {
    for (const auto& [name, block] : document.blocks)
        if (block->xref_path || has_bar(name)) return true;
    auto any_barred = [](const auto& records) {
        return std::any_of(records.begin(), records.end(),
                           [](const auto& r) { return has_bar(r.name); });
    };
    return any_barred(document.linetypes) || any_barred(document.text_styles) ||
           any_barred(document.dim_styles) || any_barred(document.mleader_styles) ||
           any_barred(document.table_styles);
}

doc::Document strip_xref_content(const doc::Document& document) {
    doc::Document copy = document;
    std::erase_if(copy.blocks, [](const auto& entry) { return has_bar(entry.first); });
    for (auto& [name, block] : copy.blocks) {
        if (block->xref_path && block->entities.len() > 0) {
            doc::Block emptied = *block;
            emptied.entities = doc::Store();
            block = doc::Shared<doc::Block>(std::make_shared<const doc::Block>(std::move(emptied)));
        }
    }
    // A dependent linetype that a layer still draws with stays, so that the
    // layer keeps its look.
    std::erase_if(copy.linetypes, [&](const doc::Linetype& lt) {
        if (!has_bar(lt.name)) return false;
        const std::string key = GroupWriter::upper(lt.name);
        return std::none_of(copy.layers.begin(), copy.layers.end(), [&](const doc::Layer& layer) {
            return GroupWriter::upper(layer.linetype) == key;
        });
    });
    erase_barred(copy.text_styles);
    erase_barred(copy.dim_styles);
    erase_barred(copy.mleader_styles);
    erase_barred(copy.table_styles);
    return copy;
}

std::unordered_map<std::uint64_t, std::size_t> first_viewports(const doc::Document& document) {
    std::unordered_map<std::uint64_t, std::size_t> out;
    for (std::size_t pos = 0; pos < document.layouts.size(); ++pos) {
        std::optional<std::uint64_t> first;
        bool has_one = false;
        for (const doc::Entity& e : document.layouts[pos].entities.iter()) {
            const auto* vp = kind_of<doc::Viewport>(e.kind);
            if (vp == nullptr) continue;
            if (vp->id == 1) {
                has_one = true;
                break;
            }
            if (!first) first = e.handle.value;
        }
        if (!has_one && first) out.emplace(*first, pos);
    }
    return out;
}

NameHandleMap upper_name_map(const std::vector<std::pair<std::string, std::string>>& records) {
    NameHandleMap out;
    for (const auto& [name, handle] : records) out[GroupWriter::upper(name)] = handle;
    return out;
}

SavePrep prepare_save(const doc::Document& given, dxf::DxfVersion target,
                      bool viewport_code_flag) {
    SavePrep prep;
    prep.document = doc::with_reference_edit_closed(given);
    // The round-trip records the file must carry; the handle seed the copy
    // ends with starts the counter.
    if (std::optional<doc::Document> with_records = prepare_round_trip_records(prep.document))
        prep.document = std::move(*with_records);
    prep.seed = prep.document.handle_seed;
    prep.writer.handle_counter = counter_start(prep.seed);
    prep.writer.reactors = hatch_reactors(prep.document);

    // The layout order is taken before stripping; stripping never touches
    // layouts, so the pointers are re-aimed at the written copy below.
    std::vector<std::size_t> order_positions;
    for (const doc::DrawingLayout* layout : prep.document.layouts_in_order())
        order_positions.push_back(static_cast<std::size_t>(layout - prep.document.layouts.data()));

    prep.model_space_handle = prep.writer.take_handle();
    if (needs_xref_strip(prep.document)) prep.document = strip_xref_content(prep.document);
    const doc::Document& d = prep.document;
    for (std::size_t pos : order_positions) prep.layout_order.push_back(&d.layouts[pos]);

    for (std::size_t i = 0; i < prep.layout_order.size(); ++i)
        prep.layout_blocks.push_back(
            {paper_space_name(i), prep.writer.take_handle(), prep.layout_order[i]});

    const DimensionBlockPlan dimension_plan = plan_dimension_blocks(d);
    for (const auto& [name, block] : d.blocks)
        if (!dimension_plan.set_aside.contains(GroupWriter::upper(name)))
            prep.user_blocks.push_back({name, prep.writer.take_handle(), block});

    prep.plan.first_viewports = first_viewports(d);
    prep.plan.version = target;
    prep.plan.release_2000 = target == dxf::DxfVersion::AC1015;
    prep.plan.viewport_code_flag = viewport_code_flag;
    prep.plan.mtext_flag = false;
    prep.plan.kept_payloads = d.kept_payloads;

    std::vector<std::pair<std::string, std::string>> named;
    named.reserve(prep.user_blocks.size());
    for (const UserBlockRecord& r : prep.user_blocks) named.emplace_back(r.name, r.handle);
    prep.plan.user_block_handles = upper_name_map(named);

    generate_dimension_blocks(prep, dimension_plan);

    append_store(d.model, prep.all_entities);
    for (const doc::DrawingLayout& layout : d.layouts) append_store(layout.entities, prep.all_entities);
    for (const auto& [name, block] : d.blocks) append_store(block->entities, prep.all_entities);

    prepare_arrowhead_blocks(prep);
    generate_table_blocks(prep);
    prepare_object_records(prep);

    prep.nod_handle = prep.writer.take_handle();
    prep.group_dict_handle = prep.writer.take_handle();
    prep.layout_dict_handle = prep.writer.take_handle();
    prep.table_style_dict_handle = prep.writer.take_handle();
    return prep;
}

}  // namespace plandrix::io::dxf_write
