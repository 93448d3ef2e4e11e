// Reading SHX files and finding them on the search path.

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "fonts/shx.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace fs = std::filesystem;

namespace {

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

bool signature_ends(std::span<const std::uint8_t> b, std::size_t len, std::string_view tail) {
    if (b.size() < len || tail.size() > len) return false;
    return std::equal(tail.begin(), tail.end(), b.begin() + static_cast<std::ptrdiff_t>(len - tail.size()),
                      [](char a, std::uint8_t c) { return static_cast<std::uint8_t>(a) == c; });
}

void read_info(ShxFont& font, std::span<const std::uint8_t> name, std::span<const std::uint8_t> info) {
    font.has_info = true;
    std::string n;
    for (std::size_t i = 0; i < name.size() && i < 255; ++i) append_utf8(n, name[i]);
    font.name = std::move(n);
    auto byte = [&](std::size_t i) { return i < info.size() ? info[i] : 0; };
    font.above = byte(0);
    font.below = byte(1);
    font.vertical = byte(2) == 2;
    if (font.kind == ShxKind::UniFont) font.encoding = byte(3);
    if (font.kind == ShxKind::BigFont && info.size() >= 5 && info[1] == 0) {
        font.below = 0;
        font.cell_width = info[3];
    }
}

// One definition: a NUL-ended name, then the shape bytes.
void add_definition(ShxFont& font, std::uint16_t number, std::size_t begin, std::size_t end, bool& info_seen) {
    const auto b = std::span<const std::uint8_t>(font.data);
    const auto nul = std::find(b.begin() + static_cast<std::ptrdiff_t>(begin), b.begin() + static_cast<std::ptrdiff_t>(end), 0);
    if (nul == b.begin() + static_cast<std::ptrdiff_t>(end)) return;
    const std::size_t name_end = static_cast<std::size_t>(nul - b.begin());
    if (number == 0) {
        if (font.kind == ShxKind::UniFont || info_seen) return;
        info_seen = true;
        read_info(font, b.subspan(begin, name_end - begin), b.subspan(name_end + 1, end - name_end - 1));
        return;
    }
    font.shapes.try_emplace(number, ShxShapeRange{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(name_end),
                                                  static_cast<std::uint32_t>(name_end + 1), static_cast<std::uint32_t>(end)});
}

}  // namespace

std::expected<std::shared_ptr<ShxFont>, ShxParseError> parse_shx(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxShxBytes) return std::unexpected(ShxParseError::TooLarge);
    if (bytes.size() <= 23) return std::unexpected(ShxParseError::NotShx);
    auto font = std::make_shared<ShxFont>();
    if (signature_ends(bytes, 24, "-86 shapes 1.0\r\n\x1a") || signature_ends(bytes, 24, "-86 shapes 1.1\r\n\x1a"))
        font->kind = ShxKind::Shapes;
    else if (signature_ends(bytes, 25, "-86 bigfont 1.0\r\n\x1a"))
        font->kind = ShxKind::BigFont;
    else if (signature_ends(bytes, 25, "-86 unifont 1.0\r\n\x1a"))
        font->kind = ShxKind::UniFont;
    else
        return std::unexpected(ShxParseError::NotShx);
    font->data.assign(bytes.begin(), bytes.end());
    const auto b = std::span<const std::uint8_t>(font->data);
    const std::size_t size = b.size();
    bool info_seen = false;
    switch (font->kind) {
        case ShxKind::Shapes: {
            if (size < 30) return std::unexpected(ShxParseError::Truncated);
            const std::size_t n = u16(b, 28);
            if (size < 30 + 4 * n) return std::unexpected(ShxParseError::Truncated);
            std::size_t pos = 30 + 4 * n;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint16_t number = u16(b, 30 + 4 * i);
                const std::size_t len = u16(b, 32 + 4 * i);
                if (pos + len > size) break;
                add_definition(*font, number, pos, pos + len, info_seen);
                pos += len;
            }
            break;
        }
        case ShxKind::BigFont: {
            if (size <= 30) return std::unexpected(ShxParseError::Truncated);
            const std::size_t count_a = u16(b, 25), count_b = u16(b, 27), e = u16(b, 29);
            if (e > 256) return std::unexpected(ShxParseError::TooLarge);
            if (31 + 4 * e > size) return std::unexpected(ShxParseError::Truncated);
            for (std::size_t i = 0; i < e; ++i) {
                std::uint16_t lo = u16(b, 31 + 4 * i), hi = u16(b, 33 + 4 * i);
                if (lo > hi) std::swap(lo, hi);
                font->escape_ranges.emplace_back(lo, hi);
            }
            const std::size_t index = 31 + 4 * e;
            std::size_t count;
            if (index + 8 * count_b <= size) count = count_b;
            else if (index + 8 * count_a <= size) count = count_a;
            else return std::unexpected(ShxParseError::Truncated);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = index + 8 * i;
                const std::uint16_t code = u16(b, at);
                const std::size_t len = u16(b, at + 2);
                const std::size_t off = u32(b, at + 4);
                if (len == 0 || off + len > size) continue;
                add_definition(*font, code, off, off + len, info_seen);
            }
            break;
        }
        case ShxKind::UniFont: {
            if (size <= 30) return std::unexpected(ShxParseError::Truncated);
            const std::size_t c = u32(b, 25);
            const std::size_t l = u16(b, 29);
            if (size < 31 + l) return std::unexpected(ShxParseError::Truncated);
            const auto info = b.subspan(31, l);
            const auto nul = std::find(info.begin(), info.end(), 0);
            const std::size_t name_len = static_cast<std::size_t>(nul - info.begin());
            read_info(*font, info.subspan(0, name_len),
                      nul == info.end() ? std::span<const std::uint8_t>{} : info.subspan(name_len + 1));
            std::size_t pos = 31 + l;
            for (std::size_t i = 1; i < c; ++i) {
                if (pos + 4 > size) break;
                const std::uint16_t code = u16(b, pos);
                const std::size_t len = u16(b, pos + 2);
                if (pos + 4 + len > size) break;
                add_definition(*font, code, pos + 4, pos + 4 + len, info_seen);
                pos += 4 + len;
            }
            break;
        }
    }
    if (font->shapes.empty()) return std::unexpected(ShxParseError::Empty);
    if (font->cell_width <= 0) font->cell_width = font->above;
    return font;
}

std::optional<std::string> shx_file_name(std::string_view name) {
    std::string n = trim(after_last_separator(trim(name)));
    if (n.empty() || n.size() > 255 || n.find(':') != std::string::npos) return std::nullopt;
    for (char32_t c : utf8_to_u32(n))
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
    n = ascii_lower(n);
    if (n.ends_with(".shx")) {
        if (n == ".shx") return std::nullopt;
        return n;
    }
    if (n != ".." && n.find('.', 1) != std::string::npos) return std::nullopt;
    if (n == "plandrix stroke" || n.find(' ') != std::string::npos) return std::nullopt;
    return n + ".shx";
}

std::optional<std::vector<std::uint8_t>> read_shx_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxShxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the size told, so a file that grew meanwhile shows.
    std::vector<std::uint8_t> bytes(std::min<std::uintmax_t>(size + 1, kMaxShxBytes + 1));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::vector<fs::path> split_shx_path(std::string_view value) {
    std::vector<fs::path> out;
    std::string part;
    bool quoted = false;
    auto flush = [&] {
        if (!part.empty()) out.emplace_back(part);
        part.clear();
    };
    for (char c : value) {
        if (c == '"') quoted = !quoted;
        else if (c == ';' && !quoted) flush();
        else part.push_back(c);
    }
    flush();
    return out;
}

namespace {

struct ShxState {
    std::mutex mutex;
    std::vector<fs::path> drawing_folders;
    std::vector<fs::path> env_folders;
    std::unordered_map<std::string, ShxFontPtr> cache;  // null: not found
    std::uint64_t cached_bytes = 0;
    std::uint64_t generation = 0;
};

ShxState& shx_state() {
    static ShxState* state = [] {
        auto* s = new ShxState;
        if (const char* v = std::getenv("PLANDRIX_SHXPATH")) s->env_folders = split_shx_path(v);
        return s;
    }();
    return *state;
}

std::optional<std::vector<std::uint8_t>> read_from_folder(const fs::path& folder, const std::string& file) {
    if (auto b = read_shx_file(folder / file)) return b;
    if (auto b = read_shx_file(folder / ascii_upper(file))) return b;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return std::nullopt;
    std::size_t examined = 0;
    for (; it != end && examined < 10000; it.increment(ec), ++examined) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (entry.size() == file.size() && ascii_lower(entry) == file) return read_shx_file(it->path());
    }
    return std::nullopt;
}

}  // namespace

std::vector<fs::path> shx_search_path() {
    auto& s = shx_state();
    std::lock_guard lock(s.mutex);
    std::vector<fs::path> all = s.drawing_folders;
    all.insert(all.end(), s.env_folders.begin(), s.env_folders.end());
    return all;
}

ShxFontPtr load_shx(std::string_view name) {
    const auto file = shx_file_name(name);
    if (!file) return nullptr;
    auto& s = shx_state();
    std::vector<fs::path> folders;
    std::uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.cache.find(*file); it != s.cache.end()) return it->second;
        folders = s.drawing_folders;
        folders.insert(folders.end(), s.env_folders.begin(), s.env_folders.end());
        generation = s.generation;
    }
    ShxFontPtr font;
    for (const auto& folder : folders) {
        auto bytes = read_from_folder(folder, *file);
        if (!bytes) continue;
        if (bytes->size() <= kMaxShxBytes)
            if (auto parsed = parse_shx(*bytes)) font = std::move(*parsed);
        break;
    }
    std::lock_guard lock(s.mutex);
    if (s.generation == generation) {
        if (s.cache.size() > 511) {
            s.cache.clear();
            s.cached_bytes = 0;
        }
        const std::uint64_t size = font ? font->data.size() : 0;
        if (s.cached_bytes + size <= 268435456) {
            s.cached_bytes += size;
            s.cache[*file] = font;
        }
    }
    return font;
}

void add_shx_folder(const fs::path& folder) {
    if (folder.empty()) return;
    auto& s = shx_state();
    std::lock_guard lock(s.mutex);
    if (!s.drawing_folders.empty() && s.drawing_folders.front() == folder) return;
    std::erase(s.drawing_folders, folder);
    s.drawing_folders.insert(s.drawing_folders.begin(), folder);
    if (s.drawing_folders.size() > 32) s.drawing_folders.resize(32);
    s.cache.clear();
    s.cached_bytes = 0;
    ++s.generation;
}

std::uint64_t shx_generation() {
    auto& s = shx_state();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

}  // namespace plandrix::fonts
