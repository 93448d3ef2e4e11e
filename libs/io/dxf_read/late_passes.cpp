#include "io/dxf_read/late_passes.hpp"

#include <cmath>

#include "doc/mline_geometry.hpp"
#include "doc/store_reorder.hpp"
#include "doc/text.hpp"
#include "io/dxf_read/named_lists.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Span = std::span<const dxf::Group>;
constexpr double kDegToRad = 0.017453292519943295;
constexpr std::uint64_t kImageTextBudget = 67108864;

const dxf::Group* first(Span g, std::int32_t code, std::size_t from = 0) {
  for (std::size_t i = from; i < g.size(); ++i)
    if (g[i].code == code) return &g[i];
  return nullptr;
}

std::size_t marker_or_start(Span g, std::string_view marker) {
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].code == 100 && g[i].value.is_text() && g[i].value.raw_text() == marker) return i;
  return 0;
}

enum class SpaceKind { Model, Layout, Block };
struct TableSpace {
  SpaceKind kind;
  std::string name;  // layout name or block name
  std::string key;
};

std::optional<TableSpace> space_of_table(const SortEntsTable& t, const NameMap& block_names, const LayoutSpaces& spaces) {
  const auto it = block_names.find(t.owner);
  if (it == block_names.end()) return std::nullopt;
  const std::string& b = it->second;
  const std::string u = doc::text::ascii_upper(b);
  if (u == "*MODEL_SPACE") return TableSpace{SpaceKind::Model, {}, u};
  if (u.size() >= 12 && u.starts_with("*PAPER_SPACE")) {
    const auto l = spaces.by_block.find(u);
    const std::string layout = l != spaces.by_block.end() ? l->second : spaces.default_layout;
    return TableSpace{SpaceKind::Layout, layout, layout + std::string(1, '\0') + "paper"};
  }
  return TableSpace{SpaceKind::Block, b, u};
}

// Every store that may hold the kind, with the changes made private first:
// model space, the layouts in list order, then the blocks in name order that
// hold an entity `wanted` picks.
template <class Wanted, class Apply>
void for_each_store(doc::Document& document, Wanted&& wanted, Apply&& apply) {
  apply(document.model);
  for (auto& l : document.layouts) apply(l.entities);
  for (auto& [name, block] : document.blocks) {
    bool any = false;
    for (const doc::Entity& e : block->entities.iter())
      if (wanted(e)) {
        any = true;
        break;
      }
    if (!any) continue;
    apply(doc::make_mut(block).entities);
  }
}

}  // namespace

DrawOrderTargets draw_order_targets(const std::vector<SortEntsTable>& tables, const NameMap& block_names,
                                    const LayoutSpaces& spaces) {
  DrawOrderTargets out;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (const auto s = space_of_table(tables[i], block_names, spaces)) out[s->key] = i;
  return out;
}

void apply_draw_orders(doc::Document& document, const std::vector<SortEntsTable>& tables, const NameMap& block_names,
                       const LayoutSpaces& spaces) {
  if (tables.empty()) return;
  const DrawOrderTargets last = draw_order_targets(tables, block_names, spaces);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto s = space_of_table(tables[i], block_names, spaces);
    if (!s || last.at(s->key) != i) continue;
    switch (s->kind) {
      case SpaceKind::Model: doc::apply_draw_order(document.model, tables[i].order); break;
      case SpaceKind::Layout:
        for (auto& l : document.layouts)
          if (l.name == s->name) {
            doc::apply_draw_order(l.entities, tables[i].order);
            break;
          }
        break;
      case SpaceKind::Block: {
        const auto b = document.blocks.find(s->name);
        if (b != document.blocks.end()) doc::apply_draw_order(doc::make_mut(b->second).entities, tables[i].order);
        break;
      }
    }
  }
}

void collect_image_link(std::unordered_map<std::uint64_t, std::string>& links, const std::string& type, Span g) {
  if (type != "IMAGE") return;
  const auto* h = first(g, 5);
  const auto* def = first(g, 340);
  if (!h || !def) return;
  const auto handle = doc::Handle::parse_hex(h->value.to_text());
  if (handle) links[*handle] = handle_key(def->value.to_text());
}

void collect_image_object(NameMap& dictionary, std::unordered_map<std::string, ImageDefInfo>& defs,
                          const std::string& type, Span g) {
  if (type == "DICTIONARY") {
    std::optional<std::string> pending;
    for (const auto& x : g) {
      if (x.code == 3) pending = x.value.to_text();
      else if ((x.code == 350 || x.code == 360) && pending) {
        dictionary[handle_key(x.value.to_text())] = std::move(*pending);
        pending.reset();
      }
    }
  } else if (type == "IMAGEDEF") {
    const auto* h = first(g, 5);
    if (!h) return;
    const std::size_t m = marker_or_start(g, "AcDbRasterImageDef");
    ImageDefInfo info;
    const auto* w = first(g, 11, m);
    const auto* ht = first(g, 21, m);
    info.pixel_width = w ? w->value.as_real() : 0.0;
    info.pixel_height = ht ? ht->value.as_real() : 0.0;
    info.has_pixel_size = w && ht && info.pixel_width > 0 && info.pixel_height > 0;
    if (const auto* u = first(g, 281, m)) {
      const std::int64_t v = u->value.as_int();
      info.units = static_cast<std::uint8_t>(v >= 0 && v < 256 ? v : 0);
    }
    if (const auto* p = first(g, 1, m)) info.path = p->value.to_text();
    defs[handle_key(h->value.to_text())] = std::move(info);
  }
}

void link_images_in_store(doc::Store& store, const std::unordered_map<std::uint64_t, ImageDefInfo>& defs,
                          std::uint64_t& budget) {
  std::vector<doc::Handle> handles;
  for (const doc::Entity& e : store.iter())
    if (defs.contains(e.handle.value)) handles.push_back(e.handle);
  for (const doc::Handle h : handles) {
    const ImageDefInfo& info = defs.at(h.value);
    const std::uint64_t cost = info.name.size() + info.path.size();
    const bool copy = budget >= cost;
    if (copy) budget -= cost;
    store.update(h, [&](doc::Entity& e) {
      auto* image = doc::get_if<doc::Image>(&e.kind);
      if (!image) return;
      if (copy) {
        image->path = info.path;
        image->name = info.name;
      }
      if (info.has_pixel_size) image->pixel_size = doc::Vec2{info.pixel_width, info.pixel_height};
      image->resolution_units = info.units;
    });
  }
}

void link_raster_images(const std::vector<dxf::Section>& sections, doc::Document& document) {
  auto is_image = [](const doc::Entity& e) { return doc::holds_alternative<doc::Image>(e.kind); };
  bool any = false;
  auto scan = [&](const doc::Store& s) {
    for (const doc::Entity& e : s.iter())
      if (is_image(e)) return true;
    return false;
  };
  any = scan(document.model);
  for (const auto& l : document.layouts) any = any || scan(l.entities);
  for (const auto& [name, b] : document.blocks) any = any || scan(b->entities);
  if (!any) return;

  std::unordered_map<std::uint64_t, std::string> links;
  NameMap dictionary;
  std::unordered_map<std::string, ImageDefInfo> defs;
  for (const auto& s : sections) {
    if (s.name == "BLOCKS" || s.name == "ENTITIES") {
      for (const auto& r : dxf::record_spans(s.groups))
        if (r.record_type == "IMAGE") collect_image_link(links, r.record_type, r.groups.to_vector());
    } else if (s.name == "OBJECTS") {
      for (const auto& r : dxf::record_spans(s.groups))
        if (r.record_type == "DICTIONARY" || r.record_type == "IMAGEDEF")
          collect_image_object(dictionary, defs, r.record_type, r.groups.to_vector());
    }
  }
  for (auto& [key, info] : defs)
    if (const auto it = dictionary.find(key); it != dictionary.end()) info.name = it->second;
  std::unordered_map<std::uint64_t, ImageDefInfo> resolved;
  for (const auto& [handle, def] : links)
    if (const auto it = defs.find(def); it != defs.end()) resolved[handle] = it->second;
  if (resolved.empty()) return;
  std::uint64_t budget = kImageTextBudget;
  for_each_store(
      document, [&](const doc::Entity& e) { return is_image(e) && resolved.contains(e.handle.value); },
      [&](doc::Store& store) { link_images_in_store(store, resolved, budget); });
}

std::unordered_map<std::string, doc::MLineStyle> mline_style_index(const std::vector<doc::MLineStyle>& styles) {
  std::unordered_map<std::string, doc::MLineStyle> out;
  for (const auto& s : styles) out[doc::text::ascii_upper(dxf::trim(s.name))] = s;
  return out;
}

void read_mline_style_record(std::vector<doc::MLineStyle>& styles, const std::string& type, Span g) {
  if (type != "MLINESTYLE" || styles.size() > 9999) return;
  // Without the subclass marker the record is read from its first group.
  std::size_t m = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].code == 100 && g[i].value.is_text() && g[i].value.raw_text() == "AcDbMlineStyle") {
      m = i + 1;
      break;
    }
  doc::MLineStyle st;
  st.elements.clear();
  // A record without a name (group 2) gives no style.
  st.name.clear();
  bool have_name = false, have_desc = false, have_flags = false, have_start = false, have_end = false;
  std::int64_t flags = 0;
  std::optional<doc::Color> fill_colour;
  auto colour = [](std::int64_t v) {
    if (v == 0) return doc::Color::by_block();
    if (v >= 1 && v <= 255) return doc::Color::index(static_cast<std::uint8_t>(v));
    return doc::Color::by_layer();
  };
  for (std::size_t i = m; i < g.size(); ++i) {
    const auto& x = g[i];
    switch (x.code) {
      case 2: if (!have_name) { st.name = x.value.to_text(); have_name = true; } break;
      case 3: if (!have_desc) { st.description = x.value.to_text(); have_desc = true; } break;
      case 70: if (!have_flags) { flags = x.value.as_int(); have_flags = true; } break;
      case 51: if (!have_start) { st.start_caps.angle = x.value.as_real() * kDegToRad; have_start = true; } break;
      case 52: if (!have_end) { st.end_caps.angle = x.value.as_real() * kDegToRad; have_end = true; } break;
      case 62:
        if (st.elements.empty()) {
          if (!fill_colour) fill_colour = colour(x.value.as_int());
        } else {
          st.elements.back().color = colour(x.value.as_int());
        }
        break;
      case 49:
        if (st.elements.size() < 16) st.elements.push_back(doc::MLineElement{x.value.as_real(), doc::Color::by_layer(), "ByLayer"});
        break;
      case 6:
        if (!st.elements.empty()) {
          const std::string lt = x.value.to_text();
          st.elements.back().linetype = doc::text::iequals(lt, "BYBLOCK") ? "ByBlock"
                                        : (lt.empty() || doc::text::iequals(lt, "BYLAYER")) ? "ByLayer"
                                                                                             : lt;
        }
        break;
      default: break;
    }
  }
  // Flags: 1 fill, 2 joints, 16/256 line caps, 32/512 inner arcs, 64/1024 outer arcs.
  st.joints = (flags & 2) != 0;
  st.start_caps.line = (flags & 16) != 0;
  st.start_caps.inner_arcs = (flags & 32) != 0;
  st.start_caps.outer_arc = (flags & 64) != 0;
  st.end_caps.line = (flags & 256) != 0;
  st.end_caps.inner_arcs = (flags & 512) != 0;
  st.end_caps.outer_arc = (flags & 1024) != 0;
  if (flags & 1) st.fill = fill_colour.value_or(doc::Color::by_layer());
  if (dxf::trim(st.name).empty()) return;
  // At most 16 usable elements, largest offset first, cap angles in range.
  styles.push_back(doc::sanitized(st));
}

void read_mline_styles(const std::vector<dxf::Section>& sections, doc::Document& document) {
  std::vector<doc::MLineStyle> parsed;
  for (const auto& s : sections) {
    if (s.name != "OBJECTS") continue;
    for (const auto& r : dxf::record_spans(s.groups))
      if (r.record_type == "MLINESTYLE") read_mline_style_record(parsed, r.record_type, r.groups.to_vector());
  }
  for (auto& st : parsed) replace_or_append(document.mline_styles, std::move(st));
  const auto index = mline_style_index(document.mline_styles);
  auto is_mline = [](const doc::Entity& e) { return doc::holds_alternative<doc::MLine>(e.kind); };
  for_each_store(document, is_mline, [&](doc::Store& store) {
    std::vector<doc::Handle> handles;
    for (const doc::Entity& e : store.iter())
      if (is_mline(e)) handles.push_back(e.handle);
    for (const doc::Handle h : handles)
      store.update(h, [&](doc::Entity& e) {
        auto* ml = doc::get_if<doc::MLine>(&e.kind);
        if (!ml) return;
        const auto it = index.find(doc::text::ascii_upper(dxf::trim(ml->style)));
        if (it != index.end() && it->second.elements.size() == ml->def.elements.size()) ml->def = it->second;
      });
  });
}

}  // namespace plandrix::io::dxf_read
