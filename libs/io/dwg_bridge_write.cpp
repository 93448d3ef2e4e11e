// Seam of the DWG bridge's writing half: the worker that converts DXF text
// into DWG is not in this build yet, so every DWG save ends with a clear
// error and nothing is written.

#include "io/dwg_bridge_write.hpp"

namespace plandrix::io::worker {

std::expected<std::vector<std::uint8_t>, std::string> write_dwg(std::string_view /*dxf_text*/,
                                                                std::string_view /*release*/,
                                                                std::optional<std::string> /*source_release*/) {
    return std::unexpected(std::string(
        "this build cannot save DWG files yet; save the drawing as DXF instead; nothing else is affected"));
}

}  // namespace plandrix::io::worker
