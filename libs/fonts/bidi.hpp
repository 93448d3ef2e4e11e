#pragma once
// The Unicode bidirectional algorithm as the layouts use it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace plandrix::fonts {

// 0 left to right, 1 right to left, 2 no strong character outside isolates.
int first_strong_direction(std::string_view text);
int first_strong_direction(std::u32string_view text);

// One embedding level per character; direction 0, 1, or 2 to detect.
std::vector<std::uint8_t> bidi_levels(std::string_view text, int direction);
std::vector<std::uint8_t> bidi_levels(std::u32string_view text, int direction);

// Indices in visual order by rule L2; levels of 127 or more count as 0.
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels);

struct BidiRun {
    std::size_t start = 0;   // character index
    std::size_t length = 0;
    bool rtl = false;
};
// The runs of one line in visual order.
std::vector<BidiRun> visual_runs(std::u32string_view text, int direction);

}  // namespace plandrix::fonts
