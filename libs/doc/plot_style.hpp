#pragma once

// Plot style tables: how objects print.
//
// A colour-dependent table has exactly 255 styles "Color_1" to "Color_255",
// style n serving objects of index colour n. A named table starts with
// "Normal" and holds at most 1024 styles, which objects choose by name.
// Tables are plain values; every edit and every read ends in `normalize`,
// which brings a table into its canonical form instead of refusing it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/error.hpp"

namespace plandrix::doc {

class Document;

// Line end, line join and area fill treatments; `Object` keeps the object's
// own treatment.
enum class EndStyle : std::uint8_t { Object, Butt, Square, Round, Diamond };
enum class JoinStyle : std::uint8_t { Object, Miter, Bevel, Round, Diamond };
enum class FillStyle : std::uint8_t {
    Object,
    Solid,
    Checkerboard,
    Crosshatch,
    Diamonds,
    HorizontalBars,
    SlantLeft,
    SlantRight,
    SquareDots,
    VerticalBars,
};
enum class PlotStyleKind : std::uint8_t { ColorDependent, Named };

struct PlotStyle {
    std::string name;
    std::string description;
    // Objects print in this colour instead of their own.
    std::optional<Rgb> color;
    // The colour prints as the grey of its luminance.
    bool grayscale = false;
    // Printed intensity in percent; 100 leaves the colour as it is.
    std::uint8_t screening = 100;
    // Linetype to print with instead of the object's.
    std::optional<std::string> linetype;
    // Lineweight to print with, in hundredths of a millimetre (0 to 211).
    std::optional<std::uint16_t> lineweight;
    EndStyle end = EndStyle::Object;
    JoinStyle join = JoinStyle::Object;
    FillStyle fill = FillStyle::Object;

    friend bool operator==(const PlotStyle&, const PlotStyle&) = default;

    // A style of that name with every other field at its default.
    static PlotStyle create(std::string name);

    // The object form; keys holding their default are left out, except
    // "name".
    nlohmann::json to_json() const;
    // An object (absent keys keep their defaults, unknown keys are ignored)
    // or, through `from_json_array`, the positional array form. Not
    // normalised.
    static std::expected<PlotStyle, JsonError> from_json(const nlohmann::json& j);
    // The field values in declaration order; missing trailing values keep
    // their defaults.
    static std::expected<PlotStyle, JsonError> from_json_array(const nlohmann::json& j);
};

// The most bytes a plot style table file may have (4 MiB).
inline constexpr std::size_t kMaxPlotStyleTableFileBytes = 4194304;

struct PlotStyleTable {
    std::string name;
    std::string description;
    PlotStyleKind kind = PlotStyleKind::ColorDependent;
    std::vector<PlotStyle> styles;

    friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;

    // A named table: a default "Normal" followed by `styles`, normalised.
    static PlotStyleTable new_named(std::string name, std::string description, std::vector<PlotStyle> styles);

    // Brings the table into canonical form: texts trimmed and cut to 255
    // characters, numbers clamped, and the styles a table of its kind must
    // have (see the comment at the top of this file).
    void normalize();

    // Reads a plot style table file, normalised; the error is the text
    // shown to the user.
    static std::expected<PlotStyleTable, DocError> parse(std::string_view bytes);
    // The file text: pretty-printed JSON with the format marker first. The
    // table is written as it is; callers normalise before saving.
    std::string to_file_text() const;

    // {"description", "kind", "name", "styles"}
    nlohmann::json to_json() const;
    // An object or, through `from_json_array`, the positional array form.
    // Not normalised.
    static std::expected<PlotStyleTable, JsonError> from_json(const nlohmann::json& j);
    static std::expected<PlotStyleTable, JsonError> from_json_array(const nlohmann::json& j);

    // default.ctb, monochrome.ctb, grayscale.ctb, default.stb or
    // monochrome.stb, built afresh; the name is trimmed, ASCII letter case
    // is ignored and ".ctb" is assumed when no extension is given.
    static std::optional<PlotStyleTable> builtin(std::string_view name);

    // The table a page setup or an object names: none for a name that is
    // empty or "none" (ASCII case ignored) once trimmed; else a copy of the
    // drawing's first table of that name (ASCII case ignored); else the
    // built-in table of that name.
    static std::optional<PlotStyleTable> by_name(const Document& document, std::string_view name);
};

// One default style "Color_{n}" for each index colour n from `first` to
// `last`; none when `first` > `last`.
std::vector<PlotStyle> plot_styles_by_color(std::uint8_t first, std::uint8_t last);
// The same, each with grayscale on.
std::vector<PlotStyle> plot_styles_by_color_grayscale(std::uint8_t first, std::uint8_t last);
// The same, each printing black.
std::vector<PlotStyle> plot_styles_by_color_black(std::uint8_t first, std::uint8_t last);

// Removes the styles with an empty name and every style whose name equals
// an earlier kept one under full Unicode lower-casing; order is kept.
void retain_unique_style_names(std::vector<PlotStyle>& styles);

}  // namespace plandrix::doc
