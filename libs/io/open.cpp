#include "io/open.hpp"

#include "io/dwg_bridge.hpp"
#include "io/dxf_read/document_reader.hpp"
#include "io/svg_read/svg_read.hpp"

namespace plandrix::io {

namespace {

constexpr std::uint64_t kDwgInputLimit = 0x20000000;   // 512 MiB
constexpr std::uint64_t kDwgOutputLimit = 0x40000000;  // 1 GiB

bool looks_like_dwg(std::span<const std::uint8_t> d) {
  auto digit = [](std::uint8_t b) { return b >= '0' && b <= '9'; };
  return d.size() >= 7 && d[0] == 'A' && d[1] == 'C' && d[2] == '1' && d[3] == '0' && digit(d[4]) && digit(d[5]);
}

// Invalid UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len == 3) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(b == 0xE0 && c1 < 0xA0) && !(b == 0xED && c1 > 0x9F);
    }
    if (ok && len == 4) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(b == 0xF0 && c1 < 0x90) && !(b == 0xF4 && c1 > 0x8F);
    }
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string path_extension(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return {};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext = lossy_utf8(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

FileFormat FileFormat::from_path(std::string_view path) {
  const std::string ext = path_extension(path);
  if (ext.empty() || ext == "dxf") return {dxf};
  if (ext == "dwg") return {dwg};
  if (ext == "dwt") return {dwt};
  if (ext == "svg") return {svg};
  if (ext == "svgz") return {svgz};
  if (ext == "png") return {png};
  if (ext == "pdf") return {pdf};
  return {unknown};
}

std::expected<OpenedDrawing, IoError> open(std::span<const std::uint8_t> data, std::string_view path) {
  if (looks_like_dwg(data)) {
    auto converted = worker::read_dwg(data, kDwgInputLimit, kDwgOutputLimit);
    if (!converted) return std::unexpected(IoError::message_of(converted.error()));
    auto doc = dxf_read::read_document(converted->dxf);
    if (!doc) return std::unexpected(IoError::message_of(doc.error().message() + " (in the DXF converted from this DWG)"));
    doc->warnings = std::move(converted->warnings);
    return OpenedDrawing{std::move(*doc), std::move(converted->dxf)};
  }
  const std::string ext = path_extension(path);
  const FileFormat format = FileFormat::from_path(path);
  if (format.code == FileFormat::svg || format.code == FileFormat::svgz) {
    auto doc = svg_read::read_svg(data);
    if (!doc) return std::unexpected(doc.error());
    return OpenedDrawing{std::move(*doc), std::nullopt};
  }
  if (format.code == FileFormat::dxf) {
    auto doc = dxf_read::read_document(data);
    if (!doc) return std::unexpected(doc.error());
    return OpenedDrawing{std::move(*doc), std::nullopt};
  }
  if (data.size() <= 4) return std::unexpected(IoError::unsupported(ext));
  auto doc = dxf_read::read_document(data);
  if (!doc) return std::unexpected(IoError::unsupported(ext));
  return OpenedDrawing{std::move(*doc), std::nullopt};
}

}  // namespace plandrix::io
