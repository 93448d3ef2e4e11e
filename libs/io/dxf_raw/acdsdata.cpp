#include "io/dxf_raw/acdsdata.hpp"

#include <iterator>
#include <unordered_set>

#include "io/dxf_raw/records.hpp"

namespace plandrix::io::dxf_raw {

void write_acdsdata(std::vector<dxf::Group>& groups, const doc::Document& document, bool enabled) {
    if (!enabled || !document.raw_sections || document.raw_sections->acds_data.empty()) return;
    const std::vector<doc::RawTag>& kept = document.raw_sections->acds_data;
    std::unordered_set<std::string> written;
    for (const dxf::Group& g : groups)
        if (g.code == 5) written.insert(normalize_handle_text(g.value.to_text()));

    std::vector<dxf::Group> section{{0, dxf::Value::text("SECTION")}, {2, dxf::Value::text("ACDSDATA")}};
    std::size_t i = 0;
    for (; i < kept.size() && kept[i].code != 0; ++i) section.push_back(typed_group(kept[i]));
    std::size_t records_kept = 0;
    while (i < kept.size()) {
        std::size_t end = i + 1;
        while (end < kept.size() && kept[end].code != 0) ++end;
        const bool acds_record =
            name_key(kept[i].value) == "ACDSRECORD";
        bool stays = true;
        if (acds_record) {
            stays = false;
            for (std::size_t j = i + 1; j < end; ++j)
                if (kept[j].code == 320) {
                    stays = written.contains(normalize_handle_text(kept[j].value));
                    break;
                }
        }
        if (stays) {
            for (std::size_t j = i; j < end; ++j) section.push_back(typed_group(kept[j]));
            if (acds_record) ++records_kept;
        }
        i = end;
    }
    if (records_kept == 0) return;
    section.emplace_back(0, dxf::Value::text("ENDSEC"));
    auto at = groups.end();
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (it->code == 0 && it->value.to_text() == "EOF") {
            at = std::prev(it.base());
            break;
        }
    groups.insert(at, std::make_move_iterator(section.begin()), std::make_move_iterator(section.end()));
}

}  // namespace plandrix::io::dxf_raw
