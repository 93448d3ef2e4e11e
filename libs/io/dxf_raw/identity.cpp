#include "io/dxf_raw/identity.hpp"

#include "io/dxf_raw/acdsdata.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_raw {

namespace {

std::string upper_trimmed(std::string_view s) { return io::dxf_write::GroupWriter::upper(dxf::trim(s)); }

// The first code-2 text before the extended data, trimmed and upper-cased.
std::string record_name(const dxf::Record& r) {
    for (const dxf::Group& g : r.groups) {
        if (g.code >= 1000) break;
        if (g.code == 2) return upper_trimmed(g.value.to_text());
    }
    return {};
}

bool is_dictionary(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

void add(IdentityIndex& index, const std::optional<std::string>& handle, std::string kind, std::string name) {
    if (handle) index.try_emplace(*handle, Identity{std::move(kind), std::move(name)});
}

}  // namespace

std::optional<std::string> record_handle(const dxf::Record& record) {
    for (const dxf::Group& g : record.groups) {
        if (g.code >= 1000) break;
        if (g.code == 5 || g.code == 105) return handle_key(g.value.to_text());
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> dictionary_entries(const dxf::Record& dictionary) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto& g = dictionary.groups;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i].code != 3) continue;
        for (std::size_t j = i + 1; j < g.size() && g[j].code != 3; ++j)
            if (g[j].code == 350 || g[j].code == 360) {
                out.emplace_back(g[i].value.to_text(), handle_key(g[j].value.to_text()));
                break;
            }
    }
    return out;
}

IdentityIndex record_identity_index(const std::vector<dxf::Record>& tables,
                                    const std::vector<dxf::Record>& blocks,
                                    const std::vector<dxf::Record>& objects) {
    IdentityIndex index;
    for (const dxf::Record& r : tables) {
        std::string name = record_name(r);
        if (!name.empty() || r.record_type == "TABLE") add(index, record_handle(r), r.record_type, std::move(name));
    }
    std::string current;
    for (const dxf::Record& r : blocks) {
        if (r.record_type == "BLOCK") {
            current = record_name(r);
            add(index, record_handle(r), "BLOCK", current);
        } else if (r.record_type == "ENDBLK") {
            add(index, record_handle(r), "ENDBLK", current);
        }
    }
    if (objects.empty() || !is_dictionary(objects.front().record_type)) return index;
    add(index, record_handle(objects.front()), "NOD", "");
    std::unordered_map<std::string, const dxf::Record*> by_handle;
    for (const dxf::Record& r : objects)
        if (auto h = record_handle(r)) by_handle.try_emplace(*h, &r);
    for (const auto& [name, handle] : dictionary_entries(objects.front())) {
        const std::string outer = upper_trimmed(name);
        add(index, handle, "NOD", outer);
        const auto it = by_handle.find(handle);
        if (it == by_handle.end() || !is_dictionary(it->second->record_type)) continue;
        for (const auto& [inner, inner_handle] : dictionary_entries(*it->second))
            add(index, inner_handle, "NOD/" + outer, upper_trimmed(inner));
    }
    return index;
}

}  // namespace plandrix::io::dxf_raw
