#pragma once
// The second pass over OBJECTS: what the objects index gathered applied to
// the document (styles, the system's own payloads, scales, groups, views).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/document.hpp"
#include "doc/table_style.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/objects_index.hpp"

namespace plandrix::io::dxf_read {

void read_objects(ObjectsIndex index, doc::Document& document, const ReadContext& context);

doc::TableStyle read_table_styles(std::string name, std::span<const dxf::Group> groups);

// The annotation payload of the system's own dictionary.
struct AnnoObject {
  std::string handle;
  std::vector<doc::AnnoScale> scales;
};
struct AnnoPayload {
  std::vector<std::string> blocks;
  std::optional<std::string> cannoscale;
  std::optional<std::int64_t> annoallvisible;
  std::vector<AnnoObject> objects;
};

std::optional<AnnoPayload> parse_annotation_payload(std::string_view text);

void read_annotation_scales(doc::Document& document, const AnnoPayload& payload);
std::unordered_map<std::string, std::string> block_name_index(const doc::Document& document);

// The texts of the 2 and 3 groups of a slice, joined in order.
std::string join_chunk_groups(std::span<const dxf::Group> groups);
// The first position from `start` where the two point lists differ.
std::optional<std::size_t> points_differ_at(std::span<const doc::Vec2> a, std::span<const doc::Vec2> b, std::size_t start);

}  // namespace plandrix::io::dxf_read
