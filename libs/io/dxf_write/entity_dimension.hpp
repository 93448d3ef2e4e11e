#pragma once

// The extended data that follows a DIMENSION record: the ACAD DSTYLE block of
// per-object style overrides, then the system's own PLANDRIX block (arc
// point of an arc-length dimension, point associations, marks).

#include <vector>

#include "doc/entity_kinds.hpp"
#include "dxf/group.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// Both blocks; each left out when it has nothing to carry.
void write_dim_overrides(GroupWriter& w, const doc::Dimension& dimension, const WritePlan& plan);

// The ARCLEN, ASSOC and MARKS entries (each empty when it does not apply).
std::vector<dxf::Group> write_arclen(const doc::Dimension& dimension);
std::vector<dxf::Group> write_dim_assoc(const doc::Dimension& dimension);
std::vector<dxf::Group> write_dim_marks(const doc::Dimension& dimension);

}  // namespace plandrix::io::dxf_write
