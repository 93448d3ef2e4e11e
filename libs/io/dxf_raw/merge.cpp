#include "io/dxf_raw/merge.hpp"

#include <algorithm>
#include <limits>

#include "doc/handle.hpp"
#include "io/dxf_raw/merge_parts.hpp"
#include "io/dxf_raw/walk.hpp"

namespace plandrix::io::dxf_raw {

namespace {

constexpr int kMaxRepetitions = 64;

// A kept entity record's handle and the extras it is written with.
struct KeptEntity {
    std::optional<std::uint64_t> handle;
    const RawExtras* extras = nullptr;
};

KeptEntity kept_entity(const Groups& record, const RawSections& raw, const XdataMap& xdata,
                       std::optional<RawExtras>& built) {
    KeptEntity k;
    const auto h = read_record_header(kept_record_body(record)).handle;
    k.handle = h ? valid_handle(*h) : std::nullopt;
    if (k.handle) k.extras = entity_extras_with_xdata(raw.entity_extras, xdata, *k.handle, built);
    return k;
}

dxf::Group text_group(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }

std::vector<SectionRecord> section_records(const std::vector<IndexedRecord>& records, const Groups& groups,
                                           std::string_view section) {
    std::vector<SectionRecord> out;
    for (const IndexedRecord& r : records)
        if (r.section == section && r.record_type != "SECTION" && r.record_type != "ENDSEC")
            out.push_back({r.record_type, r.start, record_body(r, groups)});
    return out;
}

// The inverse of the structural index; of two records with one key the
// lower handle is kept.
NameIndex invert(const SymbolIndex& index) {
    NameIndex out;
    for (const auto& [handle, key] : index) {
        auto [it, added] = out.try_emplace(key, handle);
        if (added) continue;
        const auto a = doc::Handle::parse_hex(handle), b = doc::Handle::parse_hex(it->second);
        if (a && (!b || *a < *b)) it->second = handle;
    }
    return out;
}

std::uint64_t next_free(const Groups& groups) { return std::max(handle_seed(groups), next_up(highest_handle(groups))); }

void register_applications(Groups& out) {
    // The APPID table stands near the start: index only up to its ENDTAB.
    bool in_appid = false;
    const std::vector<IndexedRecord> records = index_records_while(out, [&](const IndexedRecord& r) {
        if (r.section == "TABLES" && r.record_type == "TABLE" && !in_appid)
            in_appid = first_name(record_body(r, out), 2) == "APPID";
        return !(in_appid && r.record_type == "ENDTAB");
    });
    std::size_t table = records.size();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].section == "TABLES" && records[i].record_type == "TABLE" &&
            first_name(record_body(records[i], out), 2) == "APPID") {
            table = i;
            break;
        }
    if (table == records.size()) return;
    const std::string table_handle = read_record_header(record_body(records[table], out)).handle.value_or("0");
    std::size_t end = table + 1;
    while (end < records.size() && records[end].record_type != "ENDTAB") ++end;
    if (end == records.size()) return;
    const TextSet registered = registered_app_names(records, out, table + 1);
    std::vector<std::string> missing;
    for (const auto& [key, spelling] : xdata_app_spellings(GroupView(out)))
        if (!registered.contains(key)) missing.push_back(spelling);
    if (missing.empty()) return;
    std::uint64_t next = next_free(out);
    Groups added;
    for (const std::string& name : missing) {
        added.push_back(text_group(0, "APPID"));
        added.push_back(text_group(5, hex(next)));
        next = next_up(next);
        added.push_back(text_group(330, table_handle));
        added.push_back(text_group(100, "AcDbSymbolTableRecord"));
        added.push_back(text_group(100, "AcDbRegAppTableRecord"));
        added.push_back(text_group(2, name));
        added.emplace_back(70, dxf::Value::integer(0));
    }
    for (std::size_t i = records[table].start + 1; i < records[table].end; ++i)
        if (out[i].code == 70) {
            const std::int64_t old = out[i].value.as_int();
            const auto n = static_cast<std::int64_t>(missing.size());
            const std::int64_t sum =
                old > std::numeric_limits<std::int64_t>::max() - n ? std::numeric_limits<std::int64_t>::max() : old + n;
            out[i].value = dxf::Value::integer(sum);
            break;
        }
    const auto at = out.begin() + static_cast<std::ptrdiff_t>(records[end].start);
    out.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void raise_handle_seed(Groups& out) {
    const std::uint64_t computed = next_up(highest_handle(out));
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i].code == 9 && out[i].value.to_text() == "$HANDSEED" && out[i + 1].code == 5) {
            const auto v = doc::Handle::parse_hex(out[i + 1].value.to_text());
            if (!v || *v < computed) out[i + 1] = text_group(5, hex(computed));
            return;
        }
}

bool keeps_nothing(const RawSections& raw) {
    return raw.classes.empty() && raw.objects.empty() && raw.nod_entries.empty() && raw.class_names.empty() &&
           raw.acds_data.empty() && raw.entity_extras.empty() && raw.symbol_extras.empty() &&
           raw.referenced_symbols.empty();
}

}  // namespace

bool merge_needed(const doc::Document& document) {
    if (document.raw_sections && !keeps_nothing(*document.raw_sections)) return true;
    bool any = false;
    for_each_document_entity(document, [&](const doc::Entity& e) {
        any = any || !e.common.xdata.empty() || doc::holds_alternative<doc::Unknown>(e.kind);
    });
    return any;
}

void merge(std::vector<dxf::Group>& groups, const doc::Document& document, const io::dxf_write::ReactorMap& reactors,
           bool ac1027) {
    static const RawSections empty_store;
    const RawSections& raw = document.raw_sections ? *document.raw_sections : empty_store;
    const HandleSet unknown = unknown_entity_handles(document);
    const XdataMap xdata = entity_xdata_map(document);
    if (keeps_nothing(raw) && unknown.empty() && xdata.empty()) return;

    const std::vector<IndexedRecord> records = index_records(groups);
    const NameIndex names = invert(index_symbol_records(section_records(records, groups, "TABLES"),
                                                        section_records(records, groups, "BLOCKS"),
                                                        section_records(records, groups, "OBJECTS")));
    const TextSet written_classes = written_class_names(records, groups);

    std::unordered_map<std::string, std::int64_t> class_map;
    {
        std::vector<std::string> order;
        for (const IndexedRecord& r : records)
            if (r.record_type == "CLASS")
                if (auto name = first_name(record_body(r, groups), 1)) order.push_back(std::move(*name));
        for (std::string& name : new_class_names(raw.classes, written_classes)) order.push_back(std::move(name));
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::int64_t number = i > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max() - 500)
                                            ? std::numeric_limits<std::int64_t>::max()
                                            : static_cast<std::int64_t>(i) + 500;
            class_map.try_emplace(order[i], number);
        }
    }
    const std::set<std::uint64_t> modeler_geometry = doc::dxf_raw::asm_data_handles(raw.acds_data);

    std::unordered_map<std::uint64_t, std::size_t> entity_records;
    entity_records.reserve(records.size());
    std::optional<std::size_t> end_of_entities;
    for (const IndexedRecord& r : records) {
        if ((r.section == "BLOCKS" || r.section == "ENTITIES") && r.record_type != "BLOCK" && r.record_type != "ENDBLK")
            if (auto h = read_record_handle(record_body(r, groups)))
                if (auto v = doc::Handle::parse_hex(*h)) entity_records.try_emplace(*v, r.start);
        if (!end_of_entities && r.section == "ENTITIES" && r.record_type == "ENDSEC") end_of_entities = r.start;
    }

    const InsertionMap inserted = place_kept_entities({.document = document,
                                                       .groups = groups,
                                                       .records = records,
                                                       .entity_records = entity_records,
                                                       .end_of_entities = end_of_entities,
                                                       .names = names,
                                                       .modeler_geometry = modeler_geometry,
                                                       .class_map = class_map,
                                                       .ac1027 = ac1027});

    // The root dictionary, and the extension dictionaries written records
    // keep: every written record whose extras hold one it does not carry
    // itself, and every kept entity record.
    std::optional<std::size_t> root_at;
    TextSet root_names;
    TextSet anchored;
    HandleSet written_handles = written_record_handles(records, groups);
    std::deque<RawExtras> built_extras;
    const std::vector<const RawExtras*> extras_at = extras_of_records(raw, xdata, records, groups, built_extras);
    {
        const std::vector<SectionRecord> objects = section_records(records, groups, "OBJECTS");
        if (!objects.empty() &&
            (objects.front().record_type == "DICTIONARY" || objects.front().record_type == "ACDBDICTIONARYWDFLT")) {
            root_at = objects.front().start;
            insert_entry_names(dictionary_entries(objects.front().groups), root_names);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RawExtras* x = extras_at[i];
            if (x != nullptr && x->has_xdictionary && !read_record_header(record_body(records[i], groups)).xdictionary)
                anchored.insert(hex(x->xdictionary));
        }
        for (const auto& [at, list] : inserted)
            for (const auto& [section, record] : list) {
                if (const auto h = read_record_handle(kept_record_body(record)))
                    if (const auto v = doc::Handle::parse_hex(*h)) written_handles.insert(*v);
                std::optional<RawExtras> built;
                const KeptEntity k = kept_entity(record, raw, xdata, built);
                if (k.extras != nullptr && k.extras->has_xdictionary) anchored.insert(hex(k.extras->xdictionary));
            }
    }

    std::unordered_map<std::string, const RawRecord*> kept_by_key;
    kept_by_key.reserve(raw.objects.size());
    for (const RawRecord& o : raw.objects) kept_by_key.try_emplace(hex(o.handle.value), &o);
    const std::unordered_map<std::string, std::string> named_by_handle = nod_names_by_handle(raw.nod_entries);
    const TextSet root_keys = root_dictionary_handles(raw);
    const auto owner_map = object_owner_map(raw);

    std::unordered_map<std::string, std::vector<std::string>> owner_lists;
    for (const RawRecord& o : raw.objects) {
        const std::string key = hex(o.handle.value);
        for (const RawTag& t : o.tags) {
            if (t.code > 999) break;
            if (t.code != 360) continue;
            auto& list = owner_lists[normalize_handle_text(t.value)];
            if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
        }
    }

    const SurvivalContext context{.store = raw,
                                  .class_map = class_map,
                                  .owner_map = owner_map,
                                  .owner_lists = owner_lists,
                                  .kept_by_key = kept_by_key,
                                  .root_dictionary_keys = root_keys,
                                  .kept_named_entries = named_by_handle,
                                  .written_named_entries = root_names,
                                  .named_dictionary_written = root_at.has_value(),
                                  .anchored = anchored,
                                  .unknown_entities = unknown,
                                  .written_records = written_handles};
    Survival survival = object_survival(context, {});
    const bool shared_children =
        std::any_of(owner_lists.begin(), owner_lists.end(), [](const auto& l) { return l.second.size() >= 2; });
    for (int round = 0; shared_children && round < kMaxRepetitions; ++round) {
        Survival next = object_survival(context, survival);
        const bool same = next == survival;
        survival = std::move(next);
        if (same) break;
    }

    HandleTranslation t{.sections = raw, .new_handles = {}, .kept_objects = {}, .written_symbols = names,
                        .written_entities = entity_handles_in(document, written_handles)};
    {
        std::uint64_t next = next_free(groups);
        for (const RawRecord& o : raw.objects) {
            std::string key = hex(o.handle.value);
            t.kept_objects.insert(key);
            const auto s = survival.find(key);
            if (s == survival.end() || !s->second || t.new_handles.contains(key)) continue;
            t.new_handles.emplace(std::move(key), hex(next));
            next = next_up(next);
        }
    }

    std::size_t room = groups.size();
    for (const RawRecord& o : raw.objects) room += o.tags.size() + 1;
    Groups out;
    out.reserve(room);
    if (!records.empty())
        for (std::size_t i = 0; i < records.front().start; ++i) out.push_back(groups[i]);

    static const std::vector<std::string> no_reactors;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const IndexedRecord& r = records[index];
        const GroupView body = record_body(r, groups);
        if (r.section == "CLASSES" && raw.all_classes_kept && r.record_type == "CLASS") continue;
        if (r.section == "CLASSES" && r.record_type == "ENDSEC") {
            if (raw.all_classes_kept) {
                for (const auto& tags : raw.classes) {
                    out.push_back(text_group(0, "CLASS"));
                    for (const RawTag& tag : tags) out.push_back(typed_group(tag));
                }
                const TextSet kept_names = tag_list_names(raw.classes);
                for (const IndexedRecord& c : records) {
                    if (c.section != "CLASSES" || c.record_type != "CLASS") continue;
                    const GroupView g = record_body(c, groups);
                    const auto name = first_name(g, 1);
                    if (!name || kept_names.contains(*name)) continue;
                    out.push_back(text_group(0, "CLASS"));
                    for (std::size_t i = 0; i < g.size(); ++i) out.push_back(g.group(i));
                }
            } else {
                for (const auto& tags : raw.classes) {
                    std::optional<std::string> name;
                    for (const RawTag& tag : tags)
                        if (tag.code == 1) {
                            name = name_key(tag.value);
                            break;
                        }
                    if (!name || written_classes.contains(*name)) continue;
                    out.push_back(text_group(0, "CLASS"));
                    for (const RawTag& tag : tags) out.push_back(typed_group(tag));
                }
            }
        }
        if (r.section == "OBJECTS" && r.record_type == "ENDSEC") {
            for (const RawRecord& o : raw.objects) {
                if (!t.new_handles.contains(hex(o.handle.value))) continue;
                if (!is_proxy_type(o.record_type)) {
                    emit_record(t, o, out);
                    continue;
                }
                const auto number = proxy_class_number(o.tags);
                const auto [valid, mapped] = map_class_number(raw, class_map, number.has_value(), number.value_or(0));
                if (!valid) continue;
                Groups typed;
                typed.reserve(o.tags.size());
                for (const RawTag& tag : o.tags) typed.push_back(typed_group(tag));
                set_class_number(typed, mapped);
                RawRecord copy{o.record_type, {}, o.handle};
                copy.tags.reserve(typed.size());
                for (const dxf::Group& g : typed) copy.tags.push_back({g.code, g.value.to_text()});
                emit_record(t, copy, out);
            }
        }
        if (const auto list = inserted.find(r.start); list != inserted.end())
            for (const auto& [section, record] : list->second) {
                out.push_back(record.front());
                std::optional<RawExtras> built;
                const KeptEntity k = kept_entity(record, raw, xdata, built);
                const std::vector<std::string>* writer_reactors = &no_reactors;
                if (k.handle)
                    if (const auto it = reactors.find(*k.handle); it != reactors.end()) writer_reactors = &it->second;
                write_record_with_extras(t, section, record.front().value.to_text(), kept_record_body(record),
                                         k.extras, writer_reactors, false, out);
            }
        out.push_back(groups[r.start]);
        const RawExtras* x = extras_at[index];
        const bool is_root = root_at && *root_at == r.start;
        if (x != nullptr || is_root) {
            write_record_with_extras(t, r.section, r.record_type, body, x, nullptr, is_root, out);
        } else {
            for (std::size_t i = r.start + 1; i < r.end && i < groups.size(); ++i) out.push_back(std::move(groups[i]));
        }
    }

    register_applications(out);
    raise_handle_seed(out);
    groups = std::move(out);
}

}  // namespace plandrix::io::dxf_raw
