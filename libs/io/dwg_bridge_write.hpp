#pragma once
// The writing half of the DWG bridge: DXF text in, DWG bytes out.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::io::worker {

// Converts DXF text into a DWG file of the release named "AC1015" ...
// "AC1032"; `source_release` is the release of the file the drawing was read
// from, when known. Gives the DWG bytes or a message shown unchanged.
std::expected<std::vector<std::uint8_t>, std::string> write_dwg(std::string_view dxf_text,
                                                                std::string_view release,
                                                                std::optional<std::string> source_release);

}  // namespace plandrix::io::worker
