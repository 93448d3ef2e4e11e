#pragma once

// The OBJECTS section of a DXF file: the root dictionary and the dictionaries
// it lists, with the groups, multileader, multiline and table styles, plot
// style placeholders, the system's own entries, the scale list, dimension
// associativity objects, layouts and raster image definitions. Every handle
// a record names was planned before the entities were written; this writer
// takes only the group handles and that of the ACAD_MLEADERSTYLE dictionary.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// One of the system's own root-dictionary entries, written as an XRECORD.
struct OwnEntry {
    std::string handle;
    std::string name;
    std::vector<std::string> strings;
};

// A paper-space layout with the handle of its block record.
struct PaperLayoutEntry {
    const doc::DrawingLayout* layout = nullptr;
    std::string block_record_handle;
};

// An annotation scale with the handle of its SCALE object.
struct ScaleEntry {
    doc::AnnoScale scale;
    std::string handle;
};

struct ObjectsPlan {
    const doc::Document& document;
    const WritePlan& context;
    std::string root_handle{};
    std::string group_dict_handle{};
    std::string layout_dict_handle{};
    std::string table_style_dict_handle{};
    std::string plot_style_dict_handle{};
    std::string scale_list_handle{};
    std::string model_layout_handle{};
    std::string model_block_record_handle{};
    std::vector<PaperLayoutEntry> paper_layouts{};
    std::vector<std::string> paper_layout_handles{};
    std::vector<OwnEntry> own_entries{};
    std::vector<ScaleEntry> scales{};
    // (name, handle); the first is the default.
    std::vector<std::pair<std::string, std::string>> plot_style_names{};
    std::vector<doc::TableStyle> table_styles{};
    std::vector<doc::MLeaderStyle> mleader_styles{};
    NameHandleMap linetype_handles{};
    // Group-5 handles already written to the file but no longer in the
    // writer's group list (entity records formatted and encoded in chunks);
    // GROUP records name a member only when its handle was written.
    std::unordered_set<std::string> written_elsewhere{};
};

// Appends the whole OBJECTS section.
void write_objects(GroupWriter& w, const ObjectsPlan& plan);

// One handle per named group (groups with an empty name get none), in the
// document's order; none for an unnamed slot.
std::vector<std::optional<std::string>> allocate_group_handles(GroupWriter& w,
                                                               const std::vector<doc::ObjectGroup>& groups);

void write_group(GroupWriter& w, const doc::ObjectGroup& group, std::string_view handle,
                 std::string_view owner, const std::unordered_set<std::string>& written);

void write_mleader_style(GroupWriter& w, const doc::MLeaderStyle& style, std::string_view handle,
                         std::string_view owner, const std::optional<std::string>& linetype_handle,
                         const std::optional<std::string>& text_style_handle);

void write_table_style(GroupWriter& w, const doc::Document& document, const doc::TableStyle& style,
                       std::string_view handle, std::string_view owner);
// The 24 groups of one cell style.
std::vector<dxf::Group> cell_style_groups(const doc::CellStyle& style, std::string_view text_style);
// "CELLSTYLES" and the JSON of the style's own cell styles in pieces; empty
// when it has none.
std::vector<std::string> cell_styles_xdata(const doc::TableStyle& style,
                                           const doc::Shared<doc::KeptPayloads>& kept);

// What the OBJECTS writer hands over for one LAYOUT record.
struct LayoutWriteArgs {
    std::string handle;
    std::string name;
    std::int64_t tab_order = 0;
    std::int64_t flags = 1;
    std::string block_record_handle;
    doc::PlotSettings page;
    std::optional<doc::LayoutLimits> limits;
    std::optional<doc::LayoutView> view;
};

void write_plot_settings(GroupWriter& w, const doc::Document& document, std::string_view owner,
                         const LayoutWriteArgs& args);
// The decimal number at the start of the text (after white space).
std::optional<double> leading_number(const std::optional<std::string_view>& text);

void write_scale_list(GroupWriter& w, const std::vector<ScaleEntry>& scales, std::string_view dict_handle,
                      std::string_view owner);

// The colour number of a colour in object records: ByLayer 256, ByBlock 0,
// an index itself, a true colour its nearest index.
std::int64_t color_number(const doc::Color& color);

}  // namespace plandrix::io::dxf_write
