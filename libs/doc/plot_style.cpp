#include "doc/plot_style.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_set>

#include <fmt/format.h>

#include "doc/document.hpp"
#include "doc/json_read.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxTextChars = 255;
constexpr std::uint8_t kFullScreening = 100;
constexpr std::uint16_t kMaxLineweight = 211;
constexpr std::size_t kColorDependentStyles = 255;
constexpr std::size_t kMaxNamedStyles = 1024;
constexpr std::string_view kMarker = "plandrixPlotStyleTable";
constexpr std::uint64_t kFormatVersion = 1;
constexpr Rgb kBlack{0, 0, 0};

constexpr std::array<std::string_view, 5> kEndNames = {"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kJoinNames = {"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFillNames = {
    "object",       "solid",     "checkerboard", "crosshatch", "diamonds",
    "horizontalBars", "slantLeft", "slantRight",   "squareDots", "verticalBars"};
constexpr std::array<std::string_view, 2> kKindNames = {"colorDependent", "named"};

template <class E, std::size_t N>
std::string_view spelling(E value, const std::array<std::string_view, N>& names) {
    return names[static_cast<std::size_t>(value)];
}

// A spelling as text, or an object whose one key is the spelling and whose
// value is null.
template <class E, std::size_t N>
std::expected<E, JsonError> read_spelling(const json& v, const std::array<std::string_view, N>& names,
                                          std::string_view what) {
    std::string_view s;
    if (v.is_object()) {
        if (v.size() != 1) return std::unexpected(json_read::invalid_value(v, "a map with a single key"));
        if (!v.begin().value().is_null())
            return std::unexpected(json_read::invalid_type(v.begin().value(), "unit variant"));
        s = v.begin().key();
    } else if (v.is_string()) {
        s = v.get_ref<const std::string&>();
    } else {
        return std::unexpected(json_read::invalid_type(v, what));
    }
    for (std::size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return std::unexpected(json_read::unknown_variant(s, names));
}

// Null gives none; anything else is read by `read`.
template <class T, class Read>
std::expected<std::optional<T>, JsonError> read_optional(const json& v, Read read) {
    if (v.is_null()) return std::optional<T>{};
    auto r = read(v);
    if (!r) return std::unexpected(r.error());
    return std::optional<T>(std::move(*r));
}

std::expected<PlotStyle, JsonError> read_style(const json& v) {
    PlotStyle style;
    static constexpr std::string_view kKeys[] = {"name",      "description", "color", "grayscale", "screening",
                                                 "linetype",  "lineweight",  "end",   "join",      "fill"};
    auto read = json_read::read_record(v, kKeys, "a plot style", [&](std::size_t i, const json& value)
                                                                 -> std::expected<void, JsonError> {
        using json_read::assign;
        switch (i) {
            case 0: return assign(style.name, json_read::read_string(value));
            case 1: return assign(style.description, json_read::read_string(value));
            case 2: return assign(style.color, optional_rgb_from_json(value));
            case 3: return assign(style.grayscale, json_read::read_bool(value));
            case 4: return assign(style.screening, json_read::read_u8(value));
            case 5: return assign(style.linetype, read_optional<std::string>(value, json_read::read_string));
            case 6:
                return assign(style.lineweight, read_optional<std::uint16_t>(value, [](const json& w) {
                                  return json_read::read_int<std::uint16_t>(w, "an unsigned 16-bit integer");
                              }));
            case 7: return assign(style.end, read_spelling<EndStyle>(value, kEndNames, "a line end style"));
            case 8: return assign(style.join, read_spelling<JoinStyle>(value, kJoinNames, "a line join style"));
            default: return assign(style.fill, read_spelling<FillStyle>(value, kFillNames, "a fill style"));
        }
    });
    if (!read) return std::unexpected(read.error());
    return style;
}

std::expected<PlotStyleTable, JsonError> read_table(const json& v) {
    PlotStyleTable table;
    static constexpr std::string_view kKeys[] = {"name", "description", "kind", "styles"};
    auto read = json_read::read_record(v, kKeys, "a plot style table", [&](std::size_t i, const json& value)
                                                                        -> std::expected<void, JsonError> {
        using json_read::assign;
        switch (i) {
            case 0: return assign(table.name, json_read::read_string(value));
            case 1: return assign(table.description, json_read::read_string(value));
            case 2:
                return assign(table.kind, read_spelling<PlotStyleKind>(value, kKindNames, "a plot style table kind"));
            default: {
                if (!value.is_array()) return std::unexpected(json_read::invalid_type(value, "a list of plot styles"));
                std::vector<PlotStyle> styles;
                styles.reserve(value.size());
                for (const json& element : value) {
                    auto style = PlotStyle::from_json(element);
                    if (!style) return std::unexpected(style.error());
                    styles.push_back(std::move(*style));
                }
                table.styles = std::move(styles);
                return {};
            }
        }
    });
    if (!read) return std::unexpected(read.error());
    return table;
}

std::string cut(std::string_view s) { return std::string(text::first_chars(s, kMaxTextChars)); }

void normalize_style(PlotStyle& style) {
    style.name = cut(text::trim(style.name));
    style.description = cut(style.description);
    style.screening = std::min(style.screening, kFullScreening);
    if (style.lineweight) style.lineweight = std::min(*style.lineweight, kMaxLineweight);
    if (style.linetype) {
        std::string linetype = cut(text::trim(*style.linetype));
        if (linetype.empty()) style.linetype.reset();
        else style.linetype = std::move(linetype);
    }
}

template <class Change>
std::vector<PlotStyle> styles_by_color(std::uint8_t first, std::uint8_t last, Change change) {
    std::vector<PlotStyle> styles;
    if (first > last) return styles;
    styles.reserve(std::size_t(last) - first + 1);
    for (unsigned n = first; n <= last; ++n) {
        PlotStyle& style = styles.emplace_back(PlotStyle::create(fmt::format("Color_{}", n)));
        change(style);
    }
    return styles;
}

// The message of a JSON text that did not parse, without the parser's
// "[json.exception.parse_error.101] " prefix.
std::string parse_error_message(const nlohmann::json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with('[')) {
        if (std::size_t close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return std::string(what);
}

}  // namespace

// ------------------------------------------------------------------- styles

PlotStyle PlotStyle::create(std::string name) {
    PlotStyle style;
    style.name = std::move(name);
    return style;
}

json PlotStyle::to_json() const {
    json j = json::object();
    j["name"] = name;
    if (!description.empty()) j["description"] = description;
    if (color) j["color"] = optional_rgb_to_json(color);
    if (grayscale) j["grayscale"] = true;
    if (screening < kFullScreening) j["screening"] = screening;
    if (linetype) j["linetype"] = *linetype;
    if (lineweight) j["lineweight"] = *lineweight;
    if (end != EndStyle::Object) j["end"] = spelling(end, kEndNames);
    if (join != JoinStyle::Object) j["join"] = spelling(join, kJoinNames);
    if (fill != FillStyle::Object) j["fill"] = spelling(fill, kFillNames);
    return j;
}

std::expected<PlotStyle, JsonError> PlotStyle::from_json(const json& j) { return read_style(j); }

std::expected<PlotStyle, JsonError> PlotStyle::from_json_array(const json& j) {
    if (!j.is_array()) return std::unexpected(json_read::invalid_type(j, "a plot style as an array"));
    return read_style(j);
}

std::vector<PlotStyle> plot_styles_by_color(std::uint8_t first, std::uint8_t last) {
    return styles_by_color(first, last, [](PlotStyle&) {});
}

std::vector<PlotStyle> plot_styles_by_color_grayscale(std::uint8_t first, std::uint8_t last) {
    return styles_by_color(first, last, [](PlotStyle& s) { s.grayscale = true; });
}

std::vector<PlotStyle> plot_styles_by_color_black(std::uint8_t first, std::uint8_t last) {
    return styles_by_color(first, last, [](PlotStyle& s) { s.color = kBlack; });
}

void retain_unique_style_names(std::vector<PlotStyle>& styles) {
    std::unordered_set<std::string> seen;
    std::erase_if(styles, [&](const PlotStyle& style) {
        return style.name.empty() || !seen.insert(text::unicode_lower(style.name)).second;
    });
}

// ------------------------------------------------------------------- tables

PlotStyleTable PlotStyleTable::new_named(std::string name, std::string description, std::vector<PlotStyle> styles) {
    PlotStyleTable table{std::move(name), std::move(description), PlotStyleKind::Named, {}};
    table.styles.reserve(styles.size() + 1);
    table.styles.push_back(PlotStyle::create("Normal"));
    for (auto& style : styles) table.styles.push_back(std::move(style));
    table.normalize();
    return table;
}

void PlotStyleTable::normalize() {
    name = cut(text::trim(name));
    description = cut(description);
    for (auto& style : styles) normalize_style(style);

    if (kind == PlotStyleKind::Named) {
        retain_unique_style_names(styles);
        if (styles.size() > kMaxNamedStyles) styles.resize(kMaxNamedStyles);
        auto normal = std::find_if(styles.begin(), styles.end(),
                                   [](const PlotStyle& s) { return text::iequals(s.name, "normal"); });
        if (normal != styles.end()) {
            std::rotate(styles.begin(), normal, normal + 1);
        } else {
            styles.insert(styles.begin(), PlotStyle::create("Normal"));
            if (styles.size() > kMaxNamedStyles) styles.resize(kMaxNamedStyles);
        }
        styles.front().name = "Normal";
        return;
    }

    // A colour-dependent style's place is its colour: names follow places.
    styles.resize(kColorDependentStyles);
    for (std::size_t i = 0; i < styles.size(); ++i) styles[i].name = fmt::format("Color_{}", i + 1);
}

json PlotStyleTable::to_json() const {
    json list = json::array();
    for (const auto& style : styles) list.push_back(style.to_json());
    return json{{"name", name}, {"description", description}, {"kind", spelling(kind, kKindNames)},
                {"styles", std::move(list)}};
}

std::expected<PlotStyleTable, JsonError> PlotStyleTable::from_json(const json& j) { return read_table(j); }

std::expected<PlotStyleTable, JsonError> PlotStyleTable::from_json_array(const json& j) {
    if (!j.is_array()) return std::unexpected(json_read::invalid_type(j, "a plot style table as an array"));
    return read_table(j);
}

std::expected<PlotStyleTable, DocError> PlotStyleTable::parse(std::string_view bytes) {
    if (bytes.size() > kMaxPlotStyleTableFileBytes)
        return std::unexpected(DocError::plain("the plot style table file is too large"));
    json j;
    try {
        j = json::parse(bytes);
    } catch (const json::exception& e) {
        return std::unexpected(DocError::plain("not a Plandrix plot style table: " + parse_error_message(e)));
    }

    const json* marker = nullptr;
    if (j.is_object())
        if (auto it = j.find(kMarker); it != j.end()) marker = &*it;
    std::optional<std::uint64_t> version;
    if (marker && marker->is_number_unsigned()) version = marker->get<std::uint64_t>();
    if (marker && marker->is_number_integer() && marker->get<std::int64_t>() >= 0)
        version = static_cast<std::uint64_t>(marker->get<std::int64_t>());
    if (!version)
        return std::unexpected(DocError::plain(fmt::format("not a Plandrix plot style table (no `{}`)", kMarker)));
    if (*version > kFormatVersion)
        return std::unexpected(DocError::plain(
            fmt::format("plot style table format version {} is newer than this Plandrix reads", *version)));
    if (*version < kFormatVersion)
        return std::unexpected(
            DocError::plain(fmt::format("plot style table format version {} is not a version Plandrix wrote", *version)));

    auto table = from_json(j);
    if (!table) return std::unexpected(DocError::plain("bad plot style table: " + table.error().message()));
    table->normalize();
    return std::move(*table);
}

std::string PlotStyleTable::to_file_text() const {
    // The marker leads; the table's own keys follow in their sorted order.
    nlohmann::ordered_json out;
    out[std::string(kMarker)] = kFormatVersion;
    const json table = to_json();
    for (const auto& [key, value] : table.items()) out[key] = nlohmann::ordered_json(value);
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<PlotStyleTable> PlotStyleTable::by_name(const Document& document, std::string_view name) {
    const std::string_view wanted = text::trim(name);
    if (wanted.empty() || text::iequals(wanted, "none")) return std::nullopt;
    for (const PlotStyleTable& table : document.plot_style_tables)
        if (text::iequals(table.name, wanted)) return table;
    return builtin(wanted);
}

std::optional<PlotStyleTable> PlotStyleTable::builtin(std::string_view requested) {
    std::string name = text::ascii_lower(text::trim(requested));
    if (!name.ends_with(".ctb") && !name.ends_with(".stb")) name += ".ctb";

    auto color_dependent = [&](std::string_view description, std::vector<PlotStyle> styles) {
        return PlotStyleTable{name, std::string(description), PlotStyleKind::ColorDependent, std::move(styles)};
    };
    if (name == "default.ctb")
        return color_dependent("Object colours, linetypes and lineweights", plot_styles_by_color(1, 255));
    if (name == "monochrome.ctb")
        return color_dependent("Every colour prints black", plot_styles_by_color_black(1, 255));
    if (name == "grayscale.ctb")
        return color_dependent("Every colour prints as the grey of its luminance",
                               plot_styles_by_color_grayscale(1, 255));

    if (name == "default.stb") {
        PlotStyle black = PlotStyle::create("Black");
        black.color = kBlack;
        PlotStyle screened = PlotStyle::create("Screened 50%");
        screened.screening = 50;
        PlotStyle thick = PlotStyle::create("Thick");
        thick.lineweight = 50;
        return new_named(name, "Normal keeps object properties; Black, Screened 50% and Thick",
                         {std::move(black), std::move(screened), std::move(thick)});
    }
    if (name == "monochrome.stb") {
        PlotStyle screened = PlotStyle::create("Screened 50%");
        screened.color = kBlack;
        screened.screening = 50;
        PlotStyleTable table =
            new_named(name, "Normal prints black; Screened 50% prints grey", {std::move(screened)});
        table.styles.front().color = kBlack;
        return table;
    }
    return std::nullopt;
}

}  // namespace plandrix::doc
