#include "fonts/font.hpp"

#include "fonts/font_database.hpp"
#include "fonts/measure.hpp"
#include "fonts/settings.hpp"
#include "fonts/stroke_font.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

constexpr TrueTypeSubstitute kSubstitutes[] = {
    {"liberationsans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"liberationserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"liberationmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"opensans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"dejavusansmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"dejavusans", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"dejavuserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
};

bool is_stroke_name(const std::string& trimmed) {
    return trimmed.empty() || ascii_lower(trimmed) == ascii_lower(kStrokeFontName);
}

}  // namespace

Font resolve_font(std::string_view font_name, std::string_view big_font_name, bool vertical) {
    if (auto face = find_installed_font(font_name)) return Font{Font::Face{*face}};
    const std::string name = trim(font_name);
    const bool stroke = is_stroke_name(name);
    const std::string alt_all = fontalt();
    std::string alt = alt_all, alt_big;
    if (const auto comma = alt_all.find(','); comma != std::string::npos) {
        alt = trim(std::string_view(alt_all).substr(0, comma));
        alt_big = trim(std::string_view(alt_all).substr(comma + 1));
    }
    ShxFontPtr main;
    if (!stroke) {
        main = load_shx(name);
        if (!main) main = load_shx(alt);
    }
    ShxFontPtr big;
    std::string big_name;
    const std::string style_big = trim(big_font_name);
    if (!style_big.empty()) {
        big = load_shx(style_big);
        big_name = style_big;
        if (!big) {
            big = load_shx(alt_big);
            big_name = alt_big;
        }
    }
    if (main || big) {
        auto set = std::make_shared<const ShxFontSet>(big_font_codepage(main, big, big_name, vertical));
        return Font{Font::Shx{std::move(set)}};
    }
    if (stroke) return Font{Font::Stroke{}};
    if (auto face = find_installed_font(alt)) return Font{Font::Face{*face}};
    return Font{Font::Stroke{}};
}

std::optional<SubstituteMatch> truetype_substitute(std::string_view font_name) {
    std::string n = unicode_lower(after_last_separator(trim(font_name)));
    if (n.ends_with(".ttf") || n.ends_with(".otf")) n.resize(n.size() - 4);
    if (n.find('.') != std::string::npos) return std::nullopt;
    std::string key;
    for (char c : n)
        if (c != ' ' && c != '-' && c != '_') key.push_back(c);
    for (const auto& e : kSubstitutes)
        if (key.starts_with(e.family_key)) return SubstituteMatch{&e, key.substr(e.family_key.size())};
    return std::nullopt;
}

std::optional<std::string_view> parse_style_words(std::string_view font_name) {
    const auto m = truetype_substitute(font_name);
    if (!m) return std::nullopt;
    const auto& s = m->style_suffix;
    if (s.find("narrow") != std::string::npos || s.find("condensed") != std::string::npos) return std::nullopt;
    int index = 0;
    if (s.find("bold") != std::string::npos) index += 1;
    if (s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos) index += 2;
    return m->entry->files[index];
}

double Font::advance_width(const ShxFontSet& set, std::string_view text, double height, double width_factor) {
    const double r = normal_height(height);
    const double q = normal_width_factor(width_factor);
    bool rtl = false;
    if (!set.vertical)
        for (char32_t c : utf8_to_u32(text))
            if (c >= 0x80 && is_rtl_class(c)) { rtl = true; break; }
    double w;
    if (!set.vertical && !rtl) w = shx_text_width(set, decode_text_codes(text), r, q, 0.0);
    else w = layout_shx_text(set, text, r, q, 0.0).advance;
    return std::max(0.0, w);
}

}  // namespace plandrix::fonts
