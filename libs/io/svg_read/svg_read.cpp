#include "io/svg_read/svg_read.hpp"

namespace plandrix::io::svg_read {

std::expected<doc::Document, IoError> read_svg(std::span<const std::uint8_t>) {
  return std::unexpected(IoError::message_of("this build cannot open SVG files yet"));
}

}  // namespace plandrix::io::svg_read
