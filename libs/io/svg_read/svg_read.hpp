#pragma once
// SVG import into a document. The importer is built by the SVG work; until
// then this build answers with a clear error naming what it cannot open yet.

#include <cstdint>
#include <expected>
#include <span>

#include "doc/document.hpp"
#include "io/error.hpp"

namespace plandrix::io::svg_read {

std::expected<doc::Document, IoError> read_svg(std::span<const std::uint8_t> data);

}  // namespace plandrix::io::svg_read
