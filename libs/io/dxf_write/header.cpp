#include "io/dxf_write/header.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "doc/text.hpp"
#include "dxf/codepage.hpp"
#include "io/dxf_write/dimstyle_table.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_write {

namespace {

enum class Row : std::uint8_t { Point3, Point2, SnapUnit, GridUnit, Real, Angle, Int, Text };

struct HeaderRow {
    std::string_view name;
    Row row;
    std::int32_t code;  // the value code of single-group rows
};

constexpr std::array<HeaderRow, 45> kRows{{
    {"INSBASE", Row::Point3, 10},   {"LIMMIN", Row::Point2, 10},     {"LIMMAX", Row::Point2, 10},
    {"SNAPUNIT", Row::SnapUnit, 10}, {"GRIDUNIT", Row::GridUnit, 10}, {"ORTHOMODE", Row::Int, 70},
    {"FILLMODE", Row::Int, 70},     {"MIRRTEXT", Row::Int, 70},      {"LTSCALE", Row::Real, 40},
    {"ATTMODE", Row::Int, 70},      {"TEXTSIZE", Row::Real, 40},     {"TRACEWID", Row::Real, 40},
    {"CMLSTYLE", Row::Text, 2},     {"CMLJUST", Row::Int, 70},       {"CMLSCALE", Row::Real, 40},
    {"TEXTSTYLE", Row::Text, 7},    {"CTABLESTYLE", Row::Text, 7},   {"CLAYER", Row::Text, 8},
    {"CELTYPE", Row::Text, 6},      {"CECOLOR", Row::Int, 62},       {"CELTSCALE", Row::Real, 40},
    {"DIMSCALE", Row::Real, 40},    {"DIMSTYLE", Row::Text, 2},      {"LUNITS", Row::Int, 70},
    {"LUPREC", Row::Int, 70},       {"AUNITS", Row::Int, 70},        {"AUPREC", Row::Int, 70},
    {"ELEVATION", Row::Real, 40},   {"THICKNESS", Row::Real, 40},    {"FILLETRAD", Row::Real, 40},
    {"CHAMFERA", Row::Real, 40},    {"CHAMFERB", Row::Real, 40},     {"ANGBASE", Row::Angle, 50},
    {"ANGDIR", Row::Int, 70},       {"PDMODE", Row::Int, 70},        {"PDSIZE", Row::Real, 40},
    {"PLINEWID", Row::Real, 40},    {"CELWEIGHT", Row::Int, 370},    {"LWDISPLAY", Row::Int, 290},
    {"PSTYLEMODE", Row::Int, 290},  {"INSUNITS", Row::Int, 70},      {"MEASUREMENT", Row::Int, 70},
    {"PSLTSCALE", Row::Int, 70},    {"VIEWCTR", Row::Point2, 10},    {"VIEWSIZE", Row::Real, 40},
}};

constexpr double kDegPerRad = 57.29577951308232;

// A real held as any kind but a point; text is trimmed and must read whole.
std::optional<double> as_real(const doc::HeaderValue& v) {
    if (const auto* r = std::get_if<doc::HeaderValue::Real>(&v.value)) return r->value;
    if (const auto* i = std::get_if<doc::HeaderValue::Int>(&v.value))
        return static_cast<double>(i->value);
    if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v.value)) {
        double d = 0.0;
        if (dxf::parse_real_text(dxf::trim(t->value), d)) return d;
    }
    return std::nullopt;
}

void write_row(GroupWriter& w, const HeaderRow& row, const doc::HeaderValue& value) {
    const auto* point = std::get_if<doc::HeaderValue::Point>(&value.value);
    const std::string var = "$" + std::string(row.name);
    switch (row.row) {
        case Row::Point3:
        case Row::Point2:
        case Row::SnapUnit:
        case Row::GridUnit: {
            if (point == nullptr) return;
            double x = point->value.x;
            double y = point->value.y;
            const bool finite = std::isfinite(x) && std::isfinite(y);
            if ((row.row == Row::SnapUnit && (!finite || !(x > 0.0) || !(y > 0.0))) ||
                (row.row == Row::GridUnit && (!finite || x < 0.0 || y < 0.0))) {
                x = 0.5;
                y = 0.5;
            }
            w.text(9, var);
            w.point2(10, x, y);
            if (row.row == Row::Point3) w.real(30, point->value.z);
            return;
        }
        case Row::Real:
        case Row::Angle: {
            auto d = as_real(value);
            if (!d) return;
            w.text(9, var);
            w.real(row.code, row.row == Row::Angle ? *d * kDegPerRad : *d);
            return;
        }
        case Row::Int: {
            auto i = value.as_i64();
            if (!i) return;
            w.text(9, var);
            w.integer(row.code, *i);
            return;
        }
        case Row::Text: {
            const auto* t = std::get_if<doc::HeaderValue::Text>(&value.value);
            if (t == nullptr) return;
            w.text(9, var);
            w.text(row.code, t->value);
            return;
        }
    }
}

void write_dimension_variables(GroupWriter& w, const doc::Document& document) {
    std::string current = "Standard";
    if (const doc::HeaderValue* v = document.header.get("DIMSTYLE"))
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) current = t->value;
    const doc::DimStyle* style = nullptr;
    for (const doc::DimStyle& s : document.dim_styles)
        if (doc::text::iequals(s.name, current)) {
            style = &s;
            break;
        }
    if (style == nullptr) return;
    const nlohmann::json json = style->to_json();
    if (!json.is_object()) return;
    // The header's variables are converted without any handle lookup.
    const WritePlan no_lookups;
    bool first = true;
    for (const auto& [variable, key] : doc::DimStyle::variable_fields()) {
        if (first) {  // DIMSCALE is a row of the header table itself
            first = false;
            continue;
        }
        const auto kind = dimstyle_field_kind(key);
        const auto it = json.find(std::string(key));
        if (!kind || it == json.end()) continue;
        const std::string var = "$" + std::string(variable);
        switch (*kind) {
            case DimFieldKind::Linetype:
                continue;
            case DimFieldKind::TextStyle:
                if (!it->is_string() || dxf::trim(it->get_ref<const std::string&>()).empty()) continue;
                w.text(9, var);
                w.text(7, it->get<std::string>());
                continue;
            case DimFieldKind::Block:
                if (!it->is_string()) continue;
                w.text(9, var);
                w.text(1, it->get<std::string>());
                continue;
            default:
                break;
        }
        const auto value = dimstyle_value(*kind, *it, no_lookups);
        if (!value) continue;
        if (const auto* d = std::get_if<double>(&*value)) {
            w.text(9, var);
            w.real(40, *d);
        } else if (const auto* i = std::get_if<std::int64_t>(&*value)) {
            if (*i < -32768 || *i > 32767) continue;
            w.text(9, var);
            w.integer(70, *i);
        } else if (const auto* s = std::get_if<std::string>(&*value)) {
            w.text(9, var);
            w.text(1, *s);
        }
    }
}

}  // namespace

void write_header(std::vector<dxf::Group>& groups, const doc::Document& document) {
    GroupWriter w;
    w.groups = std::move(groups);
    for (const HeaderRow& row : kRows)
        if (const doc::HeaderValue* v = document.header.get(row.name)) write_row(w, row, *v);
    write_dimension_variables(w, document);
    groups = std::move(w.groups);
}

std::string drawing_codepage(const doc::Document& document, dxf::DxfVersion version) {
    std::string text;
    if (const doc::HeaderValue* v = document.header.get("DWGCODEPAGE"))
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value))
            text = std::string(dxf::trim(t->value));
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii || text.size() > 32 || !dxf::codepage::lookup(text)) return "ANSI_1252";
    if (version >= dxf::DxfVersion::AC1021) return "ANSI_1252";
    return text;
}

}  // namespace plandrix::io::dxf_write
