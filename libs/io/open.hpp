#pragma once
// The one entry through which drawing files become documents: DWG, DXF or
// SVG data told apart and routed to its reader.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "io/error.hpp"

namespace plandrix::io {

struct FileFormat {
  enum Code : std::uint8_t { dxf = 0, dwg = 1, dwt = 2, svg = 3, svgz = 4, png = 5, pdf = 6, unknown = 255 };
  Code code = dxf;

  static FileFormat from_path(std::string_view path);
  bool operator==(const FileFormat&) const = default;
};

// The extension of a path's final component, ASCII lower-cased; empty when
// there is none.
std::string path_extension(std::string_view path);

struct OpenedDrawing {
  doc::Document document;
  // Present only for a DWG file: the DXF text the document was read from.
  std::optional<std::vector<std::uint8_t>> converted_dxf;
};

std::expected<OpenedDrawing, IoError> open(std::span<const std::uint8_t> data, std::string_view path);

}  // namespace plandrix::io
