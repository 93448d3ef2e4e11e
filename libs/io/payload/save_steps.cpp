#include "io/payload/save_steps.hpp"

#include "io/dxf_read/entity_ocs.hpp"

namespace plandrix::io::payload {

doc::BlockMap drop_xref_blocks(doc::BlockMap blocks) {
    std::erase_if(blocks, [](const auto& entry) { return entry.first.find('|') != std::string::npos; });
    return blocks;
}

std::array<doc::Vec3, 4> corners_to_world(const std::array<doc::Vec3, 4>& corners, doc::Vec3 extrusion) {
    std::array<doc::Vec3, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = dxf_read::ocs_to_wcs(extrusion, corners[i]);
    return out;
}

}  // namespace plandrix::io::payload
