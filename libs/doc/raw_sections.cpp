#include "doc/raw_sections.hpp"

#include "doc/text.hpp"

namespace plandrix::doc::dxf_raw {

std::set<std::uint64_t> asm_data_handles(const std::vector<RawTag>& acds_data) {
    std::set<std::uint64_t> out;
    std::size_t i = 0;
    while (i < acds_data.size() && acds_data[i].code != 0) ++i;
    while (i < acds_data.size()) {
        std::size_t end = i + 1;
        while (end < acds_data.size() && acds_data[end].code != 0) ++end;
        if (text::iequals(text::trim(acds_data[i].value), "ACDSRECORD")) {
            bool asm_data = false;
            const RawTag* handle = nullptr;
            for (std::size_t j = i + 1; j < end; ++j) {
                if (acds_data[j].code == 2 && text::iequals(text::trim(acds_data[j].value), "ASM_DATA")) asm_data = true;
                if (acds_data[j].code == 320 && handle == nullptr) handle = &acds_data[j];
            }
            if (asm_data && handle != nullptr)
                if (auto h = Handle::parse_hex(text::trim(handle->value))) out.insert(*h);
        }
        i = end;
    }
    return out;
}

bool has_inline_modeler_geometry(const Unknown& entity, Handle handle, const std::set<std::uint64_t>& asm_data) {
    const std::string_view type = entity.dxf_type;
    if (!text::iequals(type, "BODY") && !text::iequals(type, "REGION") && !text::iequals(type, "3DSOLID")) return false;
    if (asm_data.contains(handle.value)) return false;
    std::size_t end = 0;
    bool any_marker = false;
    while (end < entity.tags.size() && entity.tags[end].code <= 999) {
        if (entity.tags[end].code == 100) any_marker = true;
        ++end;
    }
    bool inside = !any_marker;
    for (std::size_t i = 0; i < end; ++i) {
        const RawTag& t = entity.tags[i];
        if (t.code == 100) inside = text::iequals(text::trim(t.value), "AcDbModelerGeometry");
        else if (inside && (t.code == 1 || t.code == 3)) return true;
    }
    return false;
}

}  // namespace plandrix::doc::dxf_raw
