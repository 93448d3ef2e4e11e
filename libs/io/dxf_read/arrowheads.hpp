#pragma once

// Blocks named after the dimension arrowheads: recognising the names, and the
// built-in drawing of each kind that such a block may hold.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity.hpp"

namespace plandrix::io::dxf_read {

// The names of the arrowhead kinds 0 to 19.
inline constexpr std::array<std::string_view, 20> kArrowheadNames{
    "_ClosedFilled", "_ClosedBlank", "_Closed",      "_Dot",        "_DotSmall", "_DotBlank",  "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",      "_Open30",     "_Origin",   "_Origin2",   "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

// (display name, kind 0 to 19) of an arrowhead block name.
std::optional<std::pair<std::string, std::uint8_t>> arrowhead_name(std::string_view name);
// The entities of the built-in drawing of a kind: a line per stroke segment,
// then a solid per filled triangle, on layer "0".
std::vector<doc::Entity> standard_arrowhead_entities(std::uint8_t kind);
// The block holds exactly the built-in drawing of the kind its name names.
bool is_standard_arrowhead(std::string_view name, const std::vector<const doc::Entity*>& entities);

}  // namespace plandrix::io::dxf_read
