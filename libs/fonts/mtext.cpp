#include "fonts/mtext.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "fonts/codepage.hpp"
#include "fonts/font_database.hpp"
#include "fonts/measure.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/text_codes.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

bool is_hex(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char32_t hex4(std::u32string_view s, std::size_t at) {
    char32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char32_t c = s[at + i];
        v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

bool hex_run(std::u32string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!is_hex(s[at + i])) return false;
    return true;
}

void append_escaped(std::string& out, char32_t c) {
    if (c == '\\' || c == '{' || c == '}') out.push_back('\\');
    append_utf8(out, c);
}

bool is_u_escape(std::u32string_view s, std::size_t i) {
    return i + 2 < s.size() && s[i] == '\\' && s[i + 1] == 'U' && s[i + 2] == '+' && hex_run(s, i + 3, 4);
}

}  // namespace

std::string decode_mtext_escapes(std::string_view text) {
    if (text.find("\\U+") == std::string_view::npos && text.find("\\M+") == std::string_view::npos)
        return std::string(text);
    const std::u32string s = utf8_to_u32(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c != '\\') {
            append_utf8(out, c);
            ++i;
            continue;
        }
        if (i + 3 < s.size() && s[i + 1] == 'M' && s[i + 2] == '+' &&
            s[i + 3] >= '0' && s[i + 3] <= '9' && hex_run(s, i + 4, 4)) {
            append_escaped(out, decode_m_escape(s, i).value_or(0xFFFD));
            i += 8;
            continue;
        }
        if (is_u_escape(s, i)) {
            const char32_t u = hex4(s, i + 3);
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (is_u_escape(s, i + 7)) {
                    const char32_t lo = hex4(s, i + 10);
                    if (lo >= 0xDC00 && lo <= 0xDFFF) {
                        append_escaped(out, (u - 0xD800) * 0x400 + (lo - 0xDC00) + 0x10000);
                        i += 14;
                        continue;
                    }
                }
                append_escaped(out, 0xFFFD);
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                append_escaped(out, 0xFFFD);
            } else {
                append_escaped(out, u);
            }
            i += 7;
            continue;
        }
        append_utf8(out, c);
        if (i + 1 < s.size()) append_utf8(out, s[i + 1]);
        i += 2;
    }
    return out;
}

std::string mtext_plain_text(std::string_view contents) {
    const std::u32string s = utf8_to_u32(decode_mtext_escapes(contents));
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    auto skip_to_semicolon = [&](std::size_t from) {
        const std::size_t semi = s.find(U';', from);
        return semi == std::u32string::npos ? s.size() : semi + 1;
    };
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c == '\r' || c == '{' || c == '}') { ++i; continue; }
        if (c != '\\') { append_utf8(out, c); ++i; continue; }
        if (i + 1 >= s.size()) break;
        const char32_t k = s[i + 1];
        switch (k) {
            case 'A': case 'C': case 'F': case 'H': case 'Q': case 'T': case 'W': case 'c': case 'f': case 'p':
                i = skip_to_semicolon(i + 2);
                break;
            case 'N': case 'P':
                out.push_back('\n');
                i += 2;
                break;
            case 'S': {
                const std::size_t end = s.find(U';', i + 2);
                const std::size_t stop = end == std::u32string::npos ? s.size() : end;
                std::u32string stack = s.substr(i + 2, stop - (i + 2));
                for (auto& ch : stack)
                    if (ch == '#' || ch == '^') ch = '/';
                if (!out.empty() && out.back() >= '0' && out.back() <= '9' && !stack.empty() && stack[0] >= '0' &&
                    stack[0] <= '9')
                    out.push_back(' ');
                while (!stack.empty() && stack.back() == '/') stack.pop_back();
                out += u32_to_utf8(stack);
                i = end == std::u32string::npos ? s.size() : end + 1;
                break;
            }
            case 'U':
                if (auto u = parse_unicode_escape(s, i)) {
                    append_utf8(out, *u);
                    i += 7;
                } else {
                    i += 2;
                }
                break;
            case '\\': case '{': case '}':
                append_utf8(out, k);
                i += 2;
                break;
            case '~':
                out.push_back(' ');
                i += 2;
                break;
            default:
                i += 2;
                break;
        }
    }
    return out;
}

// ---- inline codes ------------------------------------------------------------

std::size_t RunItem::style() const {
    return std::visit([](const auto& v) { return v.style; }, value);
}

const RunStyle& default_run_style() {
    static const RunStyle style{};
    return style;
}

const RunStyle& InlineText::style(std::size_t index) const {
    return index < styles.size() ? styles[index] : default_run_style();
}

std::pair<std::u32string, std::size_t> read_code_argument(std::u32string_view chars, std::size_t pos) {
    const std::size_t semi = chars.find(U';', pos);
    if (semi == std::u32string_view::npos) return {std::u32string(chars.substr(std::min(pos, chars.size()))), chars.size()};
    return {std::u32string(chars.substr(pos, semi - pos)), semi + 1};
}

void append_char(std::vector<RunItem>& word, char32_t c, std::size_t style) {
    if (!word.empty()) {
        if (auto* t = std::get_if<RunItem::Text>(&word.back().value); t && t->style == style) {
            append_utf8(t->text, c);
            return;
        }
    }
    RunItem::Text t;
    append_utf8(t.text, c);
    t.style = style;
    word.push_back(RunItem{std::move(t)});
}

std::optional<double> parse_decimal(std::u32string_view text) {
    std::string s;
    for (char32_t c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
        s.push_back(static_cast<char>(c));
    }
    if (s.empty()) return std::nullopt;
    std::size_t start = 0;
    if (s[0] == '+') {
        start = 1;
        if (s.size() == 1 || s[1] == '-' || s[1] == '+') return std::nullopt;
    }
    double v = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

namespace {

std::optional<long long> parse_integer(std::u32string_view text) {
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        if (v > 1'000'000'000'000LL) v = 1'000'000'000'000LL;  // far beyond every range asked for
        else v = v * 10 + (text[i] - '0');
    }
    return neg ? -v : v;
}

// A number optionally followed by x or X: (value, relative).
std::optional<std::pair<double, bool>> parse_scaled(const std::u32string& arg) {
    std::u32string t = trim(arg);
    bool relative = false;
    if (!t.empty() && (t.back() == 'x' || t.back() == 'X')) {
        relative = true;
        t.pop_back();
        t = trim(t);
    }
    auto v = parse_decimal(t);
    if (!v) return std::nullopt;
    return std::make_pair(*v, relative);
}

Font font_code(const std::u32string& arg) {
    std::vector<std::u32string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= arg.size(); ++i) {
        if (i < arg.size() && arg[i] != '|') continue;
        parts.push_back(arg.substr(start, i - start));
        start = i + 1;
    }
    const std::string family = u32_to_utf8(trim(parts[0]));
    bool bold = false, italic = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == U"b1") bold = true;
        if (parts[i] == U"i1") italic = true;
    }
    if (bold || italic) {
        const std::string word = bold && italic ? "bold italic" : bold ? "bold" : "italic";
        std::string compact;
        for (char c : word)
            if (c != ' ') compact.push_back(c);
        for (const std::string& name : {family + " " + word, family + "-" + compact, family + (bold ? "bd" : "i")})
            if (auto face = find_installed_font(name)) return Font{Font::Face{*face}};
    }
    return resolve_font(family, "", false);
}

}  // namespace

InlineText parse_inline_codes(std::string_view text, const RunStyle& base) {
    InlineText out;
    out.styles.push_back(base);
    const std::u32string s = utf8_to_u32(text);
    std::size_t current = 0;
    std::vector<std::size_t> saved;
    std::vector<RunItem> word;
    auto close_word = [&] {
        if (word.empty()) return;
        out.tokens.push_back(Token{Token::Word{std::move(word)}});
        word.clear();
    };
    auto derive = [&](auto&& change) { derive_style(out.styles, current, change); };
    std::size_t i = 0;
    while (i < s.size()) {
        if (out.tokens.size() >= InlineText::kMaxTokens) break;
        const char32_t c = s[i];
        if (c == '\n') {
            close_word();
            out.tokens.push_back(Token{Token::LineBreak{current}});
            ++i;
            continue;
        }
        if (c == ' ') {
            close_word();
            out.tokens.push_back(Token{Token::Space{current}});
            ++i;
            continue;
        }
        if (c == '\r') { ++i; continue; }
        if (c == '{') {
            if (saved.size() < InlineText::kMaxBraceDepth) saved.push_back(current);
            ++i;
            continue;
        }
        if (c == '}') {
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            }
            ++i;
            continue;
        }
        if (c != '\\') {
            append_char(word, c, current);
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const char32_t k = s[i + 1];
        std::size_t next = i + 2;
        switch (k) {
            case '\\': case '{': case '}':
                append_char(word, k, current);
                break;
            case '~':
                append_char(word, 0xA0, current);
                break;
            case 'N': case 'P':
                close_word();
                out.tokens.push_back(Token{Token::LineBreak{current}});
                break;
            case 'L': case 'l': derive([on = k == 'L'](RunStyle& st) { st.underline = on; }); break;
            case 'O': case 'o': derive([on = k == 'O'](RunStyle& st) { st.overline = on; }); break;
            case 'A': case 'C': case 'c': case 'H': case 'W': case 'Q': case 'F': case 'f': case 'T': case 'p': {
                auto [arg, after] = read_code_argument(s, i + 2);
                next = after;
                if (k == 'A') {
                    if (auto v = parse_integer(trim(arg)); v && *v >= 0 && *v <= 2)
                        derive([a = static_cast<std::uint8_t>(*v)](RunStyle& st) { st.vertical_alignment = a; });
                } else if (k == 'C') {
                    if (auto v = parse_integer(trim(arg))) {
                        if (*v >= 1 && *v <= 255)
                            derive([n = static_cast<std::uint16_t>(*v)](RunStyle& st) { st.colour = ColourOverride::from_index(n); });
                        else if (*v == 0 || (*v >= 256 && *v <= 65535))
                            derive([](RunStyle& st) { st.colour = ColourOverride::none(); });
                    }
                } else if (k == 'c') {
                    if (auto v = parse_integer(trim(arg)); v && *v >= 0 && *v <= 4294967295LL)
                        derive([n = static_cast<std::uint32_t>(*v)](RunStyle& st) { st.colour = ColourOverride::from_true_colour(n); });
                } else if (k == 'H') {
                    if (auto v = parse_scaled(arg); v && std::isfinite(v->first) && v->first > 0 && v->first < 1e6) {
                        const double base_h = out.styles[0].height;
                        derive([&, v](RunStyle& st) {
                            st.height = v->second ? std::clamp(st.height * v->first, 0.001 * base_h, 1000 * base_h) : v->first;
                        });
                    }
                } else if (k == 'W') {
                    if (auto v = parse_scaled(arg); v && std::isfinite(v->first) && v->first > 0.01 && v->first < 100)
                        derive([v](RunStyle& st) {
                            st.width_factor = v->second ? std::clamp(st.width_factor * v->first, 0.01, 100.0) : v->first;
                        });
                } else if (k == 'Q') {
                    if (auto v = parse_decimal(trim(arg)); v && std::isfinite(*v) && std::abs(*v) < 85)
                        derive([a = *v * std::numbers::pi / 180](RunStyle& st) { st.oblique = a; });
                } else if (k == 'F' || k == 'f') {
                    const std::size_t bar = arg.find(U'|');
                    if (!trim(arg.substr(0, bar)).empty()) {
                        Font f = font_code(arg);
                        derive([&f](RunStyle& st) { st.font = f; });
                    }
                }
                break;
            }
            case 'S': {
                RunItem::Stack st;
                st.style = current;
                bool have_sep = false;
                std::size_t j = i + 2;
                std::u32string num, den;
                while (j < s.size() && s[j] != ';') {
                    char32_t ch = s[j];
                    if (ch == '\\') {
                        if (j + 1 >= s.size()) { ++j; break; }
                        ch = s[++j];
                        (have_sep ? den : num).push_back(ch);
                    } else if (!have_sep && (ch == '/' || ch == '#' || ch == '^')) {
                        have_sep = true;
                        st.separator = ch;
                    } else {
                        (have_sep ? den : num).push_back(ch);
                    }
                    ++j;
                }
                st.numerator = u32_to_utf8(num);
                st.denominator = u32_to_utf8(den);
                word.push_back(RunItem{std::move(st)});
                next = j < s.size() ? j + 1 : s.size();
                break;
            }
            case 'U':
                if (auto u = parse_unicode_escape(s, i)) {
                    append_char(word, *u, current);
                    next = i + 7;
                }
                break;
            default:
                break;
        }
        i = next;
    }
    close_word();
    return out;
}

// ---- run items -----------------------------------------------------------------

double styled_text_width(std::string_view text, const RunStyle& style, double height) {
    if (const ShxFontSet* set = style.font.shx()) return Font::advance_width(*set, text, height, style.width_factor);
    if (const FaceHandle* face = style.font.face())
        if (auto w = outline_text_width(*face, text, height, style.width_factor)) return *w;
    return text_width(text, height, style.width_factor);
}

double styled_space_width(const RunStyle& style) {
    return space_width(style.font, style.height, style.width_factor);
}

namespace {

GlyphGeometry styled_text_geometry(std::string_view text, const RunStyle& style, double height) {
    if (const ShxFontSet* set = style.font.shx()) return layout_shx_text(*set, text, height, style.width_factor, style.oblique);
    if (const FaceHandle* face = style.font.face())
        if (auto g = layout_outline_text(*face, text, height, style.width_factor, style.oblique, 2)) return std::move(*g);
    return layout_stroke_text(text, height, style.width_factor, style.oblique, 2);
}

void add_part(GlyphGeometry& into, std::string_view text, const RunStyle& style, double height, Point at) {
    if (text.empty()) return;
    GlyphGeometry g = styled_text_geometry(text, style, height);
    g.translate(at);
    if (into.empty() && into.glyph_records.empty()) {
        into = std::move(g);
        return;
    }
    into.append(std::move(g));
}

}  // namespace

double run_item_width(const RunItem& item, const RunStyle& style) {
    const double h = style.height;
    if (const auto* t = std::get_if<RunItem::Text>(&item.value)) return styled_text_width(t->text, style, h);
    const auto& st = std::get<RunItem::Stack>(item.value);
    const double d = 0.7 * h;
    const double n = styled_text_width(st.numerator, style, d);
    const double m = styled_text_width(st.denominator, style, d);
    if (st.separator == '#') return n + m + 0.5 * h;
    if (st.separator == '^') return std::isnan(m) ? n : std::max(n, m);
    return std::max(n, m) + 0.2 * h;
}

GlyphGeometry run_item_geometry(const RunItem& item, const RunStyle& style, double x) {
    const double h = style.height;
    GlyphGeometry g;
    if (const auto* t = std::get_if<RunItem::Text>(&item.value)) {
        add_part(g, t->text, style, h, {x, 0});
        if (!style.underline && !style.overline) return g;
    }
    const double width = run_item_width(item, style);
    if (std::holds_alternative<RunItem::Stack>(item.value)) {
        const auto& st = std::get<RunItem::Stack>(item.value);
        const double d = 0.7 * h;
        const double n = styled_text_width(st.numerator, style, d);
        const double m = styled_text_width(st.denominator, style, d);
        if (st.separator == '#') {
            add_part(g, st.numerator, style, d, {x, 0.4 * h});
            add_part(g, st.denominator, style, d, {x + n + 0.5 * h, -0.05 * h});
            g.strokes.push_back({{x + n + 0.1 * h, -0.1 * h}, {x + n + 0.4 * h, 1.1 * h}});
        } else if (st.separator == '^') {
            double ny = 0.55 * h, dy = -0.25 * h;
            if (style.vertical_alignment == 0) { ny = 0.8 * h; dy = 0; }
            else if (style.vertical_alignment == 2) { ny = 0; dy = -0.8 * h; }
            add_part(g, st.numerator, style, d, {x, ny});
            add_part(g, st.denominator, style, d, {x, dy});
        } else {
            const double w = width;
            add_part(g, st.numerator, style, d, {x + (w - n) / 2, 0.57 * h});
            add_part(g, st.denominator, style, d, {x + (w - m) / 2, -0.37 * h});
            g.strokes.push_back({{x, 0.45 * h}, {x + w, 0.45 * h}});
        }
    }
    if (style.underline) g.strokes.push_back({{x, -0.2 * h}, {x + width, -0.2 * h}});
    if (style.overline) g.strokes.push_back({{x, 1.2 * h}, {x + width, 1.2 * h}});
    g.advance = width;
    return g;
}

std::string item_line_text(const RunItem& item) {
    if (const auto* t = std::get_if<RunItem::Text>(&item.value)) {
        std::string out;
        out.reserve(t->text.size());
        for (std::size_t i = 0; i < t->text.size(); ++i) {
            if (static_cast<unsigned char>(t->text[i]) == 0xC2 && i + 1 < t->text.size() &&
                static_cast<unsigned char>(t->text[i + 1]) == 0xA0) {
                out.push_back(' ');
                ++i;
            } else {
                out.push_back(t->text[i]);
            }
        }
        return out;
    }
    const auto& st = std::get<RunItem::Stack>(item.value);
    return st.numerator + "/" + st.denominator;
}

}  // namespace plandrix::fonts
