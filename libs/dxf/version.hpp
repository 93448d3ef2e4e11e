#pragma once
// The releases a drawing is saved as, in DXF or DWG, and the two ways a
// release is named: by the header's $ACADVER text and by what a user types.

#include <cstdint>
#include <string_view>

namespace plandrix::dxf {

// Compared in declared order: a later release compares greater.
enum class DxfVersion : std::uint8_t {
  AC1015 = 0,
  AC1018 = 1,
  AC1021 = 2,
  AC1024 = 3,
  AC1027 = 4,
  AC1032 = 5,
  Unknown = 255,
};

// A header value: one of the six names in any ASCII case, or "AC" and a
// number that falls between two releases (older ones save as AC1015, newer
// as AC1032); trimmed first. Unknown otherwise.
DxfVersion version_from_acadver(std::string_view text);
// What a user types: a name in any case, or a year 2000 ... 2018 with an
// optional "R" prefix. Unknown otherwise.
DxfVersion version_parse(std::string_view text);
// "AC1015" ... "AC1032"; empty for Unknown.
std::string_view version_name(DxfVersion v);
// "2000" ... "2018"; empty for Unknown.
std::string_view version_year(DxfVersion v);

}  // namespace plandrix::dxf
