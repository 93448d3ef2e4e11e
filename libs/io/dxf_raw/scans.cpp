// Scans over a written group list and the lookup tables the merge builds
// from it, from the kept store and from the document's entities.

#include <algorithm>
#include <limits>

#include "doc/handle.hpp"
#include "io/dxf_raw/merge_parts.hpp"
#include "io/dxf_raw/walk.hpp"

namespace plandrix::io::dxf_raw {

GroupView record_body(const IndexedRecord& r, const Groups& groups) {
    if (r.start >= groups.size() || r.end > groups.size() || r.end <= r.start + 1) return {};
    return GroupView(std::span<const dxf::Group>(groups).subspan(r.start + 1, r.end - r.start - 1));
}

GroupView kept_record_body(const Groups& record) {
    return GroupView(std::span<const dxf::Group>(record)).sub(record.empty() ? 0 : 1, record.size());
}

std::vector<IndexedRecord> index_records(const Groups& groups) {
    return index_records_while(groups, [](const IndexedRecord&) { return true; });
}

std::vector<IndexedRecord> index_records_while(const Groups& groups,
                                               const std::function<bool(const IndexedRecord&)>& more) {
    std::vector<IndexedRecord> out;
    std::string section;
    const std::size_t n = groups.size();
    std::size_t i = 0;
    while (i < n && groups[i].code != 0) ++i;
    while (i < n) {
        std::size_t end = i + 1;
        while (end < n && groups[end].code != 0) ++end;
        std::string type = groups[i].value.to_text();
        if (type == "SECTION") {
            section.clear();
            for (std::size_t k = i + 1; k < end; ++k)
                if (groups[k].code == 2) {
                    section = groups[k].value.to_text();
                    break;
                }
        }
        const bool closes = type == "ENDSEC";
        out.push_back({section, std::move(type), i, end});
        if (closes) section.clear();
        if (!more(out.back())) break;
        i = end;
    }
    return out;
}

std::uint64_t highest_handle(const Groups& groups) {
    std::uint64_t top = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const dxf::Group& g = groups[i];
        // A header variable's value ($HANDSEED) is no record's handle.
        if (i > 0 && groups[i - 1].code == 9) continue;
        if (g.code == 5 || g.code == 105)
            if (auto v = g.value.is_text() ? doc::Handle::parse_hex(g.value.raw_text())
                                           : doc::Handle::parse_hex(g.value.to_text()))
                top = std::max(top, *v);
    }
    return top;
}

std::uint64_t handle_seed(const Groups& groups) {
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i].code == 9 && groups[i].value.to_text() == "$HANDSEED" && groups[i + 1].code == 5)
            return doc::Handle::parse_hex(groups[i + 1].value.to_text()).value_or(0);
    return 0;
}

std::uint64_t next_up(std::uint64_t v) { return v == std::numeric_limits<std::uint64_t>::max() ? v : v + 1; }

std::pair<bool, std::int64_t> map_class_number(const RawSections& raw,
                                               const std::unordered_map<std::string, std::int64_t>& written,
                                               bool found, std::int64_t number) {
    if (!found || number < 500) return {false, 0};
    const auto index = static_cast<std::uint64_t>(number - 500);
    if (raw.all_classes_kept) return {index < raw.classes.size(), number};
    if (index >= raw.class_names.size()) return {false, 0};
    const auto it = written.find(raw.class_names[static_cast<std::size_t>(index)]);
    if (it == written.end()) return {false, 0};
    return {true, it->second};
}

std::optional<std::int64_t> proxy_class_number(const GroupView& g) {
    bool in_brace = false;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const std::int32_t c = g.code(i);
        if (c > 999) break;
        if (c == 102) in_brace = dxf::trim(g.text(i)).starts_with("{");
        else if (c == 91 && !in_brace) return decimal(g.text(i));
    }
    return std::nullopt;
}

std::optional<std::int64_t> proxy_class_number(const std::vector<RawTag>& tags) {
    const std::vector<dxf::Group> groups = tags_as_groups(tags);
    return proxy_class_number(GroupView(groups));
}

void set_class_number(Groups& groups, std::int64_t number) {
    bool in_brace = false;
    for (dxf::Group& g : groups) {
        if (g.code >= 1000) return;
        if (g.code == 102) {
            in_brace = dxf::trim(g.value.to_text()).starts_with("{");
        } else if (g.code == 91 && !in_brace) {
            g.value = dxf::Value::integer(number);
            return;
        }
    }
}

std::map<std::string, std::string> xdata_app_spellings(const GroupView& g) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g.code(i) == 1001) {
            const std::string text = g.text(i);
            out.insert_or_assign(name_key(text), std::string(dxf::trim(text)));
        }
    return out;
}

void insert_entry_names(const std::vector<std::pair<std::string, std::string>>& entries, TextSet& names) {
    for (const auto& [name, handle] : entries) names.insert(name_key(name));
}

std::unordered_map<std::string, std::string> nod_names_by_handle(
    const std::vector<std::pair<std::string, std::uint64_t>>& nod_entries) {
    std::unordered_map<std::string, std::string> out;
    for (const auto& [name, handle] : nod_entries) out.insert_or_assign(hex(handle), name);
    return out;
}

const RawExtras* entity_extras_with_xdata(const std::map<std::uint64_t, RawExtras>& stored, const XdataMap& xdata,
                                          std::uint64_t handle, std::optional<RawExtras>& built) {
    const auto s = stored.find(handle);
    const auto x = xdata.find(handle);
    if (x == xdata.end()) return s == stored.end() ? nullptr : &s->second;
    built = s == stored.end() ? RawExtras{} : s->second;
    built->xdata = x->second;
    return &*built;
}

void insert_xdata_app_names(const GroupView& g, TextSet& names) {
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g.code(i) == 1001) names.insert(name_key(g.text(i)));
}

bool is_proxy_type(std::string_view record_type) {
    if (record_type.size() < 17) return false;
    const std::string key = name_key(record_type);
    return key == "ACAD_PROXY_OBJECT" || key == "ACAD_PROXY_ENTITY";
}

TextSet registered_app_names(const std::vector<IndexedRecord>& records, const Groups& groups, std::size_t from) {
    TextSet out;
    for (std::size_t i = from; i < records.size() && records[i].record_type == "APPID"; ++i)
        if (auto name = first_name(record_body(records[i], groups), 2)) out.insert(*name);
    return out;
}

TextSet written_class_names(const std::vector<IndexedRecord>& records, const Groups& groups) {
    TextSet out;
    for (const IndexedRecord& r : records)
        if (r.record_type == "CLASS")
            if (auto name = first_name(record_body(r, groups), 1)) out.insert(*name);
    return out;
}

namespace {

std::optional<std::string> first_code1(const std::vector<RawTag>& tags) {
    for (const RawTag& t : tags)
        if (t.code == 1) return name_key(t.value);
    return std::nullopt;
}

}  // namespace

TextSet tag_list_names(const std::vector<std::vector<RawTag>>& lists) {
    TextSet out;
    for (const auto& l : lists)
        if (auto name = first_code1(l)) out.insert(*name);
    return out;
}

std::vector<std::string> new_class_names(const std::vector<std::vector<RawTag>>& lists, const TextSet& written) {
    std::vector<std::string> out;
    for (const auto& l : lists)
        if (auto name = first_code1(l); name && !written.contains(*name)) out.push_back(std::move(*name));
    return out;
}

HandleSet written_record_handles(const std::vector<IndexedRecord>& records, const Groups& groups) {
    HandleSet out;
    out.reserve(records.size());
    for (const IndexedRecord& r : records)
        if (auto h = read_record_handle(record_body(r, groups)))
            if (auto v = doc::Handle::parse_hex(*h)) out.insert(*v);
    return out;
}

HandleSet unknown_entity_handles(const doc::Document& document) {
    HandleSet out;
    for_each_document_entity(document, [&](const doc::Entity& e) {
        if (doc::holds_alternative<doc::Unknown>(e.kind)) out.insert(e.handle.value);
    });
    return out;
}

HandleSet entity_handles_in(const doc::Document& document, const HandleSet& keys) {
    HandleSet out;
    for_each_document_entity(document, [&](const doc::Entity& e) {
        if (keys.contains(e.handle.value)) out.insert(e.handle.value);
    });
    return out;
}

XdataMap entity_xdata_map(const doc::Document& document) {
    XdataMap out;
    for_each_document_entity(document, [&](const doc::Entity& e) {
        if (!e.common.xdata.empty()) out.insert_or_assign(e.handle.value, e.common.xdata.vec());
    });
    return out;
}

TextSet root_dictionary_handles(const RawSections& raw) {
    TextSet out;
    for (const auto& [handle, key] : raw.referenced_symbols)
        if (key.first == "NOD" && key.second.empty()) out.insert(hex(handle));
    return out;
}

std::unordered_map<std::string, std::optional<std::string>> object_owner_map(const RawSections& raw) {
    std::unordered_map<std::string, std::optional<std::string>> out;
    out.reserve(raw.objects.size());
    for (const RawRecord& o : raw.objects) {
        const std::vector<dxf::Group> groups = tags_as_groups(o.tags);
        out.insert_or_assign(hex(o.handle.value), read_record_header(GroupView(groups)).owner);
    }
    return out;
}

std::optional<std::size_t> find_block_end(const std::vector<IndexedRecord>& records, const Groups& groups,
                                          std::string_view block_name) {
    const std::string wanted = name_key(block_name);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const IndexedRecord& r = records[i];
        if (r.section != "BLOCKS" || r.record_type != "BLOCK") continue;
        if (first_name(record_body(r, groups), 2) != wanted) continue;
        for (std::size_t j = i; j < records.size(); ++j)
            if (records[j].record_type == "ENDBLK") return records[j].start;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> block_record_handle(const NameIndex& names, std::string_view name) {
    const auto it = names.find({"BLOCK_RECORD", name_key(name)});
    if (it == names.end()) return std::nullopt;
    return it->second;
}

}  // namespace plandrix::io::dxf_raw
