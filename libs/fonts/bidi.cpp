#include "fonts/bidi.hpp"

#include <algorithm>
#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

struct Utf16 {
    std::vector<UChar> units;
    std::vector<std::size_t> first_unit;  // per character
};

Utf16 to_utf16(std::u32string_view text) {
    Utf16 u;
    u.units.reserve(text.size());
    for (char32_t c : text) {
        u.first_unit.push_back(u.units.size());
        if (c >= 0x10000) {
            c -= 0x10000;
            u.units.push_back(static_cast<UChar>(0xD800 + (c >> 10)));
            u.units.push_back(static_cast<UChar>(0xDC00 + (c & 0x3FF)));
        } else {
            u.units.push_back(static_cast<UChar>(c));
        }
    }
    return u;
}

struct BidiCloser {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiCloser>;

BidiPtr run_bidi(const Utf16& u, int direction) {
    UErrorCode err = U_ZERO_ERROR;
    BidiPtr b(ubidi_openSized(static_cast<int32_t>(u.units.size()), 0, &err));
    if (U_FAILURE(err)) return nullptr;
    const UBiDiLevel level = direction == 0 ? 0 : direction == 1 ? 1 : UBIDI_DEFAULT_LTR;
    ubidi_setPara(b.get(), u.units.data(), static_cast<int32_t>(u.units.size()), level, nullptr, &err);
    if (U_FAILURE(err)) return nullptr;
    return b;
}

}  // namespace

int first_strong_direction(std::u32string_view text) {
    int depth = 0;
    for (char32_t c : text) {
        switch (u_charDirection(static_cast<UChar32>(c))) {
            case U_FIRST_STRONG_ISOLATE: case U_LEFT_TO_RIGHT_ISOLATE: case U_RIGHT_TO_LEFT_ISOLATE:
                ++depth;
                break;
            case U_POP_DIRECTIONAL_ISOLATE:
                if (depth > 0) --depth;
                break;
            case U_LEFT_TO_RIGHT:
                if (depth == 0) return 0;
                break;
            case U_RIGHT_TO_LEFT: case U_RIGHT_TO_LEFT_ARABIC:
                if (depth == 0) return 1;
                break;
            default:
                break;
        }
    }
    return 2;
}

int first_strong_direction(std::string_view text) { return first_strong_direction(utf8_to_u32(text)); }

std::vector<std::uint8_t> bidi_levels(std::u32string_view text, int direction) {
    std::vector<std::uint8_t> levels(text.size(), direction == 1 ? 1 : 0);
    if (text.empty()) return levels;
    const Utf16 u = to_utf16(text);
    auto b = run_bidi(u, direction);
    if (!b) return levels;
    UErrorCode err = U_ZERO_ERROR;
    const UBiDiLevel* l = ubidi_getLevels(b.get(), &err);
    if (U_FAILURE(err) || !l) return levels;
    for (std::size_t i = 0; i < text.size(); ++i) levels[i] = l[u.first_unit[i]];
    return levels;
}

std::vector<std::uint8_t> bidi_levels(std::string_view text, int direction) {
    return bidi_levels(utf8_to_u32(text), direction);
}

std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::uint8_t> lv(levels);
    for (auto& l : lv)
        if (l >= 127) l = 0;
    if (lv.empty()) return order;
    const std::uint8_t highest = *std::max_element(lv.begin(), lv.end());
    std::uint8_t lowest_odd = 255;
    for (auto l : lv)
        if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
    if (lowest_odd == 255) return order;
    for (int level = highest; level >= lowest_odd; --level) {
        std::size_t i = 0;
        while (i < lv.size()) {
            if (lv[order[i]] < level) { ++i; continue; }
            std::size_t j = i;
            while (j < lv.size() && lv[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

std::vector<BidiRun> visual_runs(std::u32string_view text, int direction) {
    std::vector<BidiRun> runs;
    if (text.empty()) return runs;
    const Utf16 u = to_utf16(text);
    auto b = run_bidi(u, direction);
    if (!b) {
        runs.push_back({0, text.size(), direction == 1});
        return runs;
    }
    UErrorCode err = U_ZERO_ERROR;
    const int32_t count = ubidi_countRuns(b.get(), &err);
    if (U_FAILURE(err)) {
        runs.push_back({0, text.size(), direction == 1});
        return runs;
    }
    // Map UTF-16 unit positions back to character indices.
    std::vector<std::size_t> char_of_unit(u.units.size() + 1, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) char_of_unit[u.first_unit[i]] = i;
    for (std::size_t k = u.units.size(); k-- > 0;)
        if (char_of_unit[k] == text.size() && k + 1 <= u.units.size()) char_of_unit[k] = char_of_unit[k + 1];
    for (int32_t r = 0; r < count; ++r) {
        int32_t start = 0, length = 0;
        const UBiDiDirection dir = ubidi_getVisualRun(b.get(), r, &start, &length);
        const std::size_t s = char_of_unit[static_cast<std::size_t>(start)];
        const std::size_t e = char_of_unit[static_cast<std::size_t>(start + length)];
        if (e > s) runs.push_back({s, e - s, dir == UBIDI_RTL});
    }
    return runs;
}

}  // namespace plandrix::fonts
