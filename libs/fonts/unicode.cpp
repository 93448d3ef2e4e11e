#include "fonts/unicode.hpp"

#include <unicode/uchar.h>

#include "dxf/codepage.hpp"

namespace plandrix::fonts {

namespace {

std::u32string decode(std::string_view s, std::vector<std::size_t>* offsets) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    while (i < s.size()) {
        const unsigned char c0 = b[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c0 < 0x80) {
            cp = c0;
        } else {
            std::size_t need = 0;
            char32_t min = 0;
            if ((c0 & 0xE0) == 0xC0) { need = 1; cp = c0 & 0x1F; min = 0x80; }
            else if ((c0 & 0xF0) == 0xE0) { need = 2; cp = c0 & 0x0F; min = 0x800; }
            else if ((c0 & 0xF8) == 0xF0) { need = 3; cp = c0 & 0x07; min = 0x10000; }
            bool ok = need > 0;
            for (std::size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= s.size() || (b[i + k] & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (b[i + k] & 0x3F);
            }
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) len = need + 1;
            else cp = 0xFFFD;
        }
        if (offsets) offsets->push_back(i);
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace

std::u32string utf8_to_u32(std::string_view text) { return decode(text, nullptr); }

std::u32string utf8_to_u32(std::string_view text, std::vector<std::size_t>& offsets) {
    offsets.clear();
    return decode(text, &offsets);
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and out-of-range values have no UTF-8 form.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    dxf::codepage::append_utf8(out, c);
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

bool is_white_space(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return true;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_invisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           c == 0x061C || c == 0xFEFF;
}

bool is_wide(char32_t c) {
    struct Range { char32_t lo, hi; };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
    for (const auto& r : kWide)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

bool is_thai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

bool is_rtl_class(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT_ARABIC: case U_RIGHT_TO_LEFT: case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_ISOLATE: case U_RIGHT_TO_LEFT_OVERRIDE:
            return true;
        default:
            return false;
    }
}

bool is_nonspacing_mark(char32_t c) { return u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK; }

bool has_thai(std::u32string_view text) {
    for (char32_t c : text)
        if (is_thai(c)) return true;
    return false;
}

bool needs_shaping(std::u32string_view text) {
    for (char32_t c : text)
        if (is_thai(c) || (c >= 0x80 && is_rtl_class(c))) return true;
    return false;
}

bool needs_shaping(std::string_view utf8) {
    bool ascii = true;
    for (char ch : utf8)
        if (static_cast<unsigned char>(ch) >= 0x80) { ascii = false; break; }
    if (ascii) return false;
    return needs_shaping(utf8_to_u32(utf8));
}

std::u32string trim(std::u32string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && u_isUWhiteSpace(static_cast<UChar32>(text[b]))) ++b;
    while (e > b && u_isUWhiteSpace(static_cast<UChar32>(text[e - 1]))) --e;
    return std::u32string(text.substr(b, e - b));
}

std::string trim(std::string_view utf8) { return std::string(doc::text::trim(utf8)); }





std::string_view after_last_separator(std::string_view path) {
    const auto pos = path.find_last_of("/\\");
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

char32_t mirror_paired(char32_t c) {
    switch (c) {
        case '(': return ')';
        case ')': return '(';
        case '<': return '>';
        case '>': return '<';
        case '[': return ']';
        case ']': return '[';
        case '{': return '}';
        case '}': return '{';
        case 0xAB: return 0xBB;
        case 0xBB: return 0xAB;
        case 0x2039: return 0x203A;
        case 0x203A: return 0x2039;
        case 0x2264: return 0x2265;
        case 0x2265: return 0x2264;
        default: return c;
    }
}


}  // namespace plandrix::fonts
