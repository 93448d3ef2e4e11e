#include "fonts/thai_breaks.hpp"

#include <algorithm>
#include <shared_mutex>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

struct BreakCache {
    std::shared_mutex mutex;
    std::unordered_map<std::string, BreakPositions> map;
    std::size_t bytes = 0;
};

BreakCache& break_cache() {
    static BreakCache c;
    return c;
}

std::vector<std::size_t> segment(std::string_view text) {
    std::vector<std::size_t> out;
    try {
        UErrorCode err = U_ZERO_ERROR;
        thread_local std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createWordInstance(icu::Locale("th"), err));
        if (!it || U_FAILURE(err)) return out;
        UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &err);
        if (U_FAILURE(err)) return out;
        it->setText(ut, err);
        if (U_SUCCESS(err))
            for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
                out.push_back(static_cast<std::size_t>(p));
        utext_close(ut);
    } catch (...) {
        out.clear();
    }
    return out;
}

}  // namespace

std::vector<std::size_t> filter_thai_breaks(const std::vector<std::size_t>& boundaries, std::u32string_view chars,
                                            const std::vector<std::size_t>& byte_offsets) {
    std::vector<std::size_t> kept;
    for (std::size_t b : boundaries) {
        const auto it = std::lower_bound(byte_offsets.begin(), byte_offsets.end(), b);
        if (it == byte_offsets.end() || *it != b) continue;
        const std::size_t d = static_cast<std::size_t>(it - byte_offsets.begin());
        if (d == 0 || d >= chars.size()) continue;
        const char32_t prev = chars[d - 1], cur = chars[d];
        if (!is_thai(prev) || !is_thai(cur)) continue;
        if (is_nonspacing_mark(cur)) continue;
        if (cur == 0x0E2F || cur == 0x0E30 || cur == 0x0E32 || cur == 0x0E33 || cur == 0x0E45 || cur == 0x0E46) continue;
        if (prev >= 0x0E40 && prev <= 0x0E44) continue;
        kept.push_back(d);
    }
    return kept;
}

BreakPositions thai_break_positions(std::string_view text) {
    static const BreakPositions kNone = std::make_shared<const std::vector<std::size_t>>();
    std::vector<std::size_t> offsets;
    const std::u32string chars = utf8_to_u32(text, offsets);
    if (!has_thai(chars) || chars.size() > kThaiMaxChars) return kNone;
    auto& cache = break_cache();
    const std::string key(text);
    {
        std::shared_lock lock(cache.mutex);
        if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    }
    auto positions = std::make_shared<const std::vector<std::size_t>>(filter_thai_breaks(segment(text), chars, offsets));
    const std::size_t bytes = key.size() + 8 * positions->size();
    std::unique_lock lock(cache.mutex);
    if (auto it = cache.map.find(key); it != cache.map.end()) {
        it->second = positions;
        return positions;
    }
    if (cache.map.size() > kThaiCacheMaxEntries - 1 || cache.bytes + bytes > kThaiCacheMaxBytes) {
        cache.map.clear();
        cache.bytes = 0;
    }
    cache.map.emplace(key, positions);
    cache.bytes += bytes;
    return positions;
}

std::size_t thai_break_cache_size() {
    auto& cache = break_cache();
    std::shared_lock lock(cache.mutex);
    return cache.map.size();
}

std::vector<std::vector<RunItem>> split_thai_words(const std::vector<RunItem>& word) {
    bool thai = false;
    for (const auto& item : word)
        if (const auto* t = std::get_if<RunItem::Text>(&item.value); t && has_thai(utf8_to_u32(t->text))) thai = true;
    if (!thai) return {word};
    std::string joined;
    for (const auto& item : word) {
        if (const auto* t = std::get_if<RunItem::Text>(&item.value)) joined += t->text;
        else append_utf8(joined, 0xFFFC);
    }
    const BreakPositions positions = thai_break_positions(joined);
    if (positions->empty()) return {word};
    std::vector<std::vector<RunItem>> parts;
    std::vector<RunItem> current;
    auto close = [&] {
        if (!current.empty()) parts.push_back(std::move(current));
        current.clear();
    };
    std::size_t pos = 0;
    auto next_break = positions->begin();
    for (const auto& item : word) {
        const auto* t = std::get_if<RunItem::Text>(&item.value);
        if (!t) {
            while (next_break != positions->end() && *next_break < pos) ++next_break;
            if (next_break != positions->end() && *next_break == pos) close();
            current.push_back(item);
            ++pos;
            continue;
        }
        const std::u32string chars = utf8_to_u32(t->text);
        const std::size_t s = pos, e = pos + chars.size();
        std::size_t cut = s;
        while (next_break != positions->end() && *next_break < s) ++next_break;
        for (; next_break != positions->end() && *next_break < e; ++next_break) {
            const std::size_t p = *next_break;
            if (p > cut) current.push_back(RunItem{RunItem::Text{u32_to_utf8(std::u32string_view(chars).substr(cut - s, p - cut)), t->style}});
            close();
            cut = p;
        }
        if (cut < e) current.push_back(RunItem{RunItem::Text{u32_to_utf8(std::u32string_view(chars).substr(cut - s)), t->style}});
        pos = e;
    }
    close();
    return parts;
}

}  // namespace plandrix::fonts
