#pragma once

// The DXF side of a DWG save: the drawing written as pure-ASCII DXF text
// with $ACADVER AC1015 and the DWG release as target, handed to the DWG
// bridge.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/version.hpp"

namespace plandrix::io::dxf_write {

// The DXF text handed to the converter; fails only when the handle counter
// runs out.
std::expected<std::string, std::string> write_for_dwg(const doc::Document& document,
                                                      dxf::DxfVersion release);

// The DWG bytes, or the converter's error unchanged.
std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const doc::Document& document,
                                                                dxf::DxfVersion release);

}  // namespace plandrix::io::dxf_write
