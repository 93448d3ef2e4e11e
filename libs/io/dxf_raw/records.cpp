#include "io/dxf_raw/records.hpp"

#include <cmath>

#include "doc/handle.hpp"
#include "doc/text.hpp"

namespace plandrix::io::dxf_raw {

std::vector<dxf::Group> tags_as_groups(const std::vector<RawTag>& tags) {
    std::vector<dxf::Group> out;
    out.reserve(tags.size());
    for (const RawTag& t : tags) out.emplace_back(t.code, dxf::Value::text(t.value));
    return out;
}

std::string hex(std::uint64_t value) {
    char buf[16];
    std::size_t n = 0;
    do {
        buf[15 - n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::string(buf + 16 - n, n);
}

std::string name_key(std::string_view text) { return doc::text::ascii_upper(dxf::trim(text)); }

std::string normalize_handle_text(std::string_view text) {
    const std::string_view t = dxf::trim(text);
    if (auto v = doc::Handle::parse_hex(t)) return hex(*v);
    return doc::text::ascii_upper(t);
}

std::optional<std::uint64_t> valid_handle(std::string_view text) {
    const auto v = doc::Handle::parse_hex(dxf::trim(text));
    if (!v || *v == 0) return std::nullopt;
    return v;
}

bool is_handle_code(std::int32_t code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 ||
           code == 1005;
}

std::optional<std::int64_t> decimal(std::string_view text) {
    std::int64_t v = 0;
    if (!dxf::parse_int_text(dxf::trim(text), v)) return std::nullopt;
    return v;
}

std::vector<SectionRecord> split_records(const GroupView& groups) {
    std::vector<SectionRecord> out;
    std::size_t records = 0;
    for (std::size_t k = 0; k < groups.size(); ++k) records += groups.code(k) == 0 ? 1 : 0;
    out.reserve(records);
    std::size_t i = 0;
    while (i < groups.size() && groups.code(i) != 0) ++i;
    while (i < groups.size()) {
        std::size_t end = i + 1;
        while (end < groups.size() && groups.code(end) != 0) ++end;
        out.push_back({groups.text(i), i, groups.sub(i + 1, end)});
        i = end;
    }
    return out;
}

RecordHeader read_record_header(const GroupView& groups) {
    RecordHeader h;
    enum class Brace { None, Reactors, XDictionary, Other } brace = Brace::None;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::int32_t code = groups.code(i);
        if (code > 999) break;
        if (code == 102) {
            const std::string text = groups.text(i);
            const std::string_view t = dxf::trim(text);
            if (t.starts_with("{")) {
                const std::string_view name = t.substr(1);
                brace = name == "ACAD_REACTORS"      ? Brace::Reactors
                        : name == "ACAD_XDICTIONARY" ? Brace::XDictionary
                                                     : Brace::Other;
                if (brace == Brace::Reactors) h.has_reactors = true;
            } else {
                brace = Brace::None;
            }
            continue;
        }
        switch (brace) {
            case Brace::None:
                if ((code == 5 || code == 105) && !h.handle) h.handle = normalize_handle_text(groups.text(i));
                else if (code == 330 && !h.owner) h.owner = normalize_handle_text(groups.text(i));
                break;
            case Brace::Reactors: h.reactors.push_back(normalize_handle_text(groups.text(i))); break;
            case Brace::XDictionary:
                if (!h.xdictionary) h.xdictionary = normalize_handle_text(groups.text(i));
                break;
            case Brace::Other: break;
        }
    }
    return h;
}

std::optional<std::string> read_record_handle(const GroupView& groups) {
    bool in_brace = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::int32_t code = groups.code(i);
        if (code > 999) break;
        if (code == 102) in_brace = dxf::trim(groups.text(i)).starts_with("{");
        else if (!in_brace && (code == 5 || code == 105)) return normalize_handle_text(groups.text(i));
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> dictionary_entries(const GroupView& groups) {
    std::vector<std::pair<std::string, std::string>> out;
    std::optional<std::string> pending;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::int32_t code = groups.code(i);
        if (code >= 1000) break;
        if (code == 3) {
            pending = groups.text(i);
        } else if ((code == 350 || code == 360) && pending) {
            out.emplace_back(std::move(*pending), normalize_handle_text(groups.text(i)));
            pending.reset();
        }
    }
    return out;
}

std::optional<std::string> first_name(const GroupView& g, std::int32_t code) {
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g.code(i) > 999) break;
        if (g.code(i) == code) return name_key(g.text(i));
    }
    return std::nullopt;
}

namespace {

std::string record_name(const GroupView& g) { return first_name(g, 2).value_or(""); }

bool is_dictionary(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

void add(SymbolIndex& index, const std::optional<std::string>& handle, std::string kind, std::string name) {
    if (handle) index.try_emplace(*handle, SymbolKey{std::move(kind), std::move(name)});
}

}  // namespace

SymbolIndex index_symbol_records(const std::vector<SectionRecord>& tables, const std::vector<SectionRecord>& blocks,
                                 const std::vector<SectionRecord>& objects) {
    SymbolIndex index;
    for (const SectionRecord& r : tables) {
        if (r.record_type == "ENDTAB") continue;
        add(index, read_record_header(r.groups).handle, r.record_type, record_name(r.groups));
    }
    std::string current;
    for (const SectionRecord& r : blocks) {
        if (r.record_type == "BLOCK") {
            current = record_name(r.groups);
            add(index, read_record_header(r.groups).handle, "BLOCK", current);
        } else if (r.record_type == "ENDBLK") {
            add(index, read_record_header(r.groups).handle, "ENDBLK", current);
        }
    }
    if (objects.empty() || !is_dictionary(objects.front().record_type)) return index;
    add(index, read_record_header(objects.front().groups).handle, "NOD", "");
    const auto root_entries = dictionary_entries(objects.front().groups);
    if (root_entries.empty()) return index;
    // Only the records the root dictionary names are looked at.
    std::unordered_map<std::string, const SectionRecord*> by_handle;
    for (const auto& entry : root_entries) by_handle.emplace(entry.second, nullptr);
    for (const SectionRecord& r : objects)
        if (auto h = read_record_handle(r.groups))
            if (auto it = by_handle.find(*h); it != by_handle.end() && it->second == nullptr) it->second = &r;
    for (const auto& [name, handle] : root_entries) {
        const std::string outer = name_key(name);
        add(index, handle, "NOD", outer);
        const auto it = by_handle.find(handle);
        if (it == by_handle.end() || it->second == nullptr || !is_dictionary(it->second->record_type)) continue;
        for (const auto& [inner, inner_handle] : dictionary_entries(it->second->groups))
            add(index, inner_handle, "NOD/" + outer, name_key(inner));
    }
    return index;
}

dxf::Group typed_group(const RawTag& tag) {
    const std::string_view t = dxf::trim(tag.value);
    switch (dxf::value_type(tag.code)) {
        case dxf::ValueType::Real: {
            double d = 0.0;
            if (dxf::parse_real_text(t, d) && std::isfinite(d)) return {tag.code, dxf::Value::real(d)};
            break;
        }
        case dxf::ValueType::Int16:
        case dxf::ValueType::Int32:
        case dxf::ValueType::Int64:
            if (auto i = decimal(t)) return {tag.code, dxf::Value::integer(*i)};
            break;
        case dxf::ValueType::Bool:
            if (auto i = decimal(t)) return {tag.code, dxf::Value::boolean(*i != 0)};
            break;
        case dxf::ValueType::Binary: return {tag.code, dxf::Value::binary(std::string(t))};
        case dxf::ValueType::Text: break;
    }
    return {tag.code, dxf::Value::text(tag.value)};
}

}  // namespace plandrix::io::dxf_raw
