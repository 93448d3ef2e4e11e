#pragma once
// The TABLES section: layers, linetypes, text styles, dimension styles,
// views, coordinate systems and tiled viewports, and the handle-to-name maps
// that later sections resolve references through.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "io/dxf_read/context.hpp"

namespace plandrix::io::dxf_read {

void read_tables(std::span<const dxf::Group> groups, doc::Document& document, ReadContext& context);

using NameIndex = std::unordered_map<std::string, std::size_t>;
NameIndex layer_name_index(const std::vector<doc::Layer>& layers, std::size_t start);
NameIndex text_style_name_index(const std::vector<doc::TextStyle>& styles, std::size_t start);
std::unordered_set<std::string> linetype_name_set(const std::vector<doc::Linetype>& linetypes);
std::unordered_set<std::string> layer_name_set(const std::vector<doc::Layer>& layers);

// STYLE handle key -> the name a linetype element uses for that style.
NameMap style_font_names(const std::vector<dxf::Record>& records);

// The system's own associative-array parameters on a BLOCK_RECORD record.
std::optional<doc::ArrayParams> read_array_xdata(std::span<const dxf::Group> groups);
// Counts non-zero with a product of at most 10,000,000, spacings and angles
// finite, a source that is not blank.
bool array_params_valid(const doc::ArrayParams& params);

void read_vport_record(doc::Document& document, std::span<const dxf::Group> groups, bool active);

}  // namespace plandrix::io::dxf_read
