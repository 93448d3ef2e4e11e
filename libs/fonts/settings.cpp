#include "fonts/settings.hpp"

#include <mutex>

#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

constexpr std::size_t kMaxNameChars = 255;
constexpr std::size_t kMaxFallbackNames = 16;

struct Settings {
    std::mutex mutex;
    std::string fontalt;
    std::vector<std::string> fallback;
};

Settings& settings() {
    static Settings s;
    return s;
}

std::string first_chars(const std::u32string& s, std::size_t n) {
    return u32_to_utf8(std::u32string_view(s).substr(0, n));
}

}  // namespace

void set_fontalt(std::string_view text) {
    const std::u32string t = trim(utf8_to_u32(text));
    std::string value = t == U"." ? std::string() : first_chars(t, kMaxNameChars);
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.fontalt.swap(value);
}

std::string fontalt() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.fontalt;
}

void set_fontfallback(std::string_view text) {
    const std::u32string all = utf8_to_u32(text);
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != ',' && all[i] != ';') continue;
        const std::u32string part = trim(std::u32string_view(all).substr(start, i - start));
        start = i + 1;
        if (part.empty() || part == U".") continue;
        if (names.size() < kMaxFallbackNames) names.push_back(first_chars(part, kMaxNameChars));
    }
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.fallback.swap(names);
}

std::string fontfallback() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    std::string out;
    for (const auto& n : s.fallback) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

FontSettingsCopy font_settings() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return {s.fontalt, s.fallback};
}

}  // namespace plandrix::fonts
