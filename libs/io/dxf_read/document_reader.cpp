#include "io/dxf_read/document_reader.hpp"

#include <algorithm>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "doc/tables.hpp"
#include "dxf/tag_reader.hpp"
#include "io/dxf_read/entity_list.hpp"
#include "io/dxf_read/header_reader.hpp"
#include "io/dxf_read/plot_style_names.hpp"

#include "io/dxf_read/tables_reader.hpp"
#include "io/dxf_read/layouts.hpp"
#include "io/dxf_read/objects_index.hpp"
#include "io/dxf_read/objects_reader.hpp"
#include "io/dxf_read/block_clips.hpp"
#include "io/dxf_read/blocks.hpp"
#include "io/dxf_read/spaces.hpp"
#include "io/dxf_raw/capture.hpp"
#include "io/dxf_read/late_passes.hpp"
#include "io/payload/kept.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr std::uint64_t kTableCellBudget = 4000000;

bool has_own_handle_seed(const std::vector<dxf::Section>& sections) {
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    for (std::size_t i = 0; i < s.groups.size(); ++i)
      if (s.groups.code(i) == 3 && s.groups.text(i) == "PLANDRIX_HANDSEED") return true;
  }
  return false;
}

// The header's $HANDSEED value is a code-5 group too, but it names the next
// free handle rather than one in use, so the HEADER section is not scanned.
void scan_handles(const std::vector<dxf::Section>& sections, doc::Document& document) {
  for (const auto& s : sections) {
    if (s.name == "HEADER") continue;
    const std::uint64_t most = tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, s.groups.size(), 1u << 16), std::uint64_t{0},
        [&](const tbb::blocked_range<std::size_t>& r, std::uint64_t acc) {
          for (std::size_t i = r.begin(); i < r.end(); ++i) {
            const std::int32_t code = s.groups.code(i);
            if (code != 5 && code != 105) continue;
            // A handle raises the seed past itself; remember one more than the largest.
            if (const auto v = doc::Handle::parse_hex(dxf::trim(s.groups.text(i))))
              acc = std::max(acc, *v == std::numeric_limits<std::uint64_t>::max() ? *v : *v + 1);
          }
          return acc;
        },
        [](std::uint64_t a, std::uint64_t b) { return std::max(a, b); });
    if (most > document.handle_seed) document.handle_seed = most;
  }
}

}  // namespace

std::uint64_t count_stray_records(const dxf::GroupList& groups) {
  // Only exact SECTION and ENDSEC records move in and out of sections: find
  // them at once, then count the records outside in each piece at once.
  constexpr std::size_t kPiece = 1u << 16;
  const std::size_t n = groups.size();
  const std::size_t pieces = (n + kPiece - 1) / kPiece;
  std::vector<int> last_mark(pieces, 0);  // 0 none, 1 SECTION, 2 ENDSEC: the piece's last
  tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t p) {
    for (std::size_t i = p * kPiece, end = std::min(n, (p + 1) * kPiece); i < end; ++i) {
      if (groups.code(i) != 0) continue;
      const std::string_view t = groups.text(i);
      if (t == "SECTION") last_mark[p] = 1;
      else if (t == "ENDSEC") last_mark[p] = 2;
    }
  });
  std::vector<char> inside_at_start(pieces, 0);
  for (std::size_t p = 1; p < pieces; ++p)
    inside_at_start[p] = last_mark[p - 1] == 0 ? inside_at_start[p - 1] : last_mark[p - 1] == 1;
  const std::uint64_t count = tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, pieces, 1), std::uint64_t{0},
      [&](const tbb::blocked_range<std::size_t>& r, std::uint64_t acc) {
        for (std::size_t p = r.begin(); p < r.end(); ++p) {
          bool inside = inside_at_start[p] != 0;
          for (std::size_t i = p * kPiece, end = std::min(n, (p + 1) * kPiece); i < end; ++i) {
            if (groups.code(i) != 0) continue;
            const std::string_view t = groups.text(i);
            if (t == "SECTION") inside = true;
            else if (t == "ENDSEC") inside = false;
            else if (t != "EOF" && !inside) ++acc;
          }
        }
        return acc;
      },
      [](std::uint64_t a, std::uint64_t b) {
        return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
      });
  return count;
}

std::expected<doc::Document, IoError> read_document(std::span<const std::uint8_t> bytes) {
  auto parsed = dxf::parse(bytes, dxf::max_tags());
  if (!parsed) return std::unexpected(IoError::message_of(parsed.error().message()));
  std::shared_ptr<const dxf::GroupList> groups = std::move(*parsed);
  std::vector<dxf::Section> sections = dxf::split_sections(groups);
  if (sections.empty()) return std::unexpected(IoError::message_of("no sections found"));

  doc::Document document;
  document.header = doc::Header::imperial_defaults();
  document.layouts.clear();
  document.header.set("INSUNITS", doc::HeaderValue(doc::HeaderValue::Int{0}));

  ReadContext context;
  context.plot_style_names = read_plot_style_names(sections);
  std::uint64_t table_cell_budget = kTableCellBudget;
  LeftOut left_out;
  std::vector<EntityItem> entity_items;
  ObjectsIndex objects_index;
  std::vector<LayoutRecord> layout_records;
  std::vector<BlockRecord> block_records;

  if (!has_own_handle_seed(sections)) scan_handles(sections, document);
  tally_left_out(left_out, "(no section)", count_stray_records(*groups));

  for (const auto& section : sections) {
    if (section.name == "HEADER") {
      read_header(section.groups.to_vector(), document);
    } else if (section.name == "TABLES") {
      read_tables(section.groups.to_vector(), document, context);
    } else if (section.name == "BLOCKS") {
      auto blocks = read_block_section(section.groups, document, context, table_cell_budget, left_out);
      for (auto& b : blocks) block_records.push_back(std::move(b));
    } else if (section.name == "ENTITIES") {
      const std::vector<dxf::RecordSpan> records = dxf::record_spans(section.groups);
      std::uint64_t dropped = 0;
      auto items = read_entities(records, document, context, dropped, table_cell_budget);
      if (entity_items.empty()) entity_items = std::move(items);
      else for (auto& it : items) entity_items.push_back(std::move(it));
      tally_left_out(left_out, "ENTITIES", dropped);
    } else if (section.name == "OBJECTS") {
      index_objects(section.groups.to_vector(), objects_index, layout_records);
    }
  }

  std::optional<std::uint64_t> own_seed;
  if (const auto text = own_dictionary_text(objects_index, "PLANDRIX_HANDSEED"))
    own_seed = doc::Handle::parse_hex(dxf::trim(*text));
  const LayoutSpaces spaces = read_layouts(document, std::move(layout_records), context);
  build_blocks(document, std::move(block_records), context, spaces);
  place_entities(document, std::move(entity_items), context, spaces);
  number_viewports(document, context, spaces);
  apply_draw_orders(document, objects_index.sort_tables, context.block_names, spaces);
  read_objects(std::move(objects_index), document, context);
  link_raster_images(sections, document);
  read_mline_styles(sections, document);

  std::optional<std::uint64_t> v = own_seed;
  if (!v) {
    if (const auto* hs = document.header.get("HANDSEED")) {
      if (const auto* t = std::get_if<doc::HeaderValue::Text>(&hs->value)) v = doc::Handle::parse_hex(dxf::trim(t->value));
    }
  }
  if (v) {
    const std::uint64_t w = *v == 0 ? 0 : *v - 1;
    if (w >= document.handle_seed) document.handle_seed = w + 1;
  }

  bool has_zero = false;
  for (const auto& l : document.layers)
    if (l.name == "0") has_zero = true;
  if (!has_zero) {
    doc::Layer zero;
    zero.name = "0";
    document.layers.insert(document.layers.begin(), std::move(zero));
  }

  dxf_raw::capture(sections, document);
  read_extension_dictionaries(document);
  document.left_out = std::move(left_out);
  // Last, once every member a kept text describes is as the read leaves it.
  payload::settle_kept(document);
  return document;
}

}  // namespace plandrix::io::dxf_read
