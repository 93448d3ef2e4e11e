#pragma once
// The call into the DWG bridge, which turns DWG bytes into DXF text. The
// bridge itself is built by the DWG work; until then this build answers with
// a clear error naming what it cannot open yet.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <span>
#include <string>
#include <vector>

namespace plandrix::io::worker {

struct DwgConversion {
  std::vector<std::uint8_t> dxf;
  std::vector<std::string> warnings;
};

std::expected<DwgConversion, std::string> read_dwg(std::span<const std::uint8_t> dwg, std::uint64_t input_limit,
                                                   std::uint64_t output_limit);

// Converts DXF text into a DWG file of the release named "AC1015" ...
// "AC1032"; `source_release` is the release of the file the drawing was read
// from, when known. Gives the DWG bytes or a message shown unchanged.
std::expected<std::vector<std::uint8_t>, std::string> write_dwg(std::string_view dxf_text,
                                                                std::string_view release,
                                                                std::optional<std::string> source_release);

}  // namespace plandrix::io::worker
