#pragma once
// The passes that run once every section is read: draw order, raster image
// links and multiline styles.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/document.hpp"
#include "dxf/tag_reader.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/objects_index.hpp"
#include "io/dxf_read/spaces.hpp"

namespace plandrix::io::dxf_read {

using DrawOrderTargets = std::unordered_map<std::string, std::size_t>;
DrawOrderTargets draw_order_targets(const std::vector<SortEntsTable>& tables, const NameMap& block_names,
                                    const LayoutSpaces& spaces);
void apply_draw_orders(doc::Document& document, const std::vector<SortEntsTable>& tables, const NameMap& block_names,
                       const LayoutSpaces& spaces);

struct ImageDefInfo {
  bool has_pixel_size = false;
  double pixel_width = 0, pixel_height = 0;
  std::string name;
  std::string path;
  std::uint8_t units = 0;
};
void collect_image_link(std::unordered_map<std::uint64_t, std::string>& links, const std::string& type,
                        std::span<const dxf::Group> groups);
void collect_image_object(NameMap& dictionary, std::unordered_map<std::string, ImageDefInfo>& defs,
                          const std::string& type, std::span<const dxf::Group> groups);
void link_images_in_store(doc::Store& store, const std::unordered_map<std::uint64_t, ImageDefInfo>& defs,
                          std::uint64_t& budget);
void link_raster_images(const std::vector<dxf::Section>& sections, doc::Document& document);

std::unordered_map<std::string, doc::MLineStyle> mline_style_index(const std::vector<doc::MLineStyle>& styles);
void read_mline_style_record(std::vector<doc::MLineStyle>& styles, const std::string& type,
                             std::span<const dxf::Group> groups);
void read_mline_styles(const std::vector<dxf::Section>& sections, doc::Document& document);

}  // namespace plandrix::io::dxf_read
