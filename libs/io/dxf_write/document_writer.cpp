#include "io/dxf_write/document_writer.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/text.hpp"
#include "io/dxf_raw/acdsdata.hpp"
#include "io/dxf_raw/merge.hpp"
#include "io/dxf_write/entity_writer.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/prepare.hpp"
#include "io/dxf_write/tables.hpp"
#include "io/payload/annotation.hpp"
#include "io/payload/constraints.hpp"
#include "io/payload/kept.hpp"
#include "io/payload/layer_states.hpp"
#include "io/payload/plot_styles.hpp"

namespace plandrix::io::dxf_write {

namespace {

struct ClassEntry {
    std::string_view dxf_name;
    std::string_view class_name;
    std::int64_t flags;
    std::int64_t is_entity;
};

constexpr ClassEntry kTableStyle{"TABLESTYLE", "AcDbTableStyle", 4095, 0};
constexpr ClassEntry kMLeaderStyle{"MLEADERSTYLE", "AcDbMLeaderStyle", 4095, 0};
constexpr ClassEntry kDictWithDefault{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, 0};
constexpr ClassEntry kPlaceHolder{"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, 0};
constexpr ClassEntry kAcadTable{"ACAD_TABLE", "AcDbTable", 1025, 1};
constexpr ClassEntry kHelix{"HELIX", "AcDbHelix", 4095, 1};
constexpr ClassEntry kDimAssoc{"DIMASSOC", "AcDbDimAssoc", 0, 0};
constexpr ClassEntry kMultiLeader{"MULTILEADER", "AcDbMLeader", 1025, 1};
constexpr ClassEntry kWipeout{"WIPEOUT", "AcDbWipeout", 127, 1};
constexpr ClassEntry kImage{"IMAGE", "AcDbRasterImage", 127, 1};
constexpr ClassEntry kImageDef{"IMAGEDEF", "AcDbRasterImageDef", 0, 0};
constexpr ClassEntry kImageDefReactor{"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0};
constexpr ClassEntry kRasterVariables{"RASTERVARIABLES", "AcDbRasterVariables", 0, 0};
constexpr ClassEntry kScale{"SCALE", "AcDbScale", 0, 0};

template <class Kind>
bool holds_any(const std::vector<const doc::Entity*>& all) {
    return std::any_of(all.begin(), all.end(),
                       [](const doc::Entity* e) { return kind_of<Kind>(e->kind) != nullptr; });
}

void write_classes(GroupWriter& w, const SavePrep& prep) {
    std::vector<const ClassEntry*> classes{&kTableStyle, &kMLeaderStyle, &kDictWithDefault,
                                           &kPlaceHolder};
    if (!prep.plan.table_blocks.empty()) classes.push_back(&kAcadTable);
    if (holds_any<doc::Helix>(prep.all_entities)) classes.push_back(&kHelix);
    if (!prep.plan.dim_assoc.empty()) classes.push_back(&kDimAssoc);
    if (prep.plan.version >= dxf::DxfVersion::AC1021 && holds_any<doc::MLeader>(prep.all_entities))
        classes.push_back(&kMultiLeader);
    if (holds_any<doc::Wipeout>(prep.all_entities)) classes.push_back(&kWipeout);
    if (!prep.plan.image_defs.empty())
        classes.insert(classes.end(), {&kImage, &kImageDef, &kImageDefReactor, &kRasterVariables});
    classes.push_back(&kScale);

    w.text(0, "SECTION");
    w.text(2, "CLASSES");
    for (const ClassEntry* c : classes) {
        w.text(0, "CLASS");
        w.text(1, std::string(c->dxf_name));
        w.text(2, std::string(c->class_name));
        w.text(3, "ObjectDBX Classes");
        w.integer(90, c->flags);
        w.integer(280, 0);
        w.integer(281, c->is_entity);
    }
    w.text(0, "ENDSEC");
}

bool valid_scale(const doc::AnnoScale& s) {
    const double q = s.drawing_units / s.paper_units;
    return std::isfinite(s.paper_units) && s.paper_units > 0.0 && std::isfinite(s.drawing_units) &&
           s.drawing_units > 0.0 && std::isfinite(q) && q > 0.0;
}


// The box of the entities of model space that count, as `Document::extents`
// measures it, measured in parallel runs of the store's groups.
geom::Extents model_extents(const doc::Document& d) {
    const std::size_t groups = d.model.groups().size();
    auto measured = [](const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; };
    auto unite = [&](geom::Extents a, const geom::Extents& b) {
        if (!measured(b)) return a;
        if (!measured(a)) return b;
        a.min.x = std::fmin(a.min.x, b.min.x);
        a.min.y = std::fmin(a.min.y, b.min.y);
        a.max.x = std::fmax(a.max.x, b.max.x);
        a.max.y = std::fmax(a.max.y, b.max.y);
        return a;
    };
    return tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, groups, 16), geom::Extents::empty(),
        [&](const tbb::blocked_range<std::size_t>& range, geom::Extents running) {
            const auto list = d.model.groups();
            doc::extents::BlockExtentsCache cache;
            for (std::size_t g = range.begin(); g != range.end(); ++g)
                for (const doc::Shared<doc::Entity>& e : list[g]->entities)
                    if (d.counts_in_extents(*e))
                        running = unite(running, doc::extents::reference_extents(d, *e, 0, true, cache));
            return running;
        },
        unite);
}

// "Normal", then the distinct plot style names of the layers and entities.
std::vector<std::string> plot_style_names(const doc::Document& d,
                                          const std::vector<const doc::Entity*>& all) {
    constexpr std::size_t kMaxNames = 100000;
    std::vector<std::string> names{"Normal"};
    std::unordered_set<std::string> seen{"NORMAL"};
    auto consider = [&](std::string_view raw) {
        if (names.size() >= kMaxNames) return;
        const std::string_view name = dxf::trim(raw);
        if (name.empty() || doc::text::iequals(name, "ByBlock") || doc::text::iequals(name, "ByLayer")) return;
        if (seen.insert(GroupWriter::upper(name)).second) names.emplace_back(name);
    };
    for (const doc::Layer& layer : d.layers) consider(layer.plot_style);
    for (const doc::Entity* e : all) consider(e->common.plot_style);
    return names;
}

std::vector<const doc::Entity*> pointers(const std::vector<doc::Entity>& entities) {
    std::vector<const doc::Entity*> out;
    out.reserve(entities.size());
    for (const doc::Entity& e : entities) out.push_back(&e);
    return out;
}

std::vector<const doc::Entity*> pointers(const doc::Store& store) {
    std::vector<const doc::Entity*> out;
    out.reserve(store.len());
    for (const doc::Entity& e : store.iter()) out.push_back(&e);
    return out;
}

void write_blocks(GroupWriter& w, SavePrep& prep) {
    const doc::Document& d = prep.document;
    // Generated entities without a handle take the next counter values.
    for (auto* list : {&prep.dimension_blocks, &prep.arrowhead_blocks, &prep.table_blocks})
        for (GeneratedBlock& b : *list)
            for (doc::Entity& e : b.entities)
                if (e.handle.value == 0) e.handle.value = std::stoull(w.take_handle(), nullptr, 16);

    w.text(0, "SECTION");
    w.text(2, "BLOCKS");
    const doc::Vec3 origin{0.0, 0.0, 0.0};
    write_block_definition(d, prep.plan, w, "*Model_Space", "", prep.model_space_handle, origin, 0,
                           {}, false);
    for (std::size_t i = 0; i < prep.layout_blocks.size(); ++i) {
        const LayoutBlockRecord& r = prep.layout_blocks[i];
        // The first layout's entities go to the ENTITIES section.
        const auto entities = i == 0 ? std::vector<const doc::Entity*>{} : pointers(r.layout->entities);
        write_block_definition(d, prep.plan, w, r.name, "", r.handle, origin, 0, entities, true);
    }
    for (const UserBlockRecord& r : prep.user_blocks) {
        const doc::Block& b = *r.block;
        write_block_definition(d, prep.plan, w, r.name, b.description, r.handle, b.base,
                               b.anonymous ? 1 : 0, pointers(b.entities), false);
    }
    auto generated = [&](const std::vector<GeneratedBlock>& list, std::int64_t flags) {
        for (const GeneratedBlock& b : list)
            write_block_definition(d, prep.plan, w, b.name, "", b.handle, origin, flags,
                                   pointers(b.entities), false);
    };
    generated(prep.dimension_blocks, 1);
    generated(prep.arrowhead_blocks, 0);
    generated(prep.table_blocks, 1);
    w.text(0, "ENDSEC");
}

}  // namespace

std::vector<EntityRecord> entities_section_records(const SavePrep& prep) {
    std::vector<EntityRecord> out;
    out.reserve(prep.document.model.len());
    for (const doc::Entity& e : prep.document.model.iter()) out.push_back({&e, &prep.model_space_handle, false});
    if (!prep.layout_blocks.empty()) {
        const LayoutBlockRecord& first = prep.layout_blocks.front();
        for (const doc::Entity& e : first.layout->entities.iter()) out.push_back({&e, &first.handle, true});
    }
    return out;
}

namespace {

}  // namespace

std::vector<OwnEntry> own_entries(const doc::Document& document, std::uint64_t seed,
                                  const std::function<std::string()>& take_handle) {
    std::vector<OwnEntry> out;
    out.push_back({take_handle(), "PLANDRIX_HANDSEED", {GroupWriter::handle_text(seed)}});
    if (const doc::HeaderValue* v = document.header.get("CMLEADERSTYLE"))
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value))
            out.push_back({take_handle(), "PLANDRIX_MLEADERSTYLE", {t->value}});
    // A text the read refused goes back out while its member is unchanged.
    auto add = [&](std::string_view name, std::optional<std::string> own) {
        if (auto text = payload::text_for_save(document.kept_payloads, name, std::move(own)))
            out.push_back({take_handle(), std::string(name), payload_strings(*text)});
    };
    add("PLANDRIX_CONSTRAINTS", payload::constraints_payload_text(document.constraints, document.parametric));
    add("PLANDRIX_LAYERSTATES", payload::layer_states_payload(document.layer_states));
    add("PLANDRIX_PLOTSTYLES", payload::plot_styles_payload(document.plot_style_tables));
    add("PLANDRIX_ANNOTATION", payload::annotation_payload(document));
    return out;
}

namespace {

bool is_class(const dxf::Group& g) {
    if (g.code != 0) return false;
    const std::string* t = g.value.text_if();
    return t != nullptr && *t == "CLASS";
}

}  // namespace

void count_records(std::span<const dxf::Group> groups, RecordCounts& counts) {
    for (const dxf::Group& g : groups)
        if (g.code == 0 && !is_class(g)) ++counts[GroupWriter::upper(g.value.to_text())];
}

void apply_class_counts(std::vector<dxf::Group>& groups, const RecordCounts& counts,
                        dxf::DxfVersion target) {
    if (target == dxf::DxfVersion::AC1015) {
        std::vector<dxf::Group> kept;
        kept.reserve(groups.size());
        bool inside = false;
        for (dxf::Group& g : groups) {
            if (g.code == 0) inside = is_class(g);
            if (inside && g.code == 91) continue;
            kept.push_back(std::move(g));
        }
        groups = std::move(kept);
        return;
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!is_class(groups[i])) continue;
        std::size_t end = i + 1;
        while (end < groups.size() && groups[end].code != 0) ++end;
        std::string name;
        bool named = false;
        std::optional<std::size_t> first90, first91;
        for (std::size_t j = i + 1; j < end; ++j) {
            if (groups[j].code == 1 && !named) {
                name = GroupWriter::upper(groups[j].value.to_text());
                named = true;
            }
            if (groups[j].code == 90 && !first90) first90 = j;
            if (groups[j].code == 91 && !first91) first91 = j;
        }
        const auto it = counts.find(name);
        const std::int64_t count = it == counts.end() ? 0 : it->second;
        if (first91) {
            groups[*first91] = dxf::Group(91, dxf::Value::integer(count));
        } else if (first90) {
            groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(*first90 + 1),
                          dxf::Group(91, dxf::Value::integer(count)));
            ++end;
        }
        i = end - 1;
    }
}

void class_instance_counts(std::vector<dxf::Group>& groups, dxf::DxfVersion target) {
    RecordCounts counts;
    count_records(groups, counts);
    apply_class_counts(groups, counts, target);
}

void xref_block_flags(std::vector<dxf::Group>& groups, const doc::Document& document) {
    std::unordered_map<std::string, std::pair<std::string, std::int64_t>> xrefs;
    for (const auto& [name, block] : document.blocks)
        if (block->xref_path)
            xrefs.emplace(GroupWriter::upper(name),
                          std::make_pair(*block->xref_path, block->xref_overlay ? 12 : 4));
    if (xrefs.empty()) return;
    bool in_block = false;
    bool looked_up = false;
    const std::pair<std::string, std::int64_t>* entry = nullptr;
    for (dxf::Group& g : groups) {
        if (g.code == 0) {
            const std::string* t = g.value.text_if();
            in_block = t != nullptr && *t == "BLOCK";
            looked_up = false;
            entry = nullptr;
            continue;
        }
        if (!in_block) continue;
        if (g.code == 2 && !looked_up) {
            const auto it = xrefs.find(GroupWriter::upper(g.value.to_text()));
            if (it != xrefs.end()) {
                entry = &it->second;
                looked_up = true;
            }
            continue;
        }
        if (entry == nullptr) continue;
        if (g.code == 70) g = dxf::Group(70, dxf::Value::integer(g.value.as_int() | entry->second));
        else if (g.code == 1) g = dxf::Group(1, dxf::Value::text(entry->first));
    }
}

std::expected<WrittenFile, std::string> write_file(const doc::Document& document, dxf::DxfVersion header,
                                                   dxf::DxfVersion target, bool viewport_code_flag,
                                                   const EntitySink& entities) {
    SavePrep prep = prepare_save(document, target, viewport_code_flag);
    GroupWriter& w = prep.writer;
    const doc::Document& d = prep.document;

    const std::vector<OwnEntry> entries = own_entries(d, prep.seed, [&] { return w.take_handle(); });
    const std::string scale_list_handle = w.take_handle();
    std::vector<ScaleEntry> scales;
    for (const doc::AnnoScale& s : d.scale_list)
        if (valid_scale(s)) scales.push_back({s, w.take_handle()});
    const std::string plot_style_dict_handle = w.take_handle();
    std::vector<std::pair<std::string, std::string>> plot_styles;
    for (std::string& name : plot_style_names(d, prep.all_entities))
        plot_styles.emplace_back(std::move(name), w.take_handle());
    w.plot_style_handles = upper_name_map(plot_styles);
    std::vector<std::string> layout_handles{w.take_handle()};
    for (std::size_t i = 0; i < prep.layout_order.size(); ++i) layout_handles.push_back(w.take_handle());

    const geom::Extents extents = model_extents(d);
    w.text(0, "SECTION");
    w.text(2, "HEADER");
    w.text(9, "$ACADVER");
    w.text(1, std::string(dxf::version_name(header)));
    w.text(9, "$DWGCODEPAGE");
    w.text(3, drawing_codepage(d, header));
    if (!extents.is_empty()) {
        w.text(9, "$EXTMIN");
        w.point3(10, {extents.min.x, extents.min.y, 0.0});
        w.text(9, "$EXTMAX");
        w.point3(10, {extents.max.x, extents.max.y, 0.0});
    }
    write_header(w.groups, d);
    w.text(9, "$HANDSEED");
    const std::size_t seed_at = w.groups.size();
    w.text(5, "0");
    w.text(0, "ENDSEC");

    write_classes(w, prep);

    const NameHandleMap linetypes = write_tables(w, prep.plan, d, extents, header);
    write_block_record_table(w, prep, layout_handles);
    w.text(0, "ENDSEC");

    write_blocks(w, prep);
    w.text(0, "SECTION");
    w.text(2, "ENTITIES");
    WrittenFile file;
    file.entities_at = w.groups.size();
    EntitiesElsewhere elsewhere = entities(w, prep, entities_section_records(prep));
    file.entity_counts = std::move(elsewhere.counts);
    w.text(0, "ENDSEC");

    ObjectsPlan objects{.document = d, .context = prep.plan};
    objects.root_handle = prep.nod_handle;
    objects.group_dict_handle = prep.group_dict_handle;
    objects.layout_dict_handle = prep.layout_dict_handle;
    objects.table_style_dict_handle = prep.table_style_dict_handle;
    objects.plot_style_dict_handle = plot_style_dict_handle;
    objects.scale_list_handle = scale_list_handle;
    objects.model_layout_handle = layout_handles.front();
    objects.model_block_record_handle = prep.model_space_handle;
    for (const LayoutBlockRecord& r : prep.layout_blocks)
        objects.paper_layouts.push_back({r.layout, r.handle});
    objects.paper_layout_handles.assign(layout_handles.begin() + 1, layout_handles.end());
    objects.own_entries = entries;
    objects.scales = std::move(scales);
    objects.plot_style_names = std::move(plot_styles);
    objects.table_styles = d.table_styles;
    objects.mleader_styles = d.mleader_styles;
    objects.linetype_handles = linetypes;
    objects.written_elsewhere = std::move(elsewhere.handles);
    write_objects(w, objects);
    w.text(0, "EOF");

    w.groups[seed_at] = dxf::Group(5, dxf::Value::text(GroupWriter::handle_text(w.handle_counter)));
    dxf_raw::merge(w.groups, d, w.reactors, header >= dxf::DxfVersion::AC1027);
    dxf_raw::write_acdsdata(w.groups, d, target >= dxf::DxfVersion::AC1027);
    RecordCounts counts = file.entity_counts;
    count_records(w.groups, counts);
    // The CLASS records all stand before the ENTITIES section, so removing
    // or inserting groups there moves the entities' place by that much.
    const std::size_t before = w.groups.size();
    apply_class_counts(w.groups, counts, target);
    file.entities_at = file.entities_at + w.groups.size() - before;
    xref_block_flags(w.groups, d);
    if (w.handles_exhausted) return std::unexpected(std::string(kHandlesExhausted));
    file.groups = std::move(w.groups);
    return file;
}

std::expected<std::vector<dxf::Group>, std::string> write_document(
    const doc::Document& document, dxf::DxfVersion header, dxf::DxfVersion target,
    bool viewport_code_flag) {
    auto file = write_file(document, header, target, viewport_code_flag,
                           [](GroupWriter& w, const SavePrep& prep, const std::vector<EntityRecord>& records) {
                               for (const EntityRecord& r : records)
                                   write_entity(w, prep.document, *r.entity, *r.owner, r.paper_space, prep.plan);
                               return EntitiesElsewhere{};
                           });
    if (!file) return std::unexpected(file.error());
    return std::move(file->groups);
}

}  // namespace plandrix::io::dxf_write
