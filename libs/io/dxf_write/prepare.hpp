#pragma once

// The first stage of a DXF save: which document is written, the group writer
// with its handle counter, the handles of every block record the file will
// hold, and the write plan the section writers consult. Handles are dealt in
// a fixed order, so the same document always gets the same handles for the
// records the save creates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "dxf/version.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// A paper-space layout's block record.
struct LayoutBlockRecord {
    std::string name;  // "*Paper_Space", "*Paper_Space0", ...
    std::string handle;
    const doc::DrawingLayout* layout = nullptr;
};

// A block definition of the document with its block record handle.
struct UserBlockRecord {
    std::string name;
    std::string handle;
    doc::Shared<doc::Block> block;
};

// A block the save makes itself (dimension, arrowhead and table blocks).
// Its new entities carry handle 0 until the BLOCKS section is prepared.
struct GeneratedBlock {
    std::string name;
    std::string handle;
    std::vector<doc::Entity> entities;
};

struct SavePrep {
    // The document every section is written from.
    doc::Document document;
    // The handle seed after the round-trip records were added: the counter
    // starts 4096 above it, and PLANDRIX_HANDSEED carries it.
    std::uint64_t seed = 0;
    GroupWriter writer;
    WritePlan plan;
    // Layouts in tab order, the current one first.
    std::vector<const doc::DrawingLayout*> layout_order;
    std::string model_space_handle;
    std::vector<LayoutBlockRecord> layout_blocks;
    std::vector<UserBlockRecord> user_blocks;
    std::vector<GeneratedBlock> dimension_blocks;
    std::vector<GeneratedBlock> arrowhead_blocks;
    std::vector<GeneratedBlock> table_blocks;
    // Every entity: model space, each layout in stored order, then each
    // block definition in name order; drawing order within each.
    std::vector<const doc::Entity*> all_entities;
    // The named-object dictionary and the ACAD_GROUP, ACAD_LAYOUT and
    // ACAD_TABLESTYLE dictionaries.
    std::string nod_handle;
    std::string group_dict_handle;
    std::string layout_dict_handle;
    std::string table_style_dict_handle;
};

// Runs the whole preparation. The given document is not changed.
SavePrep prepare_save(const doc::Document& document, dxf::DxfVersion target,
                      bool viewport_code_flag);

// The counter's first value: the seed raised to 256, plus 4096; the all-ones
// value when that overflows.
std::uint64_t counter_start(std::uint64_t seed);

// The name of the layout block record at a position of the layout order.
std::string paper_space_name(std::size_t position);

// Whether the document holds external-reference content that a save strips.
bool needs_xref_strip(const doc::Document& document);
// The copy a save writes: dependent blocks and styles removed, external
// reference blocks emptied; layers and the entities of spaces untouched.
doc::Document strip_xref_content(const doc::Document& document);

// A viewport's handle to the position of its layout, for every layout whose
// viewports include none numbered 1: the first viewport of that layout.
std::unordered_map<std::uint64_t, std::size_t> first_viewports(const doc::Document& document);

// Upper-cased name to handle text; a later record of the same name wins.
NameHandleMap upper_name_map(const std::vector<std::pair<std::string, std::string>>& records);

}  // namespace plandrix::io::dxf_write
