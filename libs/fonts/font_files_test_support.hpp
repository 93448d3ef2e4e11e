#pragma once
// Font files for the tests: the Debian font packages' files, copied or
// altered in temporary folders.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts::testing {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const std::filesystem::path kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline const std::filesystem::path kNotoSansArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
inline const std::filesystem::path kNotoNaskhArabic = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
inline const std::filesystem::path kBizGothic = "/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Regular.ttf";

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::shared_ptr<const FontData> font_data(const std::filesystem::path& p) {
    return std::make_shared<const FontData>(read_bytes(p));
}

// A fresh temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("plandrix_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path add(const std::string& name, const std::filesystem::path& from) const {
        std::filesystem::create_directories((path / name).parent_path());
        std::filesystem::copy_file(from, path / name, std::filesystem::copy_options::overwrite_existing);
        return path / name;
    }
};

inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline void put_be32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The byte offset of a table in a single-face font file, or 0.
inline std::size_t table_offset(const std::vector<std::uint8_t>& b, const char* tag) {
    const unsigned n = b[4] << 8 | b[5];
    for (unsigned i = 0; i < n; ++i)
        if (std::equal(tag, tag + 4, b.begin() + 12 + 16 * i)) return be32(b, 12 + 16 * i + 8);
    return 0;
}

// A collection that declares `faces` faces, all pointing at one font.
inline std::vector<std::uint8_t> collection_of(const std::vector<std::uint8_t>& font, std::uint32_t faces) {
    const std::size_t header = 12 + 4 * faces;
    std::vector<std::uint8_t> out(header, 0);
    out[0] = 't', out[1] = 't', out[2] = 'c', out[3] = 'f';
    out[5] = 1;
    put_be32(out, 8, faces);
    for (std::uint32_t i = 0; i < faces; ++i) put_be32(out, 12 + 4 * i, static_cast<std::uint32_t>(header));
    std::vector<std::uint8_t> shifted = font;
    const unsigned n = font[4] << 8 | font[5];
    for (unsigned i = 0; i < n; ++i) put_be32(shifted, 12 + 16 * i + 8, be32(font, 12 + 16 * i + 8) + static_cast<std::uint32_t>(header));
    out.insert(out.end(), shifted.begin(), shifted.end());
    return out;
}

}  // namespace plandrix::fonts::testing
