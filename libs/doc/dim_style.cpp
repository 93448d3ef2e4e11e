#include "doc/dim_style.hpp"

#include <array>
#include <variant>

#include "doc/json_read.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

using nlohmann::json;
using json_read::assign;

namespace {

// One field of the record: its JSON key and where it lives. The kind of the
// member decides how it is written and read.
using FieldPtr = std::variant<std::string DimStyle::*, double DimStyle::*, std::uint8_t DimStyle::*, bool DimStyle::*,
                              Color DimStyle::*, std::int16_t DimStyle::*>;

struct Field {
    std::string_view key;
    FieldPtr member;
};

// In declaration order, which is also the order of the array form.
constexpr std::array<Field, 71> kFields{{
    {"name", &DimStyle::name},
    {"scale", &DimStyle::scale},
    {"arrowSize", &DimStyle::arrow_size},
    {"extOffset", &DimStyle::ext_offset},
    {"extExtend", &DimStyle::ext_extend},
    {"textHeight", &DimStyle::text_height},
    {"textGap", &DimStyle::text_gap},
    {"decimals", &DimStyle::decimals},
    {"angularDecimals", &DimStyle::angular_decimals},
    {"linearFactor", &DimStyle::linear_factor},
    {"textAbove", &DimStyle::text_above},
    {"textInsideHorizontal", &DimStyle::text_inside_horizontal},
    {"textOutsideHorizontal", &DimStyle::text_outside_horizontal},
    {"arrowBlock", &DimStyle::arrow_block},
    {"tickSize", &DimStyle::tick_size},
    {"dimLineColor", &DimStyle::dim_line_color},
    {"extLineColor", &DimStyle::ext_line_color},
    {"textColor", &DimStyle::text_color},
    {"textFill", &DimStyle::text_fill},
    {"textFillColor", &DimStyle::text_fill_color},
    {"textStyle", &DimStyle::text_style},
    {"post", &DimStyle::post},
    {"centerMark", &DimStyle::center_mark},
    {"zeroSuppression", &DimStyle::zero_suppression},
    {"linearUnit", &DimStyle::linear_unit},
    {"tolerance", &DimStyle::tolerance},
    {"tolPlus", &DimStyle::tol_plus},
    {"tolMinus", &DimStyle::tol_minus},
    {"baselineSpacing", &DimStyle::baseline_spacing},
    {"annotative", &DimStyle::annotative},
    {"arrowBlock1", &DimStyle::arrow_block1},
    {"arrowBlock2", &DimStyle::arrow_block2},
    {"dimLineExtend", &DimStyle::dim_line_extend},
    {"textJust", &DimStyle::text_just},
    {"round", &DimStyle::round},
    {"decimalSeparator", &DimStyle::decimal_separator},
    {"fractionFormat", &DimStyle::fraction_format},
    {"limits", &DimStyle::limits},
    {"tolDecimals", &DimStyle::tol_decimals},
    {"tolScale", &DimStyle::tol_scale},
    {"tolZeroSuppression", &DimStyle::tol_zero_suppression},
    {"alt", &DimStyle::alt},
    {"altFactor", &DimStyle::alt_factor},
    {"altDecimals", &DimStyle::alt_decimals},
    {"altPost", &DimStyle::alt_post},
    {"altRound", &DimStyle::alt_round},
    {"altUnit", &DimStyle::alt_unit},
    {"altZeroSuppression", &DimStyle::alt_zero_suppression},
    {"angularUnit", &DimStyle::angular_unit},
    {"suppressExt1", &DimStyle::suppress_ext1},
    {"suppressExt2", &DimStyle::suppress_ext2},
    {"suppressDim1", &DimStyle::suppress_dim1},
    {"suppressDim2", &DimStyle::suppress_dim2},
    {"fit", &DimStyle::fit},
    {"textInside", &DimStyle::text_inside},
    {"suppressOutsideArrows", &DimStyle::suppress_outside_arrows},
    {"forceLineInside", &DimStyle::force_line_inside},
    {"textMove", &DimStyle::text_move},
    {"textVerticalPos", &DimStyle::text_vertical_pos},
    {"tolJust", &DimStyle::tol_just},
    {"angularZeroSuppression", &DimStyle::angular_zero_suppression},
    {"arcSymbol", &DimStyle::arc_symbol},
    {"leaderArrowBlock", &DimStyle::leader_arrow_block},
    {"dimLinetype", &DimStyle::dim_linetype},
    {"extLinetype1", &DimStyle::ext_linetype1},
    {"extLinetype2", &DimStyle::ext_linetype2},
    {"dimLineweight", &DimStyle::dim_lineweight},
    {"extLineweight", &DimStyle::ext_lineweight},
    {"fixedExt", &DimStyle::fixed_ext},
    {"fixedExtLength", &DimStyle::fixed_ext_length},
    {"jogAngle", &DimStyle::jog_angle},
}};

constexpr std::array<std::string_view, kFields.size()> kKeys = [] {
    std::array<std::string_view, kFields.size()> keys{};
    for (std::size_t i = 0; i < kFields.size(); ++i) keys[i] = kFields[i].key;
    return keys;
}();

constexpr std::array<std::pair<std::string_view, std::string_view>, 69> kVariableFields{{
    {"DIMSCALE", "scale"},
    {"DIMASZ", "arrowSize"},
    {"DIMEXO", "extOffset"},
    {"DIMEXE", "extExtend"},
    {"DIMTXT", "textHeight"},
    {"DIMGAP", "textGap"},
    {"DIMDEC", "decimals"},
    {"DIMADEC", "angularDecimals"},
    {"DIMLFAC", "linearFactor"},
    {"DIMTAD", "textAbove"},
    {"DIMTIH", "textInsideHorizontal"},
    {"DIMTOH", "textOutsideHorizontal"},
    {"DIMBLK", "arrowBlock"},
    {"DIMBLK1", "arrowBlock1"},
    {"DIMBLK2", "arrowBlock2"},
    {"DIMTSZ", "tickSize"},
    {"DIMCLRD", "dimLineColor"},
    {"DIMCLRE", "extLineColor"},
    {"DIMCLRT", "textColor"},
    {"DIMTFILL", "textFill"},
    {"DIMTFILLCLR", "textFillColor"},
    {"DIMTXSTY", "textStyle"},
    {"DIMPOST", "post"},
    {"DIMCEN", "centerMark"},
    {"DIMZIN", "zeroSuppression"},
    {"DIMLUNIT", "linearUnit"},
    {"DIMTOL", "tolerance"},
    {"DIMTP", "tolPlus"},
    {"DIMTM", "tolMinus"},
    {"DIMDLI", "baselineSpacing"},
    {"DIMDLE", "dimLineExtend"},
    {"DIMJUST", "textJust"},
    {"DIMRND", "round"},
    {"DIMDSEP", "decimalSeparator"},
    {"DIMFRAC", "fractionFormat"},
    {"DIMLIM", "limits"},
    {"DIMTDEC", "tolDecimals"},
    {"DIMTFAC", "tolScale"},
    {"DIMTZIN", "tolZeroSuppression"},
    {"DIMALT", "alt"},
    {"DIMALTF", "altFactor"},
    {"DIMALTD", "altDecimals"},
    {"DIMAPOST", "altPost"},
    {"DIMALTRND", "altRound"},
    {"DIMALTU", "altUnit"},
    {"DIMALTZ", "altZeroSuppression"},
    {"DIMAUNIT", "angularUnit"},
    {"DIMSE1", "suppressExt1"},
    {"DIMSE2", "suppressExt2"},
    {"DIMSD1", "suppressDim1"},
    {"DIMSD2", "suppressDim2"},
    {"DIMATFIT", "fit"},
    {"DIMTIX", "textInside"},
    {"DIMSOXD", "suppressOutsideArrows"},
    {"DIMTOFL", "forceLineInside"},
    {"DIMTMOVE", "textMove"},
    {"DIMTVP", "textVerticalPos"},
    {"DIMTOLJ", "tolJust"},
    {"DIMAZIN", "angularZeroSuppression"},
    {"DIMARCSYM", "arcSymbol"},
    {"DIMLDRBLK", "leaderArrowBlock"},
    {"DIMLTYPE", "dimLinetype"},
    {"DIMLTEX1", "extLinetype1"},
    {"DIMLTEX2", "extLinetype2"},
    {"DIMLWD", "dimLineweight"},
    {"DIMLWE", "extLineweight"},
    {"DIMFXLON", "fixedExt"},
    {"DIMFXL", "fixedExtLength"},
    {"DIMJOGANG", "jogAngle"},
}};

struct FieldWriter {
    const DimStyle& style;
    json operator()(std::string DimStyle::*m) const { return style.*m; }
    json operator()(double DimStyle::*m) const { return json_read::real_value(style.*m); }
    json operator()(std::uint8_t DimStyle::*m) const { return style.*m; }
    json operator()(bool DimStyle::*m) const { return style.*m; }
    json operator()(Color DimStyle::*m) const { return (style.*m).serialize(); }
    json operator()(std::int16_t DimStyle::*m) const { return style.*m; }
};

struct FieldReader {
    DimStyle& style;
    const json& value;
    std::expected<void, JsonError> operator()(std::string DimStyle::*m) const {
        return assign(style.*m, json_read::read_string(value));
    }
    std::expected<void, JsonError> operator()(double DimStyle::*m) const {
        return assign(style.*m, json_read::read_f64(value));
    }
    std::expected<void, JsonError> operator()(std::uint8_t DimStyle::*m) const {
        return assign(style.*m, json_read::read_u8(value));
    }
    std::expected<void, JsonError> operator()(bool DimStyle::*m) const {
        return assign(style.*m, json_read::read_bool(value));
    }
    std::expected<void, JsonError> operator()(Color DimStyle::*m) const {
        return assign(style.*m, Color::from_json(value));
    }
    std::expected<void, JsonError> operator()(std::int16_t DimStyle::*m) const {
        return assign(style.*m, json_read::read_int<std::int16_t>(value, "a signed 16-bit integer"));
    }
};

}  // namespace

DimStyle DimStyle::iso25() {
    DimStyle s;
    s.name = "ISO-25";
    s.arrow_size = 2.5;
    s.ext_offset = 0.625;
    s.ext_extend = 1.25;
    s.text_height = 2.5;
    s.text_gap = 0.625;
    s.decimals = 2;
    s.text_above = 1;
    s.text_inside_horizontal = false;
    s.text_outside_horizontal = false;
    s.center_mark = 2.5;
    s.zero_suppression = 8;
    s.baseline_spacing = 3.75;
    s.force_line_inside = true;
    s.tol_just = 0;
    return s;
}

std::span<const std::pair<std::string_view, std::string_view>> DimStyle::variable_fields() { return kVariableFields; }

std::optional<std::string_view> DimStyle::field_key(std::string_view name) {
    for (const auto& [variable, key] : kVariableFields)
        if (text::iequals(name, variable) || text::iequals(name, key)) return key;
    for (std::string_view key : {std::string_view("name"), std::string_view("annotative")})
        if (text::iequals(name, key)) return key;
    return std::nullopt;
}

json DimStyle::to_json() const {
    json out = json::object();
    for (const Field& f : kFields) out[f.key] = std::visit(FieldWriter{*this}, f.member);
    return out;
}

std::expected<DimStyle, JsonError> DimStyle::from_json(const json& j) {
    return json_read::read_into(DimStyle{}, j, kKeys, "a dimension style",
                                [](DimStyle& style, std::size_t i, const json& value) {
                                    return std::visit(FieldReader{style, value}, kFields[i].member);
                                });
}

}  // namespace plandrix::doc
