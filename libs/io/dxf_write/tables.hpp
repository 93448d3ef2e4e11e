#pragma once

// The TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID and
// DIMSTYLE, then (appended by the document writer) BLOCK_RECORD. Besides
// groups, the tables leave the handles of linetypes, text styles and layers
// under their upper-cased names for later sections.

#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/version.hpp"
#include "geom/extents.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/prepare.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// 0 SECTION, 2 TABLES and every table up to DIMSTYLE; answers the linetype
// map (upper-cased name to LTYPE handle, the first record of a name wins).
NameHandleMap write_tables(GroupWriter& w, WritePlan& plan, const doc::Document& document,
                           const geom::Extents& model_extents, dxf::DxfVersion version);

// The VPORT table: the active configuration (or one record fitted to the
// stored view or the extents) and the named configurations.
void write_vport_table(GroupWriter& w, const doc::Document& document,
                       const geom::Extents& model_extents);

// The BLOCK_RECORD table from the block records the preparation dealt out;
// `layout_handles` are the LAYOUT objects' handles, model space first.
void write_block_record_table(GroupWriter& w, const SavePrep& prep,
                              const std::vector<std::string>& layout_handles);

// A twist brought into [0, 2π); not finite counts as 0.
double normalised_twist(double twist);

// The LAYER record's 62 value: the index (nearest one for a true colour),
// ByBlock and ByLayer clamped into 1 to 255, negated when the layer is off.
std::int64_t layer_color_number(const doc::Layer& layer);

}  // namespace plandrix::io::dxf_write
