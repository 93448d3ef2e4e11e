// Turning kept text back into written groups: handle translation, kept
// records, and written records with the extras the model dropped.

#include "doc/handle.hpp"
#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {

namespace {

dxf::Group text_group(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }

}  // namespace

std::optional<std::string> translate_handle(const HandleTranslation& t, std::string_view text) {
    std::string n = normalize_handle_text(text);
    if (n.empty() || n == "0") return std::string("0");
    if (t.kept_objects.contains(n)) {
        const auto it = t.new_handles.find(n);
        if (it == t.new_handles.end()) return std::nullopt;
        return it->second;
    }
    const auto v = doc::Handle::parse_hex(n);
    if (!v || *v == 0) return std::nullopt;
    if (const auto s = t.sections.referenced_symbols.find(*v); s != t.sections.referenced_symbols.end()) {
        const auto w = t.written_symbols.find(s->second);
        if (w == t.written_symbols.end()) return std::nullopt;
        return w->second;
    }
    if (t.written_entities.contains(*v)) return n;
    return std::nullopt;
}

void emit_group(const HandleTranslation& t, const RawTag& tag, Groups& out) {
    if (is_handle_code(tag.code)) out.push_back(text_group(tag.code, translate_handle(t, tag.value).value_or("0")));
    else out.push_back(typed_group(tag));
}

void emit_app_block(const HandleTranslation& t, Groups& out, std::string_view name, std::int32_t code,
                    const std::vector<std::string>& handles) {
    std::vector<std::string> live;
    for (const std::string& h : handles)
        if (auto x = translate_handle(t, h); x && *x != "0") live.push_back(std::move(*x));
    if (live.empty()) return;
    out.push_back(text_group(102, "{" + std::string(name)));
    for (std::string& h : live) out.push_back(text_group(code, std::move(h)));
    out.push_back(text_group(102, "}"));
}

void emit_record(const HandleTranslation& t, const RawRecord& record, Groups& out) {
    out.push_back(text_group(0, record.record_type));
    const bool dictionary = record.record_type == "ACDBDICTIONARYWDFLT" || record.record_type == "DICTIONARY";
    const std::vector<RawTag>& tags = record.tags;
    std::size_t i = 0;
    while (i < tags.size()) {
        const RawTag& tag = tags[i];
        if (tag.code == 102) {
            const std::string_view v = dxf::trim(tag.value);
            if (v.starts_with("{")) {
                std::size_t j = i + 1;
                while (j < tags.size() && tags[j].code != 102) ++j;
                bool handles_only = true;
                for (std::size_t k = i + 1; k < j; ++k) handles_only = handles_only && is_handle_code(tags[k].code);
                if (handles_only) {
                    const std::string_view name = v.substr(v.find_first_not_of('{') == std::string_view::npos
                                                               ? v.size()
                                                               : v.find_first_not_of('{'));
                    std::vector<std::string> texts;
                    for (std::size_t k = i + 1; k < j; ++k) texts.push_back(tags[k].value);
                    const std::int32_t code = j > i + 1 ? tags[j - 1].code : 330;
                    std::size_t next = j;
                    if (j < tags.size() && dxf::trim(tags[j].value) == "}") ++next;
                    emit_app_block(t, out, name, code, texts);
                    i = next;
                    continue;
                }
                out.push_back(typed_group(tag));
                ++i;
                continue;
            }
        }
        if (dictionary && tag.code == 3 && i + 1 < tags.size() && (tags[i + 1].code == 350 || tags[i + 1].code == 360)) {
            const auto target = translate_handle(t, tags[i + 1].value);
            if (target && *target != "0") {
                out.push_back(typed_group(tag));
                out.push_back(text_group(tags[i + 1].code, *target));
            }
            i += 2;
            continue;
        }
        if (tag.code == 5) out.push_back(text_group(5, translate_handle(t, tag.value).value_or("0")));
        else emit_group(t, tag, out);
        ++i;
    }
}

void emit_groups_without_apps(const HandleTranslation& t, const std::vector<RawTag>& tags, const TextSet& skip,
                              Groups& out) {
    bool skipping = false;
    for (const RawTag& tag : tags) {
        if (tag.code == 1001) {
            skipping = !skip.empty() && skip.contains(name_key(tag.value));
            if (skipping) continue;
        } else if (skipping) {
            continue;
        }
        emit_group(t, tag, out);
    }
}

std::vector<std::string> merge_reactor_handles(const HandleTranslation& t, TextSet& present, const RawExtras* extras,
                                               const std::vector<std::string>& further) {
    std::vector<std::string> out;
    if (extras != nullptr)
        for (const std::uint64_t r : extras->reactors) {
            auto x = translate_handle(t, hex(r));
            if (!x || *x == "0" || !present.insert(normalize_handle_text(*x)).second) continue;
            out.push_back(std::move(*x));
        }
    for (const std::string& f : further) {
        if (f == "0" || !present.insert(normalize_handle_text(f)).second) continue;
        out.push_back(f);
    }
    return out;
}

const RawExtras* find_extras(const RawSections& raw, const XdataMap& xdata, std::string_view section,
                             std::string_view record_type, const GroupView& groups, std::string_view block_name,
                             std::optional<RawExtras>& built) {
    auto by_key = [&](SymbolKey key) -> const RawExtras* {
        const auto it = raw.symbol_extras.find(key);
        return it == raw.symbol_extras.end() ? nullptr : &it->second;
    };
    if (section == "TABLES") {
        std::string name;
        for (std::size_t i = 0; i < groups.size() && groups.code(i) <= 999; ++i)
            if (groups.code(i) == 2) {
                name = name_key(groups.text(i));
                break;
            }
        return by_key({std::string(record_type), std::move(name)});
    }
    if (section == "BLOCKS" && record_type == "ENDBLK") return nullptr;
    if (section == "BLOCKS" && record_type == "BLOCK") return by_key({"BLOCK", std::string(block_name)});
    if (section != "BLOCKS" && section != "ENTITIES") return nullptr;
    const auto handle = read_record_handle(groups);
    const auto v = handle ? valid_handle(*handle) : std::nullopt;
    if (!v) return nullptr;
    return entity_extras_with_xdata(raw.entity_extras, xdata, *v, built);
}

std::vector<const RawExtras*> extras_of_records(const RawSections& raw, const XdataMap& xdata,
                                                const std::vector<IndexedRecord>& records, const Groups& groups,
                                                std::deque<RawExtras>& built) {
    std::vector<const RawExtras*> out(records.size(), nullptr);
    std::string block;
    std::optional<RawExtras> made;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const IndexedRecord& r = records[i];
        const GroupView body = record_body(r, groups);
        if (r.record_type == "BLOCK") block = first_name(body, 2).value_or("");
        if (r.section != "TABLES" && r.section != "BLOCKS" && r.section != "ENTITIES") continue;
        made.reset();
        out[i] = find_extras(raw, xdata, r.section, r.record_type, body, block, made);
        if (made) {
            built.push_back(std::move(*made));
            out[i] = &built.back();
        }
    }
    return out;
}

void write_record_with_extras(const HandleTranslation& t, std::string_view section, std::string_view record_type,
                              const GroupView& groups, const RawExtras* extras,
                              const std::vector<std::string>* extra_reactors, bool add_named_entries, Groups& out) {
    const RecordHeader header = read_record_header(groups);
    TextSet present(header.reactors.begin(), header.reactors.end());
    static const std::vector<std::string> none;
    const std::vector<std::string> new_reactors =
        merge_reactor_handles(t, present, header.has_reactors && extra_reactors != nullptr ? nullptr : extras,
                              extra_reactors != nullptr ? *extra_reactors : none);
    const bool translate = extra_reactors != nullptr;
    const bool entity_like = (section == "BLOCKS" || section == "ENTITIES") && record_type != "BLOCK";
    const std::size_t n = groups.size();
    std::size_t xstart = 0;
    while (xstart < n && groups.code(xstart) != 1001) ++xstart;
    TextSet apps;
    insert_xdata_app_names(groups, apps);

    std::size_t colour_point = xstart;
    if (entity_like) {
        std::size_t a = 0;
        while (a < n && !(groups.code(a) == 100 && dxf::trim(groups.text(a)) == "AcDbEntity")) ++a;
        if (a < xstart) {
            std::size_t b = a + 1;
            while (b < n && groups.code(b) != 100) ++b;
            if (b < xstart) colour_point = b;
        }
    }
    std::optional<std::string> own_420;
    bool has_colour_name = false;
    for (std::size_t i = 0; i < xstart; ++i) {
        if (groups.code(i) == 420 && !own_420) own_420 = groups.text(i);
        if (groups.code(i) == 430) has_colour_name = true;
    }
    std::optional<std::size_t> handle_pos;
    for (std::size_t i = 0; i < n && !handle_pos; ++i)
        if (groups.code(i) == 5 || groups.code(i) == 105) handle_pos = i;
    std::optional<std::size_t> dict_point = handle_pos;
    if (header.has_reactors) {
        std::size_t r = 0;
        while (r < n && !(groups.code(r) == 102 && dxf::trim(groups.text(r)) == "{ACAD_REACTORS")) ++r;
        if (r + 1 < n) {
            for (std::size_t c = r + 1; c < n; ++c)
                if (groups.code(c) == 102 && dxf::trim(groups.text(c)) == "}") {
                    dict_point = c;
                    break;
                }
        }
    }

    auto colour_and_extra_groups = [&] {
        if (own_420 && extras->true_color && !has_colour_name && *own_420 == extras->true_color->first)
            out.push_back(text_group(430, extras->true_color->second));
        for (const RawTag& tag : extras->extra_groups) {
            if (is_handle_code(tag.code)) out.push_back(text_group(tag.code, translate_handle(t, tag.value).value_or("0")));
            else out.push_back(typed_group(tag));
        }
    };
    auto extended_data = [&] { emit_groups_without_apps(t, extras->xdata, apps, out); };

    bool in_reactors = false;
    bool first_owner_seen = false;
    for (std::size_t k = 0; k < n; ++k) {
        if (extras != nullptr && k == colour_point) colour_and_extra_groups();
        if (extras != nullptr && k == xstart) extended_data();
        const std::int32_t code = groups.code(k);
        if (code == 102) {
            const std::string text = groups.text(k);
            const std::string_view v = dxf::trim(text);
            if (v == "}" && in_reactors) {
                for (const std::string& r : new_reactors) out.push_back(text_group(330, r));
                in_reactors = false;
            } else if (v == "{ACAD_REACTORS") {
                in_reactors = true;
            }
        }
        if (translate && k < xstart && is_handle_code(code)) {
            if (code == 330 && !first_owner_seen) {
                first_owner_seen = true;
                out.push_back(groups.group(k));
            } else {
                out.push_back(text_group(code, translate_handle(t, groups.text(k)).value_or("0")));
            }
        } else {
            if (code == 330) first_owner_seen = true;
            out.push_back(groups.group(k));
        }
        if (handle_pos && k == *handle_pos && !header.has_reactors && !new_reactors.empty()) {
            out.push_back(text_group(102, "{ACAD_REACTORS"));
            for (const std::string& r : new_reactors) out.push_back(text_group(330, r));
            out.push_back(text_group(102, "}"));
        }
        if (extras != nullptr && dict_point && k == *dict_point && !header.xdictionary && extras->has_xdictionary)
            emit_app_block(t, out, "ACAD_XDICTIONARY", 360, {hex(extras->xdictionary)});
    }
    if (extras != nullptr) {
        if (colour_point == n) colour_and_extra_groups();
        if (xstart == n) extended_data();
    }

    if (!add_named_entries || t.new_handles.empty()) return;
    TextSet names;
    for (std::size_t i = 0; i < n; ++i)
        if (groups.code(i) == 3) names.insert(name_key(groups.text(i)));
    for (const auto& [name, handle] : t.sections.nod_entries) {
        const auto it = t.new_handles.find(hex(handle));
        if (it == t.new_handles.end() || names.contains(name_key(name))) continue;
        out.push_back(text_group(3, name));
        out.push_back(text_group(350, it->second));
    }
}

}  // namespace plandrix::io::dxf_raw
