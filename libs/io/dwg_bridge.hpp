#pragma once
// The call into the DWG bridge, which turns DWG bytes into DXF text. The
// bridge itself is built by the DWG work; until then this build answers with
// a clear error naming what it cannot open yet.

#include <cstdint>
#include <expected>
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

}  // namespace plandrix::io::worker
