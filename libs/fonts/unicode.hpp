#pragma once
// Character helpers shared by the text layouts: UTF-8 both ways, the classes
// of characters the layouts treat specially, and trimming.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doc/text.hpp"

namespace plandrix::fonts {

// Decodes UTF-8; a malformed sequence gives U+FFFD for its first byte.
std::u32string utf8_to_u32(std::string_view text);
// Same, with the byte offset of every character's first byte.
std::u32string utf8_to_u32(std::string_view text, std::vector<std::size_t>& offsets);
void append_utf8(std::string& out, char32_t c);
std::string u32_to_utf8(std::u32string_view text);

// U+0009..U+000D, U+0020 and the other Unicode white-space characters.
bool is_white_space(char32_t c);
// Characters that take no room and draw nothing in every layout.
bool is_invisible(char32_t c);
// East Asian wide characters, drawn em-high from fallback faces.
bool is_wide(char32_t c);
bool is_thai(char32_t c);
// Bidirectional class AL, R, RLE, RLI or RLO.
bool is_rtl_class(char32_t c);
bool is_nonspacing_mark(char32_t c);
// The paired characters swapped in right-to-left runs.
char32_t mirror_paired(char32_t c);
bool has_thai(std::u32string_view text);
// Right-to-left or Thai characters: the text goes to the shaped layout.
bool needs_shaping(std::u32string_view text);
bool needs_shaping(std::string_view utf8);

// Unicode white space trimmed at both ends.
std::u32string trim(std::u32string_view text);
std::string trim(std::string_view utf8);
using doc::text::ascii_lower;
using doc::text::ascii_upper;
using doc::text::char_count;
using doc::text::unicode_lower;
std::string_view after_last_separator(std::string_view path);

}  // namespace plandrix::fonts
