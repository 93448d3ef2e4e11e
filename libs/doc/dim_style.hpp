#pragma once

// Dimension styles: the named sets of settings that decide how a dimension
// is drawn. All but two of the settings stand for a dimension variable of the
// drawing (DIMASZ, DIMTXT, ...); `DimStyle::variable_fields` is the one table
// that pairs a variable name with a style field, and every reader of
// dimension variables or per-object overrides goes through it.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/error.hpp"

namespace plandrix::doc {

// A default-constructed style holds the values of the built-in imperial
// "Standard" style (sizes in inches). Lineweights are signed hundredths of a
// millimetre with -1 ByLayer, -2 ByBlock and -3 Default.
struct DimStyle {
    std::string name = "Standard";
    double scale = 1.0;                               // DIMSCALE
    double arrow_size = 0.18;                         // DIMASZ
    double ext_offset = 0.0625;                       // DIMEXO
    double ext_extend = 0.18;                         // DIMEXE
    double text_height = 0.18;                        // DIMTXT
    double text_gap = 0.09;                           // DIMGAP
    std::uint8_t decimals = 4;                        // DIMDEC
    std::uint8_t angular_decimals = 0;                // DIMADEC
    double linear_factor = 1.0;                       // DIMLFAC
    std::uint8_t text_above = 0;                      // DIMTAD
    bool text_inside_horizontal = true;               // DIMTIH
    bool text_outside_horizontal = true;              // DIMTOH
    std::string arrow_block;                          // DIMBLK
    double tick_size = 0.0;                           // DIMTSZ
    Color dim_line_color = Color::by_block();         // DIMCLRD
    Color ext_line_color = Color::by_block();         // DIMCLRE
    Color text_color = Color::by_block();             // DIMCLRT
    std::uint8_t text_fill = 0;                       // DIMTFILL
    Color text_fill_color = Color::by_block();        // DIMTFILLCLR
    std::string text_style = "Standard";              // DIMTXSTY
    std::string post;                                 // DIMPOST
    double center_mark = 0.09;                        // DIMCEN
    std::uint8_t zero_suppression = 0;                // DIMZIN
    std::uint8_t linear_unit = 2;                     // DIMLUNIT
    bool tolerance = false;                           // DIMTOL
    double tol_plus = 0.0;                            // DIMTP
    double tol_minus = 0.0;                           // DIMTM
    double baseline_spacing = 0.38;                   // DIMDLI
    bool annotative = false;
    std::string arrow_block1;                         // DIMBLK1
    std::string arrow_block2;                         // DIMBLK2
    double dim_line_extend = 0.0;                     // DIMDLE
    std::uint8_t text_just = 0;                       // DIMJUST
    double round = 0.0;                               // DIMRND
    std::string decimal_separator = ".";              // DIMDSEP
    std::uint8_t fraction_format = 0;                 // DIMFRAC
    bool limits = false;                              // DIMLIM
    std::uint8_t tol_decimals = 4;                    // DIMTDEC
    double tol_scale = 1.0;                           // DIMTFAC
    std::uint8_t tol_zero_suppression = 0;            // DIMTZIN
    bool alt = false;                                 // DIMALT
    double alt_factor = 25.4;                         // DIMALTF
    std::uint8_t alt_decimals = 2;                    // DIMALTD
    std::string alt_post;                             // DIMAPOST
    double alt_round = 0.0;                           // DIMALTRND
    std::uint8_t alt_unit = 2;                        // DIMALTU
    std::uint8_t alt_zero_suppression = 0;            // DIMALTZ
    std::uint8_t angular_unit = 0;                    // DIMAUNIT
    bool suppress_ext1 = false;                       // DIMSE1
    bool suppress_ext2 = false;                       // DIMSE2
    bool suppress_dim1 = false;                       // DIMSD1
    bool suppress_dim2 = false;                       // DIMSD2
    std::uint8_t fit = 3;                             // DIMATFIT
    bool text_inside = false;                         // DIMTIX
    bool suppress_outside_arrows = false;             // DIMSOXD
    bool force_line_inside = false;                   // DIMTOFL
    std::uint8_t text_move = 0;                       // DIMTMOVE
    double text_vertical_pos = 0.0;                   // DIMTVP
    std::uint8_t tol_just = 1;                        // DIMTOLJ
    std::uint8_t angular_zero_suppression = 0;        // DIMAZIN
    std::uint8_t arc_symbol = 0;                      // DIMARCSYM
    std::string leader_arrow_block;                   // DIMLDRBLK
    std::string dim_linetype;                         // DIMLTYPE
    std::string ext_linetype1;                        // DIMLTEX1
    std::string ext_linetype2;                        // DIMLTEX2
    std::int16_t dim_lineweight = -2;                 // DIMLWD
    std::int16_t ext_lineweight = -2;                 // DIMLWE
    bool fixed_ext = false;                           // DIMFXLON
    double fixed_ext_length = 1.0;                    // DIMFXL
    double jog_angle = 45.0;                          // DIMJOGANG, degrees

    friend bool operator==(const DimStyle&, const DimStyle&) = default;

    // The imperial "Standard" style.
    static DimStyle standard() { return DimStyle{}; }
    // The metric "ISO-25" style: Standard with millimetre sizes and the ISO
    // text placement.
    static DimStyle iso25();

    // The 69 (variable name, field key) pairs, "DIMSCALE" to "DIMJOGANG".
    // Walk it in this order: DIMBLK1 and DIMBLK2 follow DIMBLK here although
    // their fields come later in the record.
    static std::span<const std::pair<std::string_view, std::string_view>> variable_fields();
    // The field key that a variable name or a field key denotes, in any ASCII
    // case, including "name" and "annotative"; none otherwise. Not trimmed.
    static std::optional<std::string_view> field_key(std::string_view name);

    // All 71 keys; reals that are not finite are written as null.
    nlohmann::json to_json() const;
    // The object form (absent keys take the Standard values, unknown keys are
    // skipped) or the array of the values in field order.
    static std::expected<DimStyle, JsonError> from_json(const nlohmann::json& j);

    // Per-object overrides: a variable name (DIMASZ) or field key
    // (arrowSize), in any ASCII case, to a JSON value.
    using Overrides = std::map<std::string, nlohmann::json>;
    // Applies each override in key order on its own, converting the value to
    // the field's kind and checking its range; answers the names, as given,
    // that were refused (the style's name is never changed). Defined in
    // doc/dim_overrides.cpp.
    std::vector<std::string> apply_overrides(const Overrides& overrides);
    // An override value in the form the style itself stores it: applied on
    // its own to the Standard style and read back from that style's JSON
    // form under its field key. None for a key that is no field, a value the
    // field refuses, or a field without a JSON member. Defined in
    // doc/dim_style_override.cpp.
    static std::optional<nlohmann::json> normalized_override(std::string_view key, const nlohmann::json& value);
    // The effective style of one object: a copy with its overrides applied,
    // refused ones left out.
    DimStyle with_overrides(const Overrides& overrides) const;
};

}  // namespace plandrix::doc
