#include "fonts/paragraph.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

std::optional<double> paragraph_number(std::u32string_view value) {
    const std::u32string t = trim(value);
    if (t == U"*") return 0.0;
    auto v = parse_decimal(t);
    if (!v || !std::isfinite(*v) || std::abs(*v) > 10000) return std::nullopt;
    return v;
}

void add_tab(ParagraphSettings& s, double position, std::uint8_t kind) {
    if (position < 0 || s.tabs.size() >= ParagraphSettings::kMaxTabs) return;
    const auto at = std::find_if(s.tabs.begin(), s.tabs.end(), [&](const TabStop& t) { return t.position >= position; });
    s.tabs.insert(at, TabStop{position, kind});
}

// A tab item: "c", "r" or "d" and a number, or a left tab's number.
// Returns false when an invalid item must end the tab list.
bool tab_item(ParagraphSettings& s, std::u32string_view item) {
    std::uint8_t kind = 0;
    std::u32string_view number = item;
    if (!item.empty() && (item[0] == 'c' || item[0] == 'r' || item[0] == 'd')) {
        kind = item[0] == 'c' ? 1 : item[0] == 'r' ? 2 : 3;
        number = item.substr(1);
    }
    if (auto v = paragraph_number(number)) {
        add_tab(s, *v, kind);
        return true;
    }
    return !(kind == 0 && !item.empty() && (item[0] == '-' || item[0] == '.'));
}

}  // namespace

void parse_mtext_paragraph(ParagraphSettings& settings, std::string_view argument) {
    std::u32string arg = trim(utf8_to_u32(argument));
    if (!arg.empty() && arg[0] == 'x') arg.erase(0, 1);
    std::vector<std::u32string> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= arg.size(); ++i) {
        if (i < arg.size() && arg[i] != ',') continue;
        std::u32string item = trim(std::u32string_view(arg).substr(start, i - start));
        start = i + 1;
        if (!item.empty()) items.push_back(std::move(item));
    }
    bool in_tabs = false;
    for (const auto& item : items) {
        const char32_t key = item[0];
        const std::u32string_view value = std::u32string_view(item).substr(1);
        if (in_tabs) {
            if (key == 'c' || key == 'd' || key == 'r' || key == '-' || key == '.' || (key >= '0' && key <= '9')) {
                if (!tab_item(settings, item)) in_tabs = false;
                continue;
            }
            in_tabs = false;
        }
        auto length = [&](double& field) {
            if (auto v = paragraph_number(value)) field = *v > 0 ? *v : 0.0;
            else if (field <= 0) field = 0.0;
        };
        switch (key) {
            case 'i':
                if (auto v = paragraph_number(value)) settings.first_line_indent = *v;
                break;
            case 'l': length(settings.left_indent); break;
            case 'r': length(settings.right_indent); break;
            case 'b': length(settings.space_before); break;
            case 'a': length(settings.space_after); break;
            case 'q':
                if (value.empty()) settings.alignment = ParagraphAlign::None;
                else switch (value[0]) {
                    case 'l': settings.alignment = ParagraphAlign::Left; break;
                    case 'c': settings.alignment = ParagraphAlign::Center; break;
                    case 'r': settings.alignment = ParagraphAlign::Right; break;
                    case 'j': settings.alignment = ParagraphAlign::Justified; break;
                    case 'd': settings.alignment = ParagraphAlign::Distributed; break;
                    case '*': settings.alignment = ParagraphAlign::None; break;
                    default: break;
                }
                break;
            case 't':
                settings.tabs.clear();
                in_tabs = true;
                if (!(value.empty() || value == U"*" || value == U"z")) tab_item(settings, value);
                break;
            default:
                break;
        }
    }
}

std::string format_mtext_number(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string format_mtext_paragraph(const ParagraphSettings& s) {
    std::vector<std::string> items;
    items.push_back("i" + format_mtext_number(s.first_line_indent));
    items.push_back("l" + format_mtext_number(s.left_indent));
    if (s.right_indent > 0) items.push_back("r" + format_mtext_number(s.right_indent));
    if (s.space_before > 0) items.push_back("b" + format_mtext_number(s.space_before));
    if (s.space_after > 0) items.push_back("a" + format_mtext_number(s.space_after));
    switch (s.alignment) {
        case ParagraphAlign::Left: items.push_back("ql"); break;
        case ParagraphAlign::Center: items.push_back("qc"); break;
        case ParagraphAlign::Right: items.push_back("qr"); break;
        case ParagraphAlign::Justified: items.push_back("qj"); break;
        case ParagraphAlign::Distributed: items.push_back("qd"); break;
        case ParagraphAlign::None: break;
    }
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const auto& t = s.tabs[i];
        std::string item = i == 0 ? "t" : "";
        if (t.kind == 1) item += "c";
        else if (t.kind == 2) item += "r";
        else if (t.kind == 3) item += "d";
        items.push_back(item + format_mtext_number(t.position));
    }
    std::string out = "\\px";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        out += items[i];
    }
    return out + ";";
}

std::string letter_label(std::size_t index, bool upper) {
    std::string letters;
    std::size_t m = index + 1;
    while (m > 0 && letters.size() < 16) {
        letters.insert(letters.begin(), static_cast<char>((upper ? 'A' : 'a') + (m - 1) % 26));
        m = (m - 1) / 26;
    }
    return letters + ".";
}

std::string list_label(std::uint8_t kind, std::size_t index) {
    if (kind == 1) return std::to_string(index + 1) + ".";
    if (kind == 2) return letter_label(index, false);
    if (kind == 3) return letter_label(index, true);
    return "\u2022";
}

std::string make_mtext_list(const std::vector<std::string>& lines, std::uint8_t kind, double indent) {
    const double x = std::isfinite(indent) && indent > 0 ? std::min(indent, 10000.0) : 3.0;
    ParagraphSettings s;
    s.first_line_indent = -x;
    s.left_indent = x;
    s.tabs.push_back({x, 0});
    std::string out = format_mtext_paragraph(s);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\\P";
        out += list_label(kind, i) + "\t" + lines[i];
    }
    return out;
}

// ---- structure -----------------------------------------------------------------

const ParagraphSettings& ParagraphStructure::settings_of(std::size_t segment) const {
    static const ParagraphSettings kDefaults{};
    if (segments.empty() || records.empty()) return kDefaults;
    const std::size_t record = segments[std::min(segment, segments.size() - 1)].record;
    return record < records.size() ? records[record] : records[0];
}

ParagraphStructure scan_mtext_paragraphs(std::string_view decoded) {
    ParagraphStructure out;
    out.records.emplace_back();
    std::size_t current = 0;
    const std::u32string s = utf8_to_u32(decoded);
    auto skip_to_semicolon = [&](std::size_t from) {
        const std::size_t semi = s.find(U';', from);
        return semi == std::u32string::npos ? s.size() : semi + 1;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c == '\n') {
            out.segments.push_back({current, 0});
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            ++i;
            continue;
        }
        const char32_t k = s[i + 1];
        switch (k) {
            case 'P': out.segments.push_back({current, 0}); i += 2; break;
            case 'N': out.segments.push_back({current, 1}); i += 2; break;
            case 'A': case 'C': case 'F': case 'H': case 'Q': case 'T': case 'W': case 'c': case 'f':
                i = skip_to_semicolon(i + 2);
                break;
            case 'S': {
                std::size_t j = i + 2;
                while (j < s.size() && s[j] != ';') j += s[j] == '\\' ? 2 : 1;
                i = std::min(j + 1, s.size());
                break;
            }
            case 'p': {
                const std::size_t semi = s.find(U';', i + 2);
                const std::size_t end = semi == std::u32string::npos ? s.size() : semi;
                if (out.records.size() < ParagraphStructure::kMaxRecords) {
                    ParagraphSettings copy = out.records[current];
                    parse_mtext_paragraph(copy, u32_to_utf8(std::u32string_view(s).substr(i + 2, end - (i + 2))));
                    out.records.push_back(std::move(copy));
                    current = out.records.size() - 1;
                }
                i = semi == std::u32string::npos ? s.size() : semi + 1;
                break;
            }
            default:
                i += 2;
                break;
        }
    }
    out.segments.push_back({current, 0});
    return out;
}

bool needs_paragraph_layout(std::string_view decoded, const TextParams& params) {
    if (params.columns) return true;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '\t') return true;
        if (decoded[i] == '\\' && i + 1 < decoded.size()) {
            if (decoded[i + 1] == 'p') return true;
            ++i;  // an escaped backslash (or any code letter) is consumed whole
        }
    }
    return false;
}

}  // namespace plandrix::fonts
