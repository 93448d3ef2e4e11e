#include "io/dxf_write/dimstyle_table.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace plandrix::io::dxf_write {

namespace {

using K = DimFieldKind;

constexpr std::array<DimField, 69> kFields{{
    {"post", 3, K::Text},
    {"altPost", 4, K::Text},
    {"scale", 40, K::Real},
    {"arrowSize", 41, K::Real},
    {"extOffset", 42, K::Real},
    {"baselineSpacing", 43, K::Real},
    {"extExtend", 44, K::Real},
    {"round", 45, K::Real},
    {"dimLineExtend", 46, K::Real},
    {"tolPlus", 47, K::Real},
    {"tolMinus", 48, K::Real},
    {"textHeight", 140, K::Real},
    {"centerMark", 141, K::Real},
    {"tickSize", 142, K::Real},
    {"altFactor", 143, K::Real},
    {"linearFactor", 144, K::Real},
    {"tolScale", 146, K::Real},
    {"textGap", 147, K::Real},
    {"altRound", 148, K::Real},
    {"tolerance", 71, K::OnOff},
    {"limits", 72, K::OnOff},
    {"textInsideHorizontal", 73, K::OnOff},
    {"textOutsideHorizontal", 74, K::OnOff},
    {"suppressExt1", 75, K::OnOff},
    {"suppressExt2", 76, K::OnOff},
    {"textAbove", 77, K::Integer},
    {"zeroSuppression", 78, K::Integer},
    {"alt", 170, K::OnOff},
    {"altDecimals", 171, K::Integer},
    {"dimLineColor", 176, K::Colour},
    {"extLineColor", 177, K::Colour},
    {"textColor", 178, K::Colour},
    {"angularDecimals", 179, K::Integer},
    {"decimals", 271, K::Integer},
    {"tolDecimals", 272, K::Integer},
    {"altUnit", 273, K::Integer},
    {"angularUnit", 275, K::Integer},
    {"fractionFormat", 276, K::Integer},
    {"linearUnit", 277, K::Integer},
    {"decimalSeparator", 278, K::DecimalSeparator},
    {"textJust", 280, K::Integer},
    {"tolZeroSuppression", 284, K::Integer},
    {"altZeroSuppression", 285, K::Integer},
    {"textStyle", 340, K::TextStyle},
    {"arrowBlock", 342, K::Block},
    {"arrowBlock1", 343, K::Block},
    {"arrowBlock2", 344, K::Block},
    {"fixedExtLength", 49, K::Real},
    {"jogAngle", 50, K::Angle},
    {"textFill", 69, K::Integer},
    {"textFillColor", 70, K::Colour},
    {"angularZeroSuppression", 79, K::Integer},
    {"arcSymbol", 90, K::Integer},
    {"textVerticalPos", 145, K::Real},
    {"forceLineInside", 172, K::OnOff},
    {"textInside", 174, K::OnOff},
    {"suppressOutsideArrows", 175, K::OnOff},
    {"textMove", 279, K::Integer},
    {"suppressDim1", 281, K::OnOff},
    {"suppressDim2", 282, K::OnOff},
    {"tolJust", 283, K::Integer},
    {"fit", 289, K::Integer},
    {"fixedExt", 290, K::OnOff},
    {"leaderArrowBlock", 341, K::Block},
    {"dimLinetype", 345, K::Linetype},
    {"extLinetype1", 346, K::Linetype},
    {"extLinetype2", 347, K::Linetype},
    {"dimLineweight", 371, K::Integer},
    {"extLineweight", 372, K::Integer},
}};

constexpr double kRadPerDeg = 0.017453292519943295;

// The release from which a late code is written as a group of the record;
// none for the codes every release carries.
std::optional<dxf::DxfVersion> first_version(std::int32_t code) {
    switch (code) {
        case 69:
        case 70:
            return dxf::DxfVersion::AC1021;
        case 49:
        case 50:
        case 90:
        case 290:
        case 345:
        case 346:
        case 347:
            return dxf::DxfVersion::AC1018;
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> colour_number(const nlohmann::json& value) {
    const auto color = doc::Color::from_json(value);
    if (!color) return std::nullopt;
    return std::visit(
        [](const auto& c) -> std::int64_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::Color::ByLayer>) return 256;
            else if constexpr (std::is_same_v<T, doc::Color::ByBlock>) return 0;
            else if constexpr (std::is_same_v<T, doc::Color::Index>) return c.index;
            else return c.rgb.nearest_index();
        },
        color->value());
}

bool is_int16(const TypedValue& v) {
    const auto* i = std::get_if<std::int64_t>(&v);
    return i == nullptr || (*i >= -32768 && *i <= 32767);
}

// JSON equality that keeps integers and reals apart.
bool same_json(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    return a == b;
}

}  // namespace

std::span<const DimField> dimstyle_fields() { return kFields; }

std::optional<DimFieldKind> dimstyle_field_kind(std::string_view key) {
    for (const DimField& f : kFields)
        if (f.key == key) return f.kind;
    return std::nullopt;
}

std::optional<TypedValue> dimstyle_value(DimFieldKind kind, const nlohmann::json& value,
                                         const WritePlan& plan) {
    switch (kind) {
        case K::Real:
        case K::Angle: {
            if (!value.is_number()) return std::nullopt;
            const double d = value.get<double>() * (kind == K::Angle ? kRadPerDeg : 1.0);
            if (!std::isfinite(d)) return std::nullopt;
            return d;
        }
        case K::Integer:
            if (value.is_number_unsigned()) {
                const auto u = value.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return std::nullopt;
                return static_cast<std::int64_t>(u);
            }
            if (value.is_number_integer()) return value.get<std::int64_t>();
            return std::nullopt;
        case K::OnOff:
            if (!value.is_boolean()) return std::nullopt;
            return std::int64_t{value.get<bool>() ? 1 : 0};
        case K::Text:
            if (!value.is_string()) return std::nullopt;
            return value.get<std::string>();
        case K::Colour:
            if (auto n = colour_number(value)) return *n;
            return std::nullopt;
        case K::DecimalSeparator: {
            if (!value.is_string()) return std::nullopt;
            const std::string s = value.get<std::string>();
            if (s.empty()) return std::int64_t{46};
            // The code of the first character, decoded from UTF-8.
            const auto b0 = static_cast<unsigned char>(s[0]);
            std::int64_t cp = b0;
            std::size_t extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
            if (extra > 0 && s.size() > extra) {
                cp = b0 & (0x3F >> extra);
                for (std::size_t i = 1; i <= extra; ++i)
                    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
            }
            return cp;
        }
        case K::TextStyle: {
            if (!value.is_string()) return std::nullopt;
            if (auto h = plan.text_style_handle(value.get<std::string>())) return HandleRef{*h};
            return std::nullopt;
        }
        case K::Block: {
            if (!value.is_string()) return std::nullopt;
            const std::string s = value.get<std::string>();
            const std::string_view name = dxf::trim(s);
            if (name.empty()) return HandleRef{"0"};
            const auto it = plan.arrowhead_blocks.find(GroupWriter::upper(name));
            if (it == plan.arrowhead_blocks.end()) return std::nullopt;
            return HandleRef{it->second};
        }
        case K::Linetype: {
            if (!value.is_string()) return std::nullopt;
            const std::string s = value.get<std::string>();
            const std::string_view name = dxf::trim(s);
            if (name.empty()) return std::nullopt;
            const auto it = plan.linetype_handles.find(GroupWriter::upper(name));
            if (it == plan.linetype_handles.end()) return std::nullopt;
            return HandleRef{it->second};
        }
    }
    return std::nullopt;
}

void typed_value(GroupWriter& w, std::int32_t code, const TypedValue& value, bool xdata) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                w.real(xdata ? 1040 : code, v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                w.integer(xdata ? 1070 : code, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (xdata) w.text(1000, v);
                else if (!v.empty()) w.text(code, v);
            } else {
                if (xdata) w.text(1005, v.text);
                else if (v.text != "0") w.text(code, v.text);
            }
        },
        value);
}

void write_dimstyle_table(GroupWriter& w, const WritePlan& plan, const doc::Document& document,
                          dxf::DxfVersion version) {
    const std::string table = w.take_handle();
    w.text(0, "TABLE");
    w.text(2, "DIMSTYLE");
    w.text(5, table);
    w.text(330, "0");
    w.text(100, "AcDbSymbolTable");
    w.integer(70, static_cast<std::int64_t>(document.dim_styles.size()));
    w.text(100, "AcDbDimStyleTable");
    w.integer(71, 0);

    const nlohmann::json standard = doc::DimStyle::standard().to_json();
    for (const doc::DimStyle& style : document.dim_styles) {
        w.record_head("DIMSTYLE", table, "AcDbDimStyleTableRecord");
        w.text(2, style.name);
        w.integer(70, 0);
        std::vector<std::pair<std::int32_t, TypedValue>> dimvars;
        const nlohmann::json json = style.to_json();
        if (json.is_object()) {
            for (const DimField& f : kFields) {
                const auto it = json.find(std::string(f.key));
                if (it == json.end()) continue;
                auto value = dimstyle_value(f.kind, *it, plan);
                if (!value || !is_int16(*value)) continue;
                if (f.code == 3) {
                    if (const auto* s = std::get_if<std::string>(&*value); s && s->empty()) {
                        w.text(3, "");
                        continue;
                    }
                }
                const auto std_it = standard.find(std::string(f.key));
                const bool same_as_standard = std_it != standard.end() && same_json(*std_it, *it);
                const auto first = first_version(f.code);
                if (first && version < *first) {
                    if (!same_as_standard) dimvars.emplace_back(f.code, std::move(*value));
                    continue;
                }
                if ((f.code == 69 || f.code == 70) && same_as_standard) continue;
                typed_value(w, f.code, *value, false);
            }
        }
        if (!dxf::trim(style.arrow_block1).empty() || !dxf::trim(style.arrow_block2).empty())
            w.integer(173, 1);
        if (style.annotative) w.annotative_xdata();
        if (!dimvars.empty()) {
            w.text(1001, "PLANDRIX");
            w.text(1000, "DIMVARS");
            w.text(1002, "{");
            for (const auto& [code, value] : dimvars) {
                w.integer(1070, code);
                typed_value(w, code, value, true);
            }
            w.text(1002, "}");
        }
    }
    w.end_table();
}

}  // namespace plandrix::io::dxf_write
