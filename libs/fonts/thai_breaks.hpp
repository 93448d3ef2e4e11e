#pragma once
// Thai word breaking: Thai is written without blanks, so a Thai word too wide
// for its line is cut at the word boundaries of a dictionary segmenter.

#include <memory>
#include <string_view>
#include <vector>

#include "fonts/mtext.hpp"

namespace plandrix::fonts {

inline constexpr std::size_t kThaiMaxChars = 4000;
inline constexpr std::size_t kThaiCacheMaxEntries = 8192;
inline constexpr std::size_t kThaiCacheMaxBytes = 4194304;

using BreakPositions = std::shared_ptr<const std::vector<std::size_t>>;

std::vector<std::vector<RunItem>> split_thai_words(const std::vector<RunItem>& word);
// Character indices where the text may be cut, ascending.
BreakPositions thai_break_positions(std::string_view text);
// Segmenter boundaries (byte offsets) kept as character indices.
std::vector<std::size_t> filter_thai_breaks(const std::vector<std::size_t>& boundaries, std::u32string_view chars,
                                            const std::vector<std::size_t>& byte_offsets);
std::size_t thai_break_cache_size();

}  // namespace plandrix::fonts
