#pragma once
// The dimension style vocabulary of DXF: group codes to DimStyle fields and
// their value conversions, and lists of override pairs read into a map.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "dxf/group.hpp"
#include "io/dxf_read/context.hpp"

namespace plandrix::io::dxf_read {

enum class DimValueKind : std::uint8_t { Real, Integer, Flag, Text, Colour, Character, TextStyleRef, BlockRef, LinetypeRef, Angle };

std::optional<std::pair<std::string_view, DimValueKind>> dim_override_key(std::uint32_t code);

std::optional<nlohmann::json> read_dimstyle_groups(DimValueKind kind, const dxf::Group& group,
                                                   const NameMap& text_style_names, const NameMap& block_names,
                                                   const NameMap& linetype_names);

// The value a field takes when the single override {field: value} is applied
// to the standard style; none when the field is unknown or the value refused.
std::optional<nlohmann::json> dim_override_value(std::string_view field, const nlohmann::json& value);

std::map<std::string, nlohmann::json> read_dim_overrides(std::span<const dxf::Group> groups,
                                                         const NameMap& text_style_names,
                                                         const NameMap& block_names, const NameMap& linetype_names);

}  // namespace plandrix::io::dxf_read
