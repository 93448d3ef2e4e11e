#pragma once
// SHX shape fonts: the three file kinds (shape files, big fonts, unifonts),
// the folders they are searched in, the shape interpreter with its limits,
// character lookup through the big font's code page, and SHX text layout.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fonts/codepage.hpp"
#include "fonts/glyph_geometry.hpp"
#include "fonts/text_codes.hpp"

namespace plandrix::fonts {

enum class ShxKind : std::uint8_t { Shapes = 0, BigFont = 1, UniFont = 2 };

struct ShxShapeRange {
    std::uint32_t name_begin = 0, name_end = 0;
    std::uint32_t bytes_begin = 0, bytes_end = 0;
};

struct ShxGlyph {
    std::vector<Polyline> strokes;  // shape units, baseline at y 0
    Point advance;                  // pen position after the program
};
using ShxGlyphPtr = std::shared_ptr<const ShxGlyph>;

class ShxFont {
public:
    static constexpr std::size_t kGlyphCacheMax = 16384;

    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> escape_ranges;
    std::vector<std::uint8_t> data;
    std::unordered_map<std::uint16_t, ShxShapeRange> shapes;
    double above = 0.0;
    double below = 0.0;
    double cell_width = 0.0;
    bool has_info = false;
    bool vertical = false;
    ShxKind kind = ShxKind::Shapes;
    std::uint8_t encoding = 0;

    bool has_shape(std::uint16_t number) const { return number != 0 && shapes.count(number) > 0; }
    // Whether a shape file carries Hebrew letters at 224-250 / at 128-154.
    std::pair<bool, bool> hebrew_layout() const;
    std::size_t glyph_cache_size() const;

private:
    friend ShxGlyphPtr shx_glyph(const ShxFont& font, std::uint16_t number, bool vertical);
    mutable std::shared_mutex cache_mutex_;
    // Null values are shapes that cannot be built.
    mutable std::unordered_map<std::uint32_t, ShxGlyphPtr> glyph_cache_;
    mutable std::once_flag hebrew_once_;
    mutable std::pair<bool, bool> hebrew_{false, false};
};
using ShxFontPtr = std::shared_ptr<const ShxFont>;

enum class ShxParseError { NotShx, Truncated, TooLarge, Empty };

inline constexpr std::size_t kMaxShxBytes = 33554432;

std::expected<std::shared_ptr<ShxFont>, ShxParseError> parse_shx(std::span<const std::uint8_t> bytes);
// The normalised file name (also the cache key), or nothing for a name that
// cannot be an SHX file.
std::optional<std::string> shx_file_name(std::string_view name);
std::optional<std::vector<std::uint8_t>> read_shx_file(const std::filesystem::path& path);
ShxFontPtr load_shx(std::string_view name);
void add_shx_folder(const std::filesystem::path& folder);
std::uint64_t shx_generation();
// PLANDRIX_SHXPATH split: semicolons separate, double quotes group.
std::vector<std::filesystem::path> split_shx_path(std::string_view value);
// The folders searched, drawing folders first.
std::vector<std::filesystem::path> shx_search_path();

// Whether a shape file carries Hebrew at 224-250 and at 128-154; computed once per font.
inline std::pair<bool, bool> shx_hebrew_layout(const ShxFont& font) { return font.hebrew_layout(); }

// The shape's glyph, or null (shape 0, missing shape, failing program).
ShxGlyphPtr shx_glyph(const ShxFont& font, std::uint16_t number, bool vertical);

struct ShxFontSet {
    CodePage code_page = CodePage::Gbk;
    ShxFontPtr main;
    ShxFontPtr big;
    bool vertical = false;
};

ShxFontSet big_font_codepage(ShxFontPtr main, ShxFontPtr big, std::string_view big_font_name,
                             bool vertical_requested);

struct ShxHit {
    const ShxFont* font = nullptr;
    std::uint16_t shape = 0;
};
std::optional<ShxHit> shx_main_lookup(const ShxFontSet& set, char32_t c);
std::optional<ShxHit> shx_big_lookup(const ShxFontSet& set, char32_t c);
// Main font first for U+0000..U+00FF, U+2205, U+2300; big font first otherwise.
std::optional<ShxHit> shx_lookup(const ShxFontSet& set, char32_t c);

GlyphGeometry layout_shx_text(const ShxFontSet& set, std::string_view text, double height, double width_factor,
                              double oblique);

}  // namespace plandrix::fonts
