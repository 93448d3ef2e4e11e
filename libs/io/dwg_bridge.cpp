#include "io/dwg_bridge.hpp"

namespace plandrix::io::worker {

std::expected<DwgConversion, std::string> read_dwg(std::span<const std::uint8_t>, std::uint64_t, std::uint64_t) {
  return std::unexpected(std::string("this build cannot open DWG files yet; save the drawing as DXF to open it"));
}

}  // namespace plandrix::io::worker
