#include "engine/name_pattern.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "doc/text.hpp"

namespace plandrix::engine {

namespace {

std::vector<char32_t> characters(std::string_view utf8, std::size_t limit) {
    std::vector<char32_t> out;
    const std::string lower = doc::text::unicode_lower(utf8);
    for (std::size_t i = 0; i < lower.size() && out.size() < limit;) {
        char32_t c = 0;
        const std::size_t len = doc::text::decode_utf8(lower, i, c);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

bool matches_one(char32_t p, char32_t t) {
    if (p == U'?') return true;
    if (p == U'#') return t >= U'0' && t <= U'9';
    return p == t;
}

}  // namespace

bool wildcard_match(std::string_view pattern_text, std::string_view name) {
    const std::vector<char32_t> pattern = characters(pattern_text, 1024);
    const std::vector<char32_t> text = characters(name, 4096);
    std::size_t p = 0;
    std::size_t t = 0;
    bool star = false;
    std::size_t s = 0;
    std::size_t m = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = true;
            s = p;
            m = t;
            ++p;
        } else if (p < pattern.size() && matches_one(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star) {
            ++m;
            t = m;
            p = s + 1;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

std::vector<std::string> split_name_list(std::string_view text) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = doc::text::trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace plandrix::engine
