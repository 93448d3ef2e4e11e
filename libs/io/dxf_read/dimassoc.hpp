#pragma once

// Dimension associations from DIMASSOC objects: which geometry each
// associated definition point of a dimension follows.

#include <cstddef>
#include <span>
#include <vector>

#include "doc/document.hpp"
#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

// Stores the associations one DIMASSOC object describes on its dimension
// (model space or a layout), unless the dimension already carries some.
void read_dimension_associations(doc::Document& document, Groups groups);
std::vector<doc::DimAssoc> radial_associations(const doc::Document& document, const doc::Dimension& dimension,
                                               Groups from_marker);
// Positions of the 1 groups whose text is exactly "AcDbOsnapPointRef".
std::vector<std::size_t> osnap_ref_indices(Groups groups);

}  // namespace plandrix::io::dxf_read
