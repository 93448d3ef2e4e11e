#include "io/dxf_read/record_filters.hpp"

#include <algorithm>

namespace plandrix::io::dxf_read {

namespace {

bool is_active(std::string_view name) {
    if (name.size() != 7) return false;
    constexpr std::string_view kActive = "*ACTIVE";
    for (std::size_t i = 0; i < 7; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
        if (c != kActive[i]) return false;
    }
    return true;
}

}  // namespace

void prune_viewport_configs(std::vector<doc::VportConfig>& configs) {
    std::erase_if(configs, [](const doc::VportConfig& c) {
        if (c.tiles.empty()) return true;
        if (!is_active(c.name)) return false;
        return c.tiles.size() == 1 && c.tiles.front().twist == 0.0;
    });
}

void remove_objects_by_handle(std::vector<doc::dxf_raw::RawRecord>& records,
                              const std::unordered_set<doc::Handle>& handles) {
    if (records.empty() || handles.empty()) return;
    std::erase_if(records, [&](const doc::dxf_raw::RawRecord& r) { return handles.contains(r.handle); });
}

}  // namespace plandrix::io::dxf_read
