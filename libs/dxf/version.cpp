#include "dxf/version.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "dxf/group.hpp"

namespace plandrix::dxf {

namespace {

// The six names, then the six years, in the order of the values.
constexpr std::array<std::string_view, 12> kTexts{
    "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032",
    "2000",   "2004",   "2007",   "2010",   "2013",   "2018"};

bool iequal_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

DxfVersion by_name(std::string_view text) {
  for (std::size_t i = 0; i < 6; ++i)
    if (iequal_ascii(text, kTexts[i])) return static_cast<DxfVersion>(i);
  return DxfVersion::Unknown;
}

}  // namespace

DxfVersion version_from_acadver(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() == 6) {
    const DxfVersion v = by_name(t);
    if (v != DxfVersion::Unknown) return v;
  }
  if (t.size() < 3 || !iequal_ascii(t.substr(0, 2), "AC")) return DxfVersion::Unknown;
  std::uint64_t n = 0;
  for (char c : t.substr(2)) {
    if (c < '0' || c > '9') return DxfVersion::Unknown;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > 0xFFFFFFFFull) return DxfVersion::Unknown;
  }
  if (n <= 1017) return DxfVersion::AC1015;
  if (n <= 1020) return DxfVersion::AC1018;
  if (n <= 1023) return DxfVersion::AC1021;
  if (n <= 1026) return DxfVersion::AC1024;
  if (n <= 1031) return DxfVersion::AC1027;
  return DxfVersion::AC1032;
}

DxfVersion version_parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return DxfVersion::Unknown;
  if (t.size() == 6) return by_name(t);
  std::string_view rest = t;
  if (rest.front() == 'R' || rest.front() == 'r') rest.remove_prefix(1);
  if (rest.size() != 4) return DxfVersion::Unknown;
  for (std::size_t i = 0; i < 6; ++i)
    if (rest == kTexts[6 + i]) return static_cast<DxfVersion>(i);
  return DxfVersion::Unknown;
}

std::string_view version_name(DxfVersion v) {
  const auto i = static_cast<std::size_t>(v);
  return i < 6 ? kTexts[i] : std::string_view{};
}

std::string_view version_year(DxfVersion v) {
  const auto i = static_cast<std::size_t>(v);
  return i < 6 ? kTexts[6 + i] : std::string_view{};
}

}  // namespace plandrix::dxf
