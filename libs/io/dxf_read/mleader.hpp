#pragma once

// Multileader records: the nested CONTEXT_DATA / LEADER / LEADER_LINE groups
// parsed flat, built into the drawing's multileader, and the names its
// handles point to resolved.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_read/entity_item.hpp"

namespace plandrix::io::dxf_read {

struct OptVec3 {
    std::optional<double> x, y, z;
    doc::Vec3 value() const { return doc::Vec3{x.value_or(0.0), y.value_or(0.0), z.value_or(0.0)}; }
};

struct MLeaderLeader {
    OptVec3 point;
    std::optional<double> dogleg;
    std::vector<std::vector<doc::Vec3>> lines;
};

struct MLeaderData {
    std::optional<std::int64_t> line_type;
    std::optional<double> dogleg;
    std::optional<double> arrow_size;
    std::optional<std::int64_t> content_type;
    OptVec3 block_scale_top;
    std::optional<double> block_rotation_top;
    std::optional<std::int64_t> left_attach;
    std::optional<std::int64_t> right_attach;
    std::optional<bool> dogleg_enabled;
    std::optional<std::string> style_handle;
    std::optional<std::string> text_style_handle;
    std::optional<std::string> block_handle;
    std::vector<std::pair<std::string, std::string>> attributes;
    // CONTEXT_DATA
    OptVec3 base;
    OptVec3 text_location;
    OptVec3 text_direction;
    OptVec3 block_location;
    OptVec3 block_scale;
    std::optional<double> text_height;
    std::optional<double> arrow_size_context;
    std::optional<double> text_rotation;
    std::optional<double> text_width;
    std::optional<double> line_spacing;
    std::optional<double> block_rotation;
    std::optional<std::int64_t> line_spacing_style;
    std::optional<std::int64_t> text_attach;
    std::optional<bool> text_present;
    std::optional<bool> block_present;
    std::optional<std::string> contents;
    std::optional<std::string> text_style_handle_context;
    std::optional<std::string> block_handle_context;
    std::vector<MLeaderLeader> leaders;
};

// The handle text of a group: trimmed, ASCII upper case; none for "" and "0".
std::optional<std::string> handle_text(const dxf::Group& g);
MLeaderData parse_mleader(Groups groups);
doc::MLeader build_mleader(Groups groups);

struct MLeaderRefs {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::string> style;
};
// Replaces the default text style and the empty block name by the names the
// record's handles point to (block content without a known block is
// removed); answers the attribute pairs and the style handle.
MLeaderRefs resolve_mleader(Groups groups, doc::MLeader& mleader, const HandleNames& text_style_names,
                            const HandleNames& block_names);
std::optional<std::string> lookup_handle_name(const std::optional<std::string>& first,
                                              const std::optional<std::string>& second, const HandleNames& map);

// Gives each noted multileader its style name and turns the attribute pairs
// of its block content into attributes; `dictionary_names` maps handle text
// to dictionary entry name.
void resolve_mleader_notes(doc::Document& document, const std::vector<MLeaderNote>& notes,
                           const HandleNames& dictionary_names);

}  // namespace plandrix::io::dxf_read
