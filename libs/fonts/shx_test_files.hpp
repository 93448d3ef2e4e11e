#pragma once
// Builds small SHX files (shape files, big fonts, unifonts) byte by byte for
// the tests, and a hand-written decoder of the few code-page bytes they use.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/codepage.hpp"

namespace plandrix::fonts::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void put_text(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A definition: its name, NUL, then the shape bytes.
inline Bytes definition(std::string_view name, const Bytes& program) {
    Bytes d;
    put_text(d, name);
    d.push_back(0);
    d.insert(d.end(), program.begin(), program.end());
    return d;
}

using Shapes = std::vector<std::pair<unsigned, Bytes>>;  // number -> definition

inline Bytes shape_file(const Shapes& shapes) {
    Bytes b;
    put_text(b, "TESTCAD-86 shapes 1.0\r\n\x1a");
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<unsigned>(shapes.size()));
    for (const auto& [n, d] : shapes) {
        put16(b, n);
        put16(b, static_cast<unsigned>(d.size()));
    }
    for (const auto& [n, d] : shapes) b.insert(b.end(), d.begin(), d.end());
    return b;
}

// Font information entry: name, above, below, mode (2 = vertical), …
inline std::pair<unsigned, Bytes> info(std::string_view name, Bytes bytes) { return {0, definition(name, bytes)}; }

inline Bytes big_font(const std::vector<std::pair<unsigned, unsigned>>& ranges, const Shapes& shapes) {
    Bytes b;
    put_text(b, "TESTCAD-86 bigfont 1.0\r\n\x1a");
    put16(b, static_cast<unsigned>(shapes.size()));
    put16(b, static_cast<unsigned>(shapes.size()));
    put16(b, static_cast<unsigned>(ranges.size()));
    for (const auto& [lo, hi] : ranges) {
        put16(b, lo);
        put16(b, hi);
    }
    std::size_t offset = b.size() + 8 * shapes.size();
    for (const auto& [n, d] : shapes) {
        put16(b, n);
        put16(b, static_cast<unsigned>(d.size()));
        put32(b, static_cast<std::uint32_t>(offset));
        offset += d.size();
    }
    for (const auto& [n, d] : shapes) b.insert(b.end(), d.begin(), d.end());
    return b;
}

inline Bytes unifont(std::string_view name, const Bytes& info_bytes, const Shapes& shapes) {
    Bytes b;
    put_text(b, "TESTCAD-86 unifont 1.0\r\n\x1a");
    put32(b, static_cast<std::uint32_t>(shapes.size() + 1));
    Bytes inf;
    put_text(inf, name);
    inf.push_back(0);
    inf.insert(inf.end(), info_bytes.begin(), info_bytes.end());
    put16(b, static_cast<unsigned>(inf.size()));
    b.insert(b.end(), inf.begin(), inf.end());
    for (const auto& [n, d] : shapes) {
        put16(b, n);
        put16(b, static_cast<unsigned>(d.size()));
        b.insert(b.end(), d.begin(), d.end());
    }
    return b;
}

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Windows-1252 (Latin-1 plus the euro at 0x80) and a handful of double-byte
// codes: GBK D6D0 = 中, EUC-KR B0A1 = 가, Shift_JIS 88A4 = 亜, Big5 A440 = 一.
inline std::optional<std::u32string> tiny_decoder(CodePage page, std::span<const std::uint8_t> b) {
    if (b.size() == 1) {
        if (b[0] < 0x80) return std::u32string(1, b[0]);
        if (page != CodePage::Windows1252) return std::nullopt;
        if (b[0] == 0x80) return std::u32string(1, U'\u20AC');
        if (b[0] >= 0xA0) return std::u32string(1, b[0]);
        return std::nullopt;
    }
    if (b.size() != 2) return std::nullopt;
    const unsigned code = b[0] << 8 | b[1];
    if (page == CodePage::Gbk && code == 0xD6D0) return U"\u4E2D";
    if (page == CodePage::EucKr && code == 0xB0A1) return U"\uAC00";
    if (page == CodePage::ShiftJis && code == 0x88A4) return U"\u4E9C";
    if (page == CodePage::Big5 && code == 0xA440) return U"\u4E00";
    return std::nullopt;
}

}  // namespace plandrix::fonts::testing
