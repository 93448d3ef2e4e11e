#pragma once
// Legacy code pages of SHX big fonts and of MTEXT "\M+" escapes.
//
// The tables themselves are generated once for the whole program by the DXF
// code (from the WHATWG encoding indexes); this library reaches them through
// one decode function, the DXF decoders by default. Tests may install a small
// one of their own; installing nothing restores the default.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::fonts {

enum class CodePage : std::uint8_t { Windows1252, ShiftJis, Big5, EucKr, Gbk };

// Decodes the bytes in the code page: the characters, or nothing when a byte
// sequence has no mapping.
using CodePageDecoder = std::optional<std::u32string> (*)(CodePage, std::span<const std::uint8_t>);

void set_codepage_decoder(CodePageDecoder decoder);
std::optional<std::u32string> decode_codepage(CodePage page, std::span<const std::uint8_t> bytes);

// The bytes a character encodes to in the code page, found by inverting the
// decoder over its single bytes and double-byte codes; nothing when unmappable.
std::optional<std::vector<std::uint8_t>> encode_codepage(CodePage page, char32_t c);

// "\M+" n XXXX at pos (n: 1 Shift_JIS, 2 Big5, 3 EUC-KR, 5 GBK): the one
// character the two bytes decode to, or nothing.
std::optional<char32_t> decode_m_escape(std::u32string_view chars, std::size_t pos);

}  // namespace plandrix::fonts
