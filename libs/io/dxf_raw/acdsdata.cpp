#include "io/dxf_raw/acdsdata.hpp"

#include <cmath>
#include <iterator>
#include <unordered_set>

#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_raw {

dxf::Group copy_record(const doc::RawTag& tag) {
    const std::string_view t = dxf::trim(tag.value);
    switch (dxf::value_type(tag.code)) {
        case dxf::ValueType::Real: {
            double d = 0.0;
            if (dxf::parse_real_text(t, d) && std::isfinite(d)) return {tag.code, dxf::Value::real(d)};
            break;
        }
        case dxf::ValueType::Int16:
        case dxf::ValueType::Int32:
        case dxf::ValueType::Int64: {
            std::int64_t i = 0;
            if (dxf::parse_int_text(t, i)) return {tag.code, dxf::Value::integer(i)};
            break;
        }
        case dxf::ValueType::Bool: {
            std::int64_t i = 0;
            if (dxf::parse_int_text(t, i)) return {tag.code, dxf::Value::boolean(i != 0)};
            break;
        }
        case dxf::ValueType::Binary:
            return {tag.code, dxf::Value::binary(std::string(t))};
        case dxf::ValueType::Text:
            break;
    }
    return {tag.code, dxf::Value::text(tag.value)};
}

std::string handle_key(std::string_view text) {
    if (auto v = doc::Handle::parse_hex(text)) return io::dxf_write::GroupWriter::handle_text(*v);
    return io::dxf_write::GroupWriter::upper(dxf::trim(text));
}

void write_acdsdata(std::vector<dxf::Group>& groups, const doc::Document& document, bool enabled) {
    if (!enabled || !document.raw_sections || document.raw_sections->acdsdata.empty()) return;
    const std::vector<doc::RawTag>& kept = document.raw_sections->acdsdata;
    std::unordered_set<std::string> written;
    for (const dxf::Group& g : groups)
        if (g.code == 5) written.insert(handle_key(g.value.to_text()));

    std::vector<dxf::Group> section{{0, dxf::Value::text("SECTION")}, {2, dxf::Value::text("ACDSDATA")}};
    std::size_t i = 0;
    for (; i < kept.size() && kept[i].code != 0; ++i) section.push_back(copy_record(kept[i]));
    std::size_t records_kept = 0;
    while (i < kept.size()) {
        std::size_t end = i + 1;
        while (end < kept.size() && kept[end].code != 0) ++end;
        const bool acds_record =
            io::dxf_write::GroupWriter::upper(dxf::trim(kept[i].value)) == "ACDSRECORD";
        bool stays = true;
        if (acds_record) {
            stays = false;
            for (std::size_t j = i + 1; j < end; ++j)
                if (kept[j].code == 320) {
                    stays = written.contains(handle_key(kept[j].value));
                    break;
                }
        }
        if (stays) {
            for (std::size_t j = i; j < end; ++j) section.push_back(copy_record(kept[j]));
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
