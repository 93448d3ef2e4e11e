// The SHX shape interpreter, character lookup and SHX text layout.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fonts/bidi.hpp"
#include "fonts/measure.hpp"
#include "fonts/shx.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxStack = 64;
constexpr std::size_t kMaxSteps = 200000;
constexpr std::size_t kMaxPoints = 50000;
constexpr double kMaxCoord = 1e7;

struct Interp {
    explicit Interp(const ShxFont& f) : font(f) {}
    const ShxFont& font;
    Point pen;
    bool down = true;
    double scale = 1.0;
    double fx = 1.0, fy = 1.0;
    std::vector<Point> stack;
    Polyline current;
    std::vector<Polyline> strokes;
    std::size_t steps = 0;
    std::size_t points = 0;
    bool vertical = false;
    bool skip = false;

    void finish() {
        if (current.size() >= 2) strokes.push_back(std::move(current));
        current.clear();
    }

    bool move_to(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxCoord || std::abs(y) > kMaxCoord) return false;
        if (down) {
            if (current.empty()) {
                current.push_back(pen);
                ++points;
            }
            current.push_back({x, y});
            if (++points > kMaxPoints) return false;
        } else {
            finish();
        }
        pen = {x, y};
        return true;
    }

    bool move_by(double dx, double dy) { return move_to(pen.x + dx * scale * fx, pen.y + dy * scale * fy); }

    bool arc(double radius, double a0, double sweep) {
        if (!(std::isfinite(radius) && radius > 0) || !std::isfinite(sweep)) return true;
        const Point start = pen;
        int n = static_cast<int>(std::ceil(std::abs(sweep) / (2 * std::numbers::pi) * 64));
        n = std::clamp(n, 1, 64);
        const int first = down ? 1 : n;
        for (int i = first; i <= n; ++i) {
            const double a = a0 + sweep * i / n;
            if (!move_to(start.x + radius * (std::cos(a) - std::cos(a0)) * fx,
                         start.y + radius * (std::sin(a) - std::sin(a0)) * fy))
                return false;
        }
        return true;
    }

    bool bulge(int dx, int dy, int b) {
        b = std::clamp(b, -127, 127);
        const double k = b / 127.0;
        if (k == 0 || !down || (dx == 0 && dy == 0)) return move_by(dx, dy);
        const double m = (1 - k * k) / (4 * k);
        const double vx = dy * m - dx / 2.0;
        const double vy = -(dx * m + dy / 2.0);
        return arc(std::hypot(vx, vy) * scale, std::atan2(vy, vx), 4 * std::atan(k));
    }

    bool run(std::uint16_t number, int depth);
};

bool Interp::run(std::uint16_t number, int depth) {
    if (depth >= kMaxDepth || font.shapes.empty()) return false;
    const auto it = font.shapes.find(number);
    if (it == font.shapes.end()) return false;
    const ShxShapeRange r = it->second;
    if (r.bytes_begin > r.bytes_end || r.bytes_end > font.data.size()) return false;
    const std::uint8_t* p = font.data.data() + r.bytes_begin;
    const std::size_t len = r.bytes_end - r.bytes_begin;
    std::size_t i = 0;
    auto step = [&] { return ++steps < kMaxSteps; };
    auto have = [&](std::size_t n) { return i + n <= len; };
    auto sbyte = [&](std::size_t at) { return static_cast<int>(static_cast<std::int8_t>(p[at])); };
    while (i < len) {
        if (!step()) return false;
        const std::uint8_t code = p[i++];
        if (code == 0) return true;
        const bool skipping = skip;
        skip = false;
        switch (code) {
            case 1:
                if (!skipping) down = true;
                break;
            case 2:
                if (!skipping) {
                    down = false;
                    finish();
                }
                break;
            case 3:
            case 4: {
                if (!have(1)) return false;
                const int k = p[i++];
                if (skipping || k == 0) break;
                scale = code == 3 ? scale / k : scale * k;
                if (scale < 1e-9 || scale > 1e7) return false;
                break;
            }
            case 5:
                if (skipping) break;
                if (stack.size() >= kMaxStack) return false;
                stack.push_back(pen);
                break;
            case 6:
                if (skipping) break;
                finish();
                if (!stack.empty()) {
                    pen = stack.back();
                    stack.pop_back();
                }
                break;
            case 7: {
                std::uint16_t sub = 0;
                bool extended = false;
                std::uint8_t ext[4] = {};
                if (font.kind == ShxKind::UniFont) {
                    if (!have(2)) return false;
                    sub = static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]);
                    i += 2;
                } else {
                    if (!have(1)) return false;
                    sub = p[i++];
                    if (font.kind == ShxKind::BigFont && sub == 0) {
                        if (!have(6)) return false;
                        extended = true;
                        sub = static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]);
                        std::copy(p + i + 2, p + i + 6, ext);
                        i += 6;
                    }
                }
                if (skipping) break;
                if (!extended) {
                    if (!run(sub, depth + 1)) return false;
                    break;
                }
                finish();
                const Point saved_pen = pen;
                const bool saved_down = down;
                const double sfx = fx, sfy = fy;
                down = false;
                if (!move_by(ext[0], ext[1])) return false;
                down = saved_down;
                const double above = font.above > 0 ? font.above : 1.0;
                const double cell = font.cell_width > 0 ? font.cell_width : above;
                fx = ext[2] * fx / cell;
                fy = ext[3] * fy / above;
                if (!run(sub, depth + 1)) return false;
                finish();
                fx = sfx;
                fy = sfy;
                pen = saved_pen;
                down = saved_down;
                break;
            }
            case 8:
                if (!have(2)) return false;
                i += 2;
                if (!skipping && !move_by(sbyte(i - 2), sbyte(i - 1))) return false;
                break;
            case 9:
                for (bool first = true;; first = false) {
                    if (!first && !step()) return false;
                    if (!have(2)) return false;
                    const int dx = sbyte(i), dy = sbyte(i + 1);
                    i += 2;
                    if (dx == 0 && dy == 0) break;
                    if (!skipping && !move_by(dx, dy)) return false;
                }
                break;
            case 10: {
                if (!have(2)) return false;
                const int radius = p[i];
                const std::uint8_t oct = p[i + 1];
                i += 2;
                if (skipping) break;
                const bool cw = oct & 0x80;
                const int s = (oct >> 4) & 7;
                int c = oct & 7;
                if (c == 0) c = 8;
                const double q = std::numbers::pi / 4;
                if (!arc(radius * scale, s * q, (cw ? -c : c) * q)) return false;
                break;
            }
            case 11: {
                if (!have(5)) return false;
                const double f = p[i] / 256.0;
                const double g = p[i + 1] == 0 ? 1.0 : p[i + 1] / 256.0;
                const double radius = (p[i + 2] * 256.0 + p[i + 3]) * scale;
                const std::uint8_t oct = p[i + 4];
                i += 5;
                if (skipping) break;
                const double sigma = (oct & 0x80) ? -1.0 : 1.0;
                const int s = (oct >> 4) & 7;
                const int c = oct & 7;
                const int j = c == 0 ? 7 : c - 1;
                const double q = std::numbers::pi / 4;
                if (!arc(radius, (s + f * sigma) * q, sigma * (j + g - f) * q)) return false;
                break;
            }
            case 12:
                if (!have(3)) return false;
                i += 3;
                if (!skipping && !bulge(sbyte(i - 3), sbyte(i - 2), sbyte(i - 1))) return false;
                break;
            case 13:
                for (bool first = true;; first = false) {
                    if (!first && !step()) return false;
                    if (!have(2)) return false;
                    const int dx = sbyte(i), dy = sbyte(i + 1);
                    if (dx == 0 && dy == 0) {
                        i += 2;
                        break;
                    }
                    if (!have(3)) return false;
                    const int b = sbyte(i + 2);
                    i += 3;
                    if (!skipping && !bulge(dx, dy, b)) return false;
                }
                break;
            case 14:
                if (!skipping && !vertical && font.vertical) skip = true;
                break;
            case 15:
                break;
            default: {
                if (skipping) break;
                static constexpr double kDir[16][2] = {{1, 0},  {1, 0.5},   {1, 1},   {0.5, 1}, {0, 1},  {-0.5, 1},
                                                       {-1, 1}, {-1, 0.5},  {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                                       {0, -1}, {0.5, -1},  {1, -1},  {1, -0.5}};
                const int length = code >> 4;
                const int dir = code & 15;
                if (!move_by(length * kDir[dir][0], length * kDir[dir][1])) return false;
                break;
            }
        }
    }
    return true;
}

}  // namespace

ShxGlyphPtr shx_glyph(const ShxFont& font, std::uint16_t number, bool vertical) {
    if (number == 0 || font.shapes.empty() || !font.has_shape(number)) return nullptr;
    const bool vert = vertical && font.vertical;
    const std::uint32_t key = number | (vert ? 0x10000u : 0u);
    {
        std::shared_lock lock(font.cache_mutex_);
        if (auto it = font.glyph_cache_.find(key); it != font.glyph_cache_.end()) return it->second;
    }
    Interp in(font);
    in.vertical = vert;
    ShxGlyphPtr result;
    if (in.run(number, 0)) {
        in.finish();
        auto g = std::make_shared<ShxGlyph>();
        g->strokes = std::move(in.strokes);
        g->advance = in.pen;
        result = std::move(g);
    }
    std::unique_lock lock(font.cache_mutex_);
    if (font.glyph_cache_.size() > ShxFont::kGlyphCacheMax - 1) font.glyph_cache_.clear();
    font.glyph_cache_[key] = result;
    return result;
}

std::size_t ShxFont::glyph_cache_size() const {
    std::shared_lock lock(cache_mutex_);
    return glyph_cache_.size();
}

std::pair<bool, bool> ShxFont::hebrew_layout() const {
    std::call_once(hebrew_once_, [this] {
        if (kind != ShxKind::Shapes) return;
        auto count = [this](int lo, int hi) {
            int n = 0;
            for (int i = lo; i <= hi; ++i) n += has_shape(static_cast<std::uint16_t>(i));
            return n;
        };
        hebrew_.first = count(224, 250) >= 20 && count(192, 223) < 16;
        hebrew_.second = count(128, 154) >= 20 && count(160, 175) < 8;
    });
    return hebrew_;
}

// ---- character lookup --------------------------------------------------------

ShxFontSet big_font_codepage(ShxFontPtr main, ShxFontPtr big, std::string_view big_font_name, bool vertical_requested) {
    ShxFontSet set;
    set.vertical = vertical_requested && main && main->vertical;
    set.main = std::move(main);
    set.big = std::move(big);
    if (!set.big) return set;
    std::string key = ascii_lower(after_last_separator(trim(big_font_name)));
    while (key.ends_with(".shx")) key.resize(key.size() - 4);
    while (key.starts_with("@")) key.erase(0, 1);
    auto has = [&](std::string_view s) { return key.find(s) != std::string::npos; };
    if (key.starts_with("whg") || key.starts_with("wht") || has("kor") || has("ksc"))
        set.code_page = CodePage::EucKr;
    else if (key.starts_with("chineset") || key.starts_with("cht") || has("big5"))
        set.code_page = CodePage::Big5;
    else if (key.starts_with("gb") || key.starts_with("hz") || has("chs"))
        set.code_page = CodePage::Gbk;
    else if (key.starts_with("bigfont") || key.starts_with("extfont") || has("jis") || has("jpn"))
        set.code_page = CodePage::ShiftJis;
    else if (std::any_of(set.big->escape_ranges.begin(), set.big->escape_ranges.end(),
                         [](const auto& r) { return r.first >= 0x81 && r.first <= 0xA0; }))
        set.code_page = CodePage::ShiftJis;
    else
        set.code_page = CodePage::Gbk;
    return set;
}

std::optional<ShxHit> shx_main_lookup(const ShxFontSet& set, char32_t c) {
    const ShxFont* m = set.main.get();
    if (!m || c > 0xFFFF) return std::nullopt;
    const bool unicode = m->kind == ShxKind::UniFont && m->encoding == 0;
    const bool hebrew128 = !unicode && m->kind == ShxKind::Shapes && m->hebrew_layout().second;
    auto first = [&](std::initializer_list<char32_t> candidates) -> std::optional<ShxHit> {
        for (char32_t k : candidates)
            if (k <= 0xFFFF && m->has_shape(static_cast<std::uint16_t>(k))) return ShxHit{m, static_cast<std::uint16_t>(k)};
        return std::nullopt;
    };
    if (c == 0xB0) return unicode ? first({0xB0, 256, 127}) : hebrew128 ? first({256, 127}) : first({256, 0xB0, 127});
    if (c == 0xB1) return unicode ? first({0xB1, 257, 128}) : hebrew128 ? first({257}) : first({257, 0xB1, 128});
    if (c == 0x2205 || c == 0x2300) {
        if (unicode) return c == 0x2300 ? first({0x2300, 0x2205, 258, 129}) : first({0x2205, 258, 129});
        return hebrew128 ? first({258}) : first({258, c, 129});
    }
    if (c < 0x80 || unicode) return first({c});
    if (m->kind == ShxKind::Shapes && c >= 0x05D0 && c <= 0x05EA) {
        const auto [h224, h128] = m->hebrew_layout();
        if (h224)
            if (auto hit = first({c - 0x4F0})) return hit;
        if (h128) return first({c - 0x550});
        return std::nullopt;
    }
    const auto bytes = encode_codepage(CodePage::Windows1252, c);
    if (!bytes || bytes->size() != 1) return std::nullopt;
    const std::uint8_t b = (*bytes)[0];
    if (b == 0x7F || b == 0x80 || b == 0x81) return std::nullopt;
    return first({b});
}

std::optional<ShxHit> shx_big_lookup(const ShxFontSet& set, char32_t c) {
    const ShxFont* b = set.big.get();
    if (!b) return std::nullopt;
    const auto bytes = encode_codepage(set.code_page, c);
    if (!bytes || bytes->size() != 2) return std::nullopt;
    const std::uint8_t lead = (*bytes)[0];
    const bool in_range = std::any_of(b->escape_ranges.begin(), b->escape_ranges.end(),
                                      [&](const auto& r) { return r.first <= lead && lead <= r.second; });
    if (!in_range) return std::nullopt;
    const auto code = static_cast<std::uint16_t>(lead << 8 | (*bytes)[1]);
    if (!b->has_shape(code)) return std::nullopt;
    return ShxHit{b, code};
}

std::optional<ShxHit> shx_lookup(const ShxFontSet& set, char32_t c) {
    if (c < 0x100 || c == 0x2205 || c == 0x2300) {
        if (auto h = shx_main_lookup(set, c)) return h;
        return shx_big_lookup(set, c);
    }
    if (auto h = shx_big_lookup(set, c)) return h;
    return shx_main_lookup(set, c);
}

// ---- layout ------------------------------------------------------------------


GlyphGeometry layout_shx_text(const ShxFontSet& set, std::string_view text, double height, double width_factor,
                              double oblique) {
    const double r = normal_height(height);
    const double q = normal_width_factor(width_factor);
    const double shear = shear_of(oblique);
    const auto decoded = decode_text_codes(text);
    std::vector<std::pair<std::size_t, bool>> order;  // (index, in an odd-level run)
    order.reserve(decoded.size());
    if (set.vertical) {
        for (std::size_t i = 0; i < decoded.size(); ++i) order.emplace_back(i, false);
    } else {
        std::u32string chars;
        chars.reserve(decoded.size());
        for (const auto& d : decoded) chars.push_back(d.c);
        for (const auto& run : visual_runs(chars, 2)) {
            for (std::size_t k = 0; k < run.length; ++k)
                order.emplace_back(run.rtl ? run.start + run.length - 1 - k : run.start + k, run.rtl);
        }
    }
    GlyphGeometry g;
    std::vector<CharSpan> spans;
    double x = 0, y = 0;
    double max_x = 0;
    for (const auto& [index, rtl] : order) {
        const DecodedChar& d = decoded[index];
        if (is_invisible(d.c)) continue;
        const char32_t c = rtl ? mirror_paired(d.c) : d.c;
        const double before = x;
        ShxGlyphPtr glyph;
        double above = 1.0;
        if (auto hit = shx_lookup(set, c)) {
            glyph = shx_glyph(*hit->font, hit->shape, set.vertical);
            above = hit->font->above > 0 ? hit->font->above : 1.0;
        }
        if (glyph) {
            const double k = r / above;
            for (const auto& line : glyph->strokes) {
                Polyline placed;
                placed.reserve(line.size());
                for (const auto& p : line) {
                    placed.push_back({x + p.x * k * q + shear * p.y * k, y + p.y * k});
                    max_x = std::max(max_x, placed.back().x);
                }
                g.strokes.push_back(std::move(placed));
            }
            x += glyph->advance.x * k * q;
            if (set.vertical) y += glyph->advance.y * k;
        } else {
            std::string one;
            append_utf8(one, c);
            GlyphGeometry part = layout_stroke_text(one, r, q, oblique, 2);
            part.translate({x, y});
            max_x = std::max(max_x, x + part.advance);
            g.append(std::move(part));
            if (set.vertical) y -= 1.5 * r;
            else x += char_advance(c, r, q);
        }
        if (!set.vertical) spans.push_back({before, x, d.underline, d.overline});
    }
    for (auto& line : decoration_strokes(spans, r)) g.strokes.push_back(std::move(line));
    g.advance = std::max(0.0, set.vertical ? max_x : x);
    return g;
}

}  // namespace plandrix::fonts
