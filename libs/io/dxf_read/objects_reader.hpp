#pragma once
// The second pass over OBJECTS: what the objects index gathered applied to
// the document (styles, the system's own payloads, scales, groups, views).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/document.hpp"
#include "doc/table_style.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/objects_index.hpp"

namespace plandrix::io::dxf_read {

void read_objects(ObjectsIndex index, doc::Document& document, const ReadContext& context);

// A table style from its object record; a CELLSTYLES text that is refused
// leaves the cell styles the DXF groups gave, and is handed back in
// `refused` (with the reason) when it is given.
doc::TableStyle read_table_styles(std::string name, std::span<const dxf::Group> groups,
                                  std::optional<RefusedText>* refused = nullptr);

// The texts of the 2 and 3 groups of a slice, joined in order.
std::string join_chunk_groups(std::span<const dxf::Group> groups);
// The first position from `start` where the two point lists differ.
std::optional<std::size_t> points_differ_at(std::span<const doc::Vec2> a, std::span<const doc::Vec2> b, std::size_t start);

}  // namespace plandrix::io::dxf_read
