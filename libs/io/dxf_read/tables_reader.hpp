#pragma once
// The TABLES section: layers, linetypes, text styles, dimension styles,
// views, coordinate systems and tiled viewports, and the handle-to-name maps
// that later sections resolve references through.

#include <expected>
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
// The ARRAY text of a block record and what it reads as: the parameters, or
// why they were refused (a text that does not read, parameters that are not
// valid).
struct ArrayXdata {
  std::string text;
  std::expected<doc::ArrayParams, std::string> params;
};
// None when the record carries no such text.
std::optional<ArrayXdata> read_array_xdata(std::span<const dxf::Group> groups);
// Keeps a block's ARRAY text that the drawing does not take, with its
// warning line, for writing back.
void keep_refused_array(doc::Document& document, std::string_view block, std::string text, std::string_view reason);

void read_vport_record(doc::Document& document, std::span<const dxf::Group> groups, bool active);

}  // namespace plandrix::io::dxf_read
