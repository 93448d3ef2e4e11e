#pragma once
// MTEXT contents: character escapes, plain text, inline formatting codes and
// the run items (text stretches and stacked fractions) they produce.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fonts/font.hpp"

namespace plandrix::fonts {

// "\U+XXXX" (with surrogate pairs) and "\M+nXXXX" decoded; decoded "\", "{"
// and "}" are escaped again so later code reading takes them literally.
std::string decode_mtext_escapes(std::string_view text);
// Escapes decoded, codes dropped, breaks as line feeds, stacks as "a/b".
std::string mtext_plain_text(std::string_view contents);

// The colour a run asks for: none, an index colour or a 24-bit true colour.
struct ColourOverride {
    std::uint16_t kind = 2;  // 0 index, 1 true colour, 2 none
    std::uint16_t index = 0;
    std::uint32_t true_colour = 0;

    static ColourOverride none() { return {}; }
    static ColourOverride from_index(std::uint16_t i) { return {0, i, 0}; }
    static ColourOverride from_true_colour(std::uint32_t rgb) { return {1, 0, rgb & 0xFFFFFF}; }
    friend bool operator==(const ColourOverride& a, const ColourOverride& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == 0) return a.index == b.index;
        if (a.kind == 1) return a.true_colour == b.true_colour;
        return true;
    }
};

struct RunStyle {
    Font font;
    ColourOverride colour;
    double height = 1.0;
    double width_factor = 1.0;
    double oblique = 0.0;
    bool underline = false;
    bool overline = false;
    std::uint8_t vertical_alignment = 1;  // 0 bottom, 1 centre, 2 top
};

struct RunItem {
    struct Text {
        std::string text;
        std::size_t style = 0;
    };
    struct Stack {
        std::string numerator;
        std::string denominator;
        char32_t separator = '/';
        std::size_t style = 0;
    };
    std::variant<Text, Stack> value;

    std::size_t style() const;
};

struct Token {
    struct Word {
        std::vector<RunItem> items;
    };
    struct Space {
        std::size_t style = 0;
    };
    struct LineBreak {
        std::size_t style = 0;
    };
    std::variant<Word, Space, LineBreak> value;
};

struct InlineText {
    static constexpr std::size_t kMaxTokens = 200001;
    static constexpr std::size_t kMaxStyles = 100000;
    static constexpr std::size_t kMaxBraceDepth = 256;

    std::vector<Token> tokens;
    std::vector<RunStyle> styles;

    // The style at an index; an index beyond the table is the default style.
    const RunStyle& style(std::size_t index) const;
};

const RunStyle& default_run_style();

InlineText parse_inline_codes(std::string_view text, const RunStyle& base);

// The text from pos up to the next ";" and the position after it.
std::pair<std::u32string, std::size_t> read_code_argument(std::u32string_view chars, std::size_t pos);
void append_char(std::vector<RunItem>& word, char32_t c, std::size_t style);
template <typename Change>
void derive_style(std::vector<RunStyle>& styles, std::size_t& current, Change&& change) {
    if (styles.size() >= InlineText::kMaxStyles) return;
    RunStyle next = current < styles.size() ? styles[current] : default_run_style();
    change(next);
    styles.push_back(std::move(next));
    current = styles.size() - 1;
}

// Width and drawn form of one run item, baseline at y 0, starting at pen x.
double run_item_width(const RunItem& item, const RunStyle& style);
GlyphGeometry run_item_geometry(const RunItem& item, const RunStyle& style, double x);
// The width of a text in a style's font at a height (stacks use 0.7 h).
double styled_text_width(std::string_view text, const RunStyle& style, double height);
// The width of one blank in a style.
double styled_space_width(const RunStyle& style);
// The text a run item adds to a line's text.
std::string item_line_text(const RunItem& item);

// Parses a decimal number: optional sign, digits, point, exponent.
std::optional<double> parse_decimal(std::u32string_view text);

}  // namespace plandrix::fonts
