#pragma once
// The first pass over OBJECTS: every record the reader understands filed into
// one index, which the objects reader applies once the other sections are in.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/entity.hpp"
#include "doc/tables.hpp"
#include "dxf/group.hpp"
#include "io/dxf_read/context.hpp"

namespace plandrix::io::dxf_read {

struct IndexedObject {
  std::string handle;  // trimmed, upper case; empty when the record has none
  std::vector<dxf::Group> groups;
};

struct LayoutViewEntry {
  std::string layout;
  double center_x = 0, center_y = 0, height = 0;
};

struct SortEntsTable {
  std::string owner;
  std::unordered_map<std::uint64_t, std::uint64_t> order;  // entity handle -> sort handle
};

struct ObjectsIndex {
  std::optional<std::int64_t> wipeout_frame;
  std::vector<doc::AnnoScale> scales;
  std::vector<IndexedObject> table_styles;
  std::vector<std::vector<dxf::Group>> dim_assocs;
  std::vector<IndexedObject> mleader_styles;
  std::vector<IndexedObject> groups;
  std::vector<LayoutViewEntry> layout_views;
  std::vector<SortEntsTable> sort_tables;
  NameMap dictionary_entries;  // entry handle -> entry name
  std::unordered_map<std::string, std::vector<dxf::Group>> xrecords;
};

// One LAYOUT record as read.
struct LayoutRecord {
  doc::PlotSettings page;
  std::string name;
  std::string block_record;
  std::uint32_t tab_order = 0;
  std::optional<doc::LayoutLimits> limits;
};

void index_objects(std::span<const dxf::Group> groups, ObjectsIndex& index, std::vector<LayoutRecord>& layouts);
void index_object_record(ObjectsIndex& index, const std::string& type, std::span<const dxf::Group> groups);
std::optional<doc::AnnoScale> read_scale_record(std::span<const dxf::Group> groups);
std::optional<SortEntsTable> read_sortents_record(std::span<const dxf::Group> groups);
std::optional<std::string> own_dictionary_text(const ObjectsIndex& index, std::string_view name);

}  // namespace plandrix::io::dxf_read
