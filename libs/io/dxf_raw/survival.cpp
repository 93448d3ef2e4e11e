// Which kept objects a save writes again: those whose chain of owners ends
// in something that is written.

#include <algorithm>

#include "io/dxf_raw/merge_parts.hpp"

namespace plandrix::io::dxf_raw {

Survival object_survival(const SurvivalContext& c, const Survival& previous) {
    Survival flags;
    const std::vector<RawRecord>& objects = c.store.objects;

    // Proxies whose class cannot be written.
    for (const RawRecord& o : objects) {
        if (!is_proxy_type(o.record_type)) continue;
        const std::optional<std::int64_t> id = proxy_class_number(o.tags);
        bool passes = false;
        if (id && *id >= 500) {
            const auto index = static_cast<std::uint64_t>(*id - 500);
            if (c.store.all_classes_kept) {
                passes = index < c.store.classes.size();
            } else {
                passes = index < c.store.class_names.size() && !c.class_map.empty() &&
                         c.class_map.contains(c.store.class_names[static_cast<std::size_t>(index)]);
            }
        }
        if (!passes) flags[hex(o.handle.value)] = false;
    }

    // Ownership.
    std::vector<std::string> path;
    for (const RawRecord& o : objects) {
        path.clear();
        std::string key = hex(o.handle.value);
        bool result = false;
        for (;;) {
            if (const auto f = flags.find(key); f != flags.end()) {
                result = f->second;
                break;
            }
            if (path.size() >= 64 || std::find(path.begin(), path.end(), key) != path.end()) break;
            path.push_back(key);
            std::optional<std::string> owner;
            if (const auto m = c.owner_map.find(key); m != c.owner_map.end() && m->second && *m->second != "0") {
                owner = m->second;
            } else if (const auto l = c.owner_lists.find(key); l != c.owner_lists.end() && !l->second.empty()) {
                for (const std::string& candidate : l->second)
                    if (const auto p = previous.find(candidate); p != previous.end() && p->second) {
                        owner = candidate;
                        break;
                    }
                if (!owner) owner = l->second.front();
            }
            if (!owner) break;
            if (c.kept_by_key.contains(*owner)) {
                key = *owner;
                continue;
            }
            if (c.root_dictionary_keys.contains(*owner)) {
                const auto name = c.kept_named_entries.find(key);
                result = name != c.kept_named_entries.end() && !c.written_named_entries.contains(name_key(name->second)) &&
                         c.named_dictionary_written;
            } else if (c.anchored.contains(key)) {
                result = true;
            } else {
                result = contains_text(c.unknown_entities, *owner) && contains_text(c.written_records, *owner);
            }
            break;
        }
        for (const std::string& p : path) flags[p] = result;
    }
    return flags;
}

}  // namespace plandrix::io::dxf_raw
