#pragma once

// Small shared pieces of the DXF writer: the name-to-handle lookups of the
// save, the first-wins registration of kept classes, and the pass that
// converts the caret-escaped text values of one entity's groups.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxf/group.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// The LTYPE record handle of a linetype (trimmed, ASCII upper-cased).
std::optional<std::string> linetype_handle(const WritePlan& plan, std::string_view name);
// The BLOCK_RECORD handle of a block (trimmed, ASCII upper-cased): the
// arrowhead blocks first, then the drawing's own blocks.
std::optional<std::string> block_handle(const WritePlan& plan, std::string_view name);

// Runs `convert` over the text values of a DIMENSION, ATTRIB, ATTDEF or TEXT
// record (code 1, and code 3 of ATTDEF) up to the first 101 group; other
// records are left as they are.
void convert_escaped_values(std::string_view record_type, std::vector<dxf::Group>& groups,
                            const std::function<std::string(std::string_view)>& convert);

}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_raw {

// Classes by DXF class name: the first record of a name wins.
using ClassMap = std::unordered_map<std::string, std::pair<std::string, std::string>>;
void remember_class(ClassMap& map, const std::optional<std::string>& key, std::pair<std::string, std::string> value);

}  // namespace plandrix::io::dxf_raw
