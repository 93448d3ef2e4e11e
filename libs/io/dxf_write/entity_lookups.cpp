#include "io/dxf_write/entity_lookups.hpp"

#include "io/dxf_write/entity_groups.hpp"

namespace plandrix::io::dxf_write {

namespace {

std::optional<std::string> find_trimmed(const NameHandleMap& map, std::string_view name) {
    const auto it = map.find(GroupWriter::upper(dxf::trim(name)));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<std::string> linetype_handle(const WritePlan& plan, std::string_view name) {
    return find_trimmed(plan.linetype_handles, name);
}

std::optional<std::string> block_handle(const WritePlan& plan, std::string_view name) {
    if (auto h = find_trimmed(plan.arrowhead_blocks, name)) return h;
    return find_trimmed(plan.user_block_handles, name);
}

void convert_escaped_values(std::string_view record_type, std::vector<dxf::Group>& groups,
                            const std::function<std::string(std::string_view)>& convert) {
    transform_record_texts(record_type, groups, convert);
}

}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_raw {

void remember_class(ClassMap& map, const std::optional<std::string>& key, std::pair<std::string, std::string> value) {
    if (!key) return;
    map.try_emplace(*key, std::move(value));
}

}  // namespace plandrix::io::dxf_raw
