#pragma once

// One entity as a DXF record type and the groups of its record, made by the
// very writer that writes files: the engine's half of the pair of entity
// conversions (the LISP entity functions go through it).

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_write {

// The record type ("LINE" …) and the groups after it, without owner (330)
// groups and without the records that follow (vertices, attributes); the
// texts of TEXT, ATTRIB, ATTDEF and DIMENSION records with their carets
// decoded.
std::pair<std::string, std::vector<dxf::Group>> entity_to_groups(const doc::Document& document,
                                                                 const doc::Entity& entity);

// For TEXT, ATTRIB, ATTDEF and DIMENSION records (any ASCII case): every
// code-1 group, and for ATTDEF every code-3 group, before the first code-101
// group becomes a Text group holding the transform of its text.
void transform_record_texts(std::string_view type, std::vector<dxf::Group>& groups,
                            const std::function<std::string(std::string_view)>& transform);

}  // namespace plandrix::io::dxf_write
