#include "doc/table_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "doc/json_read.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

using nlohmann::json;
using json_read::assign;

namespace {

constexpr std::array<std::string_view, 4> kFormatNames{"general", "decimal", "percent", "text"};
constexpr std::array<std::string_view, 3> kBuiltinNames{"Title", "Header", "Data"};
constexpr double kMaxSize = 1e9;

std::expected<CellFormat, JsonError> read_format(const json& v) {
    auto i = json_read::read_unit_variant(v, kFormatNames, "a cell format");
    if (!i) return std::unexpected(std::move(i.error()));
    return static_cast<CellFormat>(*i);
}

// "byLayer", "byBlock", "default" or {"mm100": n}; the three names may also
// come as an object whose single key is the name and whose value is null.
std::expected<Lineweight, JsonError> read_lineweight(const json& v) {
    if (v.is_object() && v.size() == 1 && v.begin().key() == "mm100") {
        auto width = json_read::read_int<std::uint16_t>(v.begin().value(), "an unsigned 16-bit integer");
        if (!width) return std::unexpected(std::move(width.error()));
        return Lineweight{Lineweight::Mm100{*width}};
    }
    static constexpr std::array<std::string_view, 4> kNames{"byLayer", "byBlock", "default", "mm100"};
    auto i = json_read::read_unit_variant(v, kNames, "a lineweight");
    if (!i) return std::unexpected(std::move(i.error()));
    switch (*i) {
        case 0: return Lineweight{Lineweight::ByLayer{}};
        case 1: return Lineweight{Lineweight::ByBlock{}};
        case 2: return Lineweight{Lineweight::Default{}};
        // The width needs its number.
        default: return std::unexpected(json_read::invalid_type(v, "a width in mm100"));
    }
}

double size_or(double v, bool keep, double fallback) { return keep ? std::min(v, kMaxSize) : fallback; }

}  // namespace

std::string_view cell_format_name(CellFormat format) { return kFormatNames[static_cast<std::size_t>(format)]; }

json CellBorder::to_json() const {
    return json{{"visible", visible}, {"color", color.serialize()}, {"lineweight", lineweight.serialize()}};
}

std::expected<CellBorder, JsonError> CellBorder::from_json(const json& j) {
    static constexpr std::array<std::string_view, 3> kKeys{"visible", "color", "lineweight"};
    auto read_field = [](CellBorder& b, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(b.visible, json_read::read_bool(v));
            case 1: return assign(b.color, Color::from_json(v));
            default: return assign(b.lineweight, read_lineweight(v));
        }
    };
    return json_read::read_into(CellBorder{}, j, kKeys, "a cell border", read_field);
}

namespace {

constexpr std::array<std::string_view, 6> kBorderKeys{"top", "insideH", "bottom", "left", "insideV", "right"};
constexpr std::array<CellBorder CellBorders::*, 6> kBorderMembers{
    &CellBorders::top, &CellBorders::inside_h, &CellBorders::bottom,
    &CellBorders::left, &CellBorders::inside_v, &CellBorders::right};

}  // namespace

json CellBorders::to_json() const {
    json out = json::object();
    for (std::size_t i = 0; i < kBorderKeys.size(); ++i) out[kBorderKeys[i]] = (this->*kBorderMembers[i]).to_json();
    return out;
}

std::expected<CellBorders, JsonError> CellBorders::from_json(const json& j) {
    auto read_field = [](CellBorders& b, std::size_t i, const json& v) {
        return assign(b.*kBorderMembers[i], CellBorder::from_json(v));
    };
    return json_read::read_into(CellBorders{}, j, kBorderKeys, "cell borders", read_field);
}

CellStyle CellStyle::normalise(CellStyle s) {
    s.text_height = size_or(s.text_height, s.text_height > 0.0 && std::isfinite(s.text_height), 0.18);
    s.margin_h = size_or(s.margin_h, s.margin_h >= 0.0 && std::isfinite(s.margin_h), 0.0);
    s.margin_v = size_or(s.margin_v, s.margin_v >= 0.0 && std::isfinite(s.margin_v), 0.0);
    if (s.align < 1 || s.align > 9) s.align = 4;
    s.precision = std::min<std::uint8_t>(s.precision, 8);
    s.name = std::string(text::first_chars(text::trim(s.name), 255));
    if (text::trim(s.text_style).empty()) s.text_style = "Standard";
    return s;
}

json CellStyle::to_json() const {
    return json{{"name", name},
                {"textStyle", text_style},
                {"textHeight", json_read::real_value(text_height)},
                {"textColor", text_color.serialize()},
                {"fill", fill ? fill->serialize() : json(nullptr)},
                {"align", align},
                {"marginH", json_read::real_value(margin_h)},
                {"marginV", json_read::real_value(margin_v)},
                {"borders", borders.to_json()},
                {"format", cell_format_name(format)},
                {"precision", precision},
                {"merge", merge}};
}

std::expected<CellStyle, JsonError> CellStyle::from_json(const json& j) {
    static constexpr std::array<std::string_view, 12> kKeys{"name",    "textStyle", "textHeight", "textColor",
                                                           "fill",    "align",     "marginH",    "marginV",
                                                           "borders", "format",    "precision",  "merge"};
    auto read_field = [](CellStyle& s, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(s.name, json_read::read_string(v));
            case 1: return assign(s.text_style, json_read::read_string(v));
            case 2: return assign(s.text_height, json_read::read_f64(v));
            case 3: return assign(s.text_color, Color::from_json(v));
            case 4: return assign(s.fill, json_read::read_optional<Color>(v, &Color::from_json));
            case 5: return assign(s.align, json_read::read_u8(v));
            case 6: return assign(s.margin_h, json_read::read_f64(v));
            case 7: return assign(s.margin_v, json_read::read_f64(v));
            case 8: return assign(s.borders, CellBorders::from_json(v));
            case 9: return assign(s.format, read_format(v));
            case 10: return assign(s.precision, json_read::read_u8(v));
            default: return assign(s.merge, json_read::read_bool(v));
        }
    };
    return json_read::read_into(CellStyle{}, j, kKeys, "a cell style", read_field);
}

bool is_builtin_cell_style_name(std::string_view name) {
    return std::ranges::any_of(kBuiltinNames, [&](std::string_view b) { return text::iequals(name, b); });
}

std::optional<CellStyle> TableStyle::builtin_cell_style(std::string_view name) const {
    CellStyle s;
    s.text_height = text_height;
    s.margin_h = margin;
    s.margin_v = margin;
    if (text::iequals(name, "Data")) return s;
    if (text::iequals(name, "Header")) {
        s.name = "Header";
        s.align = 5;
        return s;
    }
    if (text::iequals(name, "Title")) {
        s.name = "Title";
        s.text_height = 1.4 * text_height;
        s.merge = true;
        s.align = 5;
        return s;
    }
    return std::nullopt;
}

CellStyle TableStyle::cell_style(std::string_view name) const {
    auto stored = [&](std::string_view n) {
        return std::ranges::find_if(cell_styles, [&](const CellStyle& s) { return text::iequals(s.name, n); });
    };
    if (auto it = stored(name); it != cell_styles.end()) return *it;
    if (auto builtin = builtin_cell_style(name)) return *builtin;
    if (auto it = stored("Data"); it != cell_styles.end()) return *it;
    return *builtin_cell_style("Data");
}

bool TableStyle::has_cell_style(std::string_view name) const {
    return is_builtin_cell_style_name(name) ||
           std::ranges::any_of(cell_styles, [&](const CellStyle& s) { return text::iequals(s.name, name); });
}

std::expected<void, DocError> TableStyle::set_cell_style(CellStyle style) {
    style = CellStyle::normalise(std::move(style));
    auto same_name = [&](const CellStyle& s) { return text::iequals(s.name, style.name); };
    bool replaces = std::ranges::any_of(cell_styles, same_name);
    // Refuse before changing anything, so a full list stays as it was.
    if (!replaces && cell_styles.size() >= kMaxCellStyles && !(builtin_cell_style(style.name) == style))
        return std::unexpected(DocError::plain(
            fmt::format("table style `{}` already holds {} cell styles; delete one before adding `{}`", name,
                        kMaxCellStyles, style.name)));
    std::erase_if(cell_styles, same_name);
    if (builtin_cell_style(style.name) == style) return {};
    cell_styles.push_back(std::move(style));
    return {};
}

std::vector<std::string> TableStyle::cell_style_names() const {
    std::vector<std::string> names(kBuiltinNames.begin(), kBuiltinNames.end());
    for (const CellStyle& s : cell_styles)
        if (!is_builtin_cell_style_name(s.name)) names.push_back(s.name);
    return names;
}

// "cellStyles" is left out when there are none; reading it back gives the
// same empty list.
json TableStyle::to_json() const {
    json j{{"name", name},
           {"textHeight", json_read::real_value(text_height)},
           {"margin", json_read::real_value(margin)},
           {"title", title},
           {"header", header}};
    if (!cell_styles.empty()) {
        json styles = json::array();
        for (const CellStyle& s : cell_styles) styles.push_back(s.to_json());
        j["cellStyles"] = std::move(styles);
    }
    return j;
}

std::expected<TableStyle, JsonError> TableStyle::from_json(const json& j) {
    static constexpr std::array<std::string_view, 6> kKeys{"name",  "textHeight", "margin",
                                                          "title", "header",     "cellStyles"};
    auto read_field = [](TableStyle& t, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(t.name, json_read::read_string(v));
            case 1: return assign(t.text_height, json_read::read_f64(v));
            case 2: return assign(t.margin, json_read::read_f64(v));
            case 3: return assign(t.title, json_read::read_bool(v));
            case 4: return assign(t.header, json_read::read_bool(v));
            default: return assign(t.cell_styles, json_read::read_list<CellStyle>(v, &CellStyle::from_json));
        }
    };
    return json_read::read_into(TableStyle{}, j, kKeys, "a table style", read_field);
}

}  // namespace plandrix::doc
