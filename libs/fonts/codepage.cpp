#include "fonts/codepage.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "dxf/codepage.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

dxf::Whatwg to_whatwg(CodePage page) {
    switch (page) {
        case CodePage::Windows1252: return dxf::Whatwg::Windows1252;
        case CodePage::ShiftJis: return dxf::Whatwg::ShiftJis;
        case CodePage::Big5: return dxf::Whatwg::Big5;
        case CodePage::EucKr: return dxf::Whatwg::EucKr;
        case CodePage::Gbk: return dxf::Whatwg::Gbk;
    }
    return dxf::Whatwg::Windows1252;
}

// Malformed or unmapped bytes answer nothing rather than U+FFFD, so callers
// can tell a missing character from a real replacement character.
std::optional<std::u32string> dxf_decoder(CodePage page, std::span<const std::uint8_t> bytes) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto utf8 = dxf::codepage::decode_whatwg(to_whatwg(page), raw, false);
    if (!utf8) return std::nullopt;
    return utf8_to_u32(*utf8);
}

std::atomic<CodePageDecoder> g_decoder{&dxf_decoder};

struct ReverseTables {
    std::mutex mutex;
    CodePageDecoder built_for = nullptr;
    std::array<std::unordered_map<char32_t, std::uint16_t>, 5> maps;  // value: byte or lead*256+trail
    std::array<bool, 5> built{};
};

ReverseTables& reverse_tables() {
    static ReverseTables t;
    return t;
}

int hex(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

}  // namespace

void set_codepage_decoder(CodePageDecoder decoder) { g_decoder.store(decoder ? decoder : &dxf_decoder); }

std::optional<std::u32string> decode_codepage(CodePage page, std::span<const std::uint8_t> bytes) {
    const CodePageDecoder d = g_decoder.load();
    if (!d) return std::nullopt;
    return d(page, bytes);
}

std::optional<std::vector<std::uint8_t>> encode_codepage(CodePage page, char32_t c) {
    const CodePageDecoder d = g_decoder.load();
    if (!d) return std::nullopt;
    if (c < 0x80 && page != CodePage::Windows1252) return std::vector<std::uint8_t>{static_cast<std::uint8_t>(c)};
    auto& t = reverse_tables();
    std::lock_guard lock(t.mutex);
    if (t.built_for != d) {
        for (auto& m : t.maps) m.clear();
        t.built.fill(false);
        t.built_for = d;
    }
    const auto idx = static_cast<std::size_t>(page);
    auto& map = t.maps[idx];
    if (!t.built[idx]) {
        t.built[idx] = true;
        for (unsigned b = 0; b < 256; ++b) {
            const std::uint8_t one[1] = {static_cast<std::uint8_t>(b)};
            if (auto s = d(page, std::span<const std::uint8_t>(one, 1)); s && s->size() == 1) map.try_emplace((*s)[0], static_cast<std::uint16_t>(b));
        }
        if (page != CodePage::Windows1252) {
            for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
                for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                    const std::uint8_t two[2] = {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
                    if (auto s = d(page, std::span<const std::uint8_t>(two, 2)); s && s->size() == 1)
                        map.try_emplace((*s)[0], static_cast<std::uint16_t>(lead << 8 | trail));
                }
            }
        }
    }
    auto it = map.find(c);
    if (it == map.end()) return std::nullopt;
    if (it->second < 0x100) return std::vector<std::uint8_t>{static_cast<std::uint8_t>(it->second)};
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(it->second >> 8),
                                     static_cast<std::uint8_t>(it->second & 0xFF)};
}

std::optional<char32_t> decode_m_escape(std::u32string_view chars, std::size_t pos) {
    if (pos + 8 > chars.size()) return std::nullopt;
    if (chars[pos] != '\\' || chars[pos + 1] != 'M' || chars[pos + 2] != '+') return std::nullopt;
    CodePage page;
    switch (chars[pos + 3]) {
        case '1': page = CodePage::ShiftJis; break;
        case '2': page = CodePage::Big5; break;
        case '3': page = CodePage::EucKr; break;
        case '5': page = CodePage::Gbk; break;
        default: return std::nullopt;
    }
    int v[4];
    for (int i = 0; i < 4; ++i)
        if ((v[i] = hex(chars[pos + 4 + static_cast<std::size_t>(i)])) < 0) return std::nullopt;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3])};
    auto s = decode_codepage(page, bytes);
    if (!s || s->size() != 1) return std::nullopt;
    return (*s)[0];
}

}  // namespace plandrix::fonts
