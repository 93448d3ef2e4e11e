#include "doc/fcf_text.hpp"

#include <array>
#include <utility>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

struct SymbolEntry {
    char letter;
    std::array<std::string_view, 4> names;
};

// By code: the GDT font letter and the names it is known by.
constexpr std::array<SymbolEntry, 19> kSymbols{{
    {'j', {"pos", "position", "trueposition"}},
    {'r', {"concentricity", "coaxiality"}},
    {'i', {"symmetry"}},
    {'f', {"parallelism"}},
    {'b', {"perpendicularity"}},
    {'a', {"angularity"}},
    {'g', {"cylindricity"}},
    {'c', {"flatness"}},
    {'e', {"circularity", "roundness"}},
    {'u', {"straightness"}},
    {'d', {"profile", "surface", "surfaceprofile", "profileofasurface"}},
    {'k', {"line", "lineprofile", "profileofaline"}},
    {'h', {"runout", "circularrunout"}},
    {'t', {"total", "totalrunout"}},
    {'n', {"dia", "diameter", "%%c"}},
    {'m', {"m", "mmc"}},
    {'l', {"l", "lmc"}},
    {'s', {"s", "rfs"}},
    {'p', {"projected"}},
}};

// One character of UTF-8 text: its code point (U+FFFD for a malformed byte)
// and its bytes.
struct Char {
    char32_t cp;
    std::string_view bytes;
};

std::vector<Char> chars_of(std::string_view s, std::size_t limit) {
    std::vector<Char> out;
    for (std::size_t i = 0; i < s.size() && out.size() < limit;) {
        char32_t cp = 0;
        std::size_t n = text::decode_utf8(s, i, cp);
        if (n == 0) {
            n = 1;
            cp = 0xFFFD;
        }
        out.push_back({cp, s.substr(i, n)});
        i += n;
    }
    return out;
}

std::string symbol_text(ToleranceSymbol s) {
    const auto code = static_cast<std::size_t>(s);
    const char letter = code > 17 ? 'p' : kSymbols[code].letter;
    return std::string("{\\Fgdt;") + letter + "}";
}

bool is_material(ToleranceSymbol s) {
    return s == ToleranceSymbol::MaximumMaterial || s == ToleranceSymbol::LeastMaterial ||
           s == ToleranceSymbol::RegardlessOfSize;
}

// The symbol text of a material condition name, empty for any other name.
std::string material_text(const std::optional<std::string>& name) {
    if (!name) return {};
    const std::optional<ToleranceSymbol> s = tolerance_symbol_from_name(*name);
    return s && is_material(*s) ? symbol_text(*s) : std::string{};
}

char ascii_lower_char(char32_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

std::optional<ToleranceSymbol> tolerance_symbol_from_name(std::string_view name) {
    std::string kept;
    for (const Char& c : chars_of(name, name.size()))
        if (c.cp != U' ' && c.cp != U'-' && c.cp != U'_') kept += c.bytes;
    const std::string key = text::unicode_lower(kept);
    if (key == "\u2300" || key == "\u00f8") return ToleranceSymbol::Diameter;
    for (std::size_t code = 0; code < kSymbols.size(); ++code)
        for (const std::string_view n : kSymbols[code].names)
            if (!n.empty() && n == key) return static_cast<ToleranceSymbol>(code);
    return std::nullopt;
}

std::optional<ToleranceSymbol> tolerance_symbol_from_letter(char32_t c) {
    for (std::size_t code = 0; code < kSymbols.size(); ++code)
        if (static_cast<char32_t>(kSymbols[code].letter) == c) return static_cast<ToleranceSymbol>(code);
    return std::nullopt;
}

std::string escape_fcf_text(std::string_view s) {
    std::string out;
    for (const Char& c : chars_of(s, 256)) {
        switch (c.cp) {
            case U'\\': out += "\\\\"; break;
            case U'{': out += "\\{"; break;
            case U'}': out += "\\}"; break;
            case U'^':
            case U'\n':
            case U'\r': out += ' '; break;
            case U'%': out += "%%%"; break;
            default: out += c.bytes;
        }
    }
    return out;
}

std::string fcf_value_text(const std::optional<FcfValue>& value) {
    if (!value) return {};
    std::string out;
    if (value->diameter) out += symbol_text(ToleranceSymbol::Diameter);
    const std::string_view trimmed = text::trim(value->value);
    out += escape_fcf_text(trimmed);
    const std::string material = material_text(value->material);
    out += material;
    if (trimmed.empty() && !value->diameter && material.empty()) return {};
    return out;
}

std::string fcf_text(const FcfSpec& spec) {
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < spec.rows.size() && r < 8; ++r) {
        const FcfRow& row = spec.rows[r];
        std::vector<std::string> cells;
        cells.push_back(row.symbol ? symbol_text(*row.symbol) : std::string{});
        cells.push_back(fcf_value_text(row.tol1));
        cells.push_back(fcf_value_text(row.tol2));
        for (std::size_t d = 0; d < row.datums.size() && d < 3; ++d)
            cells.push_back(escape_fcf_text(text::trim(row.datums[d].text)) + material_text(row.datums[d].material));
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        if (cells.empty()) continue;
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "%%v" : "") + cells[i];
        lines.push_back(std::move(line));
    }
    const std::string_view height = text::trim(spec.height);
    if (!height.empty() || spec.projected)
        lines.push_back(escape_fcf_text(height) + (spec.projected ? symbol_text(ToleranceSymbol::Projected) : ""));
    if (const std::string_view id = text::trim(spec.datum_id); !id.empty()) lines.push_back(escape_fcf_text(id));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "^J" : "") + lines[i];
    return out;
}

void fcf_append_piece(FcfRows& rows, FcfPiece piece) {
    FcfCell& cell = rows.back().back();
    if (auto* t = std::get_if<FcfPiece::Text>(&piece.value); t && !cell.empty())
        if (auto* last = std::get_if<FcfPiece::Text>(&cell.back().value)) {
            last->text += t->text;
            return;
        }
    cell.push_back(std::move(piece));
}

FcfRows parse_fcf_text(std::string_view s) {
    constexpr std::size_t kMaxRows = 8, kMaxCells = 12, kMaxStack = 64;
    const std::vector<Char> cs = chars_of(s, 4096);
    FcfRows rows{FcfRowCells{FcfCell{}}};
    bool gdt = false;
    std::vector<bool> saved;
    auto add_text = [&rows](std::string t) { fcf_append_piece(rows, FcfPiece{FcfPiece::Text{std::move(t)}}); };
    auto new_row = [&rows] {
        if (rows.size() >= kMaxRows) return false;
        rows.push_back(FcfRowCells{FcfCell{}});
        return true;
    };
    // Index of the next ";" from i, or none.
    auto semicolon = [&cs](std::size_t i) -> std::optional<std::size_t> {
        for (; i < cs.size(); ++i)
            if (cs[i].cp == U';') return i;
        return std::nullopt;
    };

    std::size_t i = 0;
    while (i < cs.size()) {
        const char32_t c = cs[i].cp;
        if (c == U'%' && i + 1 < cs.size() && cs[i + 1].cp == U'%') {
            if (i + 2 >= cs.size()) break;
            const Char& third = cs[i + 2];
            const char code = ascii_lower_char(third.cp);
            if (third.cp == U'%') {
                add_text("%");
            } else if (code == 'c') {
                fcf_append_piece(rows, FcfPiece{FcfPiece::Symbol{ToleranceSymbol::Diameter}});
            } else if (code == 'd') {
                add_text("\u00b0");
            } else if (code == 'p') {
                add_text("\u00b1");
            } else if (code == 'v') {
                if (rows.back().size() < kMaxCells) rows.back().emplace_back();
            } else {
                add_text(std::string("%%") + (third.cp >= U'A' && third.cp <= U'Z' ? std::string(1, code)
                                                                                     : std::string(third.bytes)));
            }
            i += 3;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 >= cs.size()) break;
            const char32_t n = cs[i + 1].cp;
            switch (n) {
                case U'A': case U'C': case U'H': case U'Q': case U'S': case U'T': case U'W': case U'c': {
                    const auto end = semicolon(i + 2);
                    if (!end) return rows;
                    i = *end + 1;
                    continue;
                }
                case U'F': case U'f': {
                    const auto end = semicolon(i + 2);
                    if (!end) return rows;
                    std::string font;
                    for (std::size_t k = i + 2; k < *end; ++k) font += cs[k].bytes;
                    const std::string name = text::ascii_lower(text::trim(font));
                    gdt = name.size() >= 3 && name.starts_with("gdt");
                    i = *end + 1;
                    continue;
                }
                case U'K': case U'L': case U'O': case U'k': case U'l': case U'o': i += 2; continue;
                case U'P':
                    if (!new_row()) return rows;
                    i += 2;
                    continue;
                case U'\\': case U'{': case U'}':
                    add_text(std::string(cs[i + 1].bytes));
                    i += 2;
                    continue;
                case U'~':
                    add_text(" ");
                    i += 2;
                    continue;
                default:
                    add_text("\\");
                    i += 1;
                    continue;
            }
        }
        if (c == U'^' && i + 1 < cs.size() && (cs[i + 1].cp == U'J' || cs[i + 1].cp == U'j')) {
            if (!new_row()) return rows;
            i += 2;
            continue;
        }
        if (c == U'\n') {
            if (!new_row()) return rows;
            ++i;
            continue;
        }
        if (c == U'\r') {
            ++i;
            continue;
        }
        if (c == U'{') {
            if (saved.size() < kMaxStack) saved.push_back(gdt);
            ++i;
            continue;
        }
        if (c == U'}') {
            gdt = saved.empty() ? false : saved.back();
            if (!saved.empty()) saved.pop_back();
            ++i;
            continue;
        }
        if (gdt)
            if (const std::optional<ToleranceSymbol> sym = tolerance_symbol_from_letter(c)) {
                fcf_append_piece(rows, FcfPiece{FcfPiece::Symbol{*sym}});
                ++i;
                continue;
            }
        add_text(std::string(cs[i].bytes));
        ++i;
    }
    return rows;
}

}  // namespace plandrix::doc
