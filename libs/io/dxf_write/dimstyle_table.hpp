#pragma once

// The DIMSTYLE table: one row per style field pairing its JSON key with a
// group code and a kind of value, the conversion of a field's JSON value into
// a typed group value, and the table writer. The header's dimension
// variables use the same kinds and conversion.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "dxf/version.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

enum class DimFieldKind : std::uint8_t {
    Real,
    Angle,
    Integer,
    OnOff,
    Text,
    Colour,
    DecimalSeparator,
    TextStyle,
    Block,
    Linetype,
};

struct DimField {
    std::string_view key;
    std::int32_t code;
    DimFieldKind kind;
};

// The 69 fields in the order of a DIMSTYLE record's groups.
std::span<const DimField> dimstyle_fields();
// The kind of a field key; none for a key that is no field.
std::optional<DimFieldKind> dimstyle_field_kind(std::string_view key);

// A handle written as text.
struct HandleRef {
    std::string text;
    friend bool operator==(const HandleRef&, const HandleRef&) = default;
};
using TypedValue = std::variant<double, std::int64_t, std::string, HandleRef>;

// The JSON value of a field as a typed group value, or none when it does not
// have the JSON type the kind needs (or its lookup finds nothing).
std::optional<TypedValue> dimstyle_value(DimFieldKind kind, const nlohmann::json& value,
                                         const WritePlan& plan);

// Plain form: a real (0.0 when not finite), an integer, a text unless empty,
// a handle unless "0". Extended-data form: 1040, 1070, 1000 and 1005 with
// whatever value.
void typed_value(GroupWriter& w, std::int32_t code, const TypedValue& value, bool xdata);

// The whole DIMSTYLE table, from its head to 0 ENDTAB, for the release
// written as $ACADVER.
void write_dimstyle_table(GroupWriter& w, const WritePlan& plan, const doc::Document& document,
                          dxf::DxfVersion version);

}  // namespace plandrix::io::dxf_write
