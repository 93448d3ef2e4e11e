#include "io/dxf_read/objects_reader.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/anno_scale.hpp"
#include "doc/text.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_read/layouts.hpp"
#include "io/dxf_read/mleader.hpp"
#include "io/dxf_read/named_lists.hpp"
#include "io/payload/annotation.hpp"
#include "io/payload/cell_styles.hpp"
#include "io/payload/constraints.hpp"
#include "io/payload/kept.hpp"
#include "io/payload/layer_states.hpp"
#include "io/payload/plot_styles.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Span = std::span<const dxf::Group>;

const dxf::Group* first(Span g, std::int32_t code) {
  for (const auto& x : g)
    if (x.code == code) return &x;
  return nullptr;
}

doc::Color colour_of(std::int64_t v) {
  if (v == 0) return doc::Color::by_block();
  if (v >= 1 && v <= 255) return doc::Color::index(static_cast<std::uint8_t>(v));
  return doc::Color::by_layer();
}

doc::Lineweight lineweight_of(std::int64_t v) {
  if (v < -32768 || v > 32767) return doc::Lineweight{doc::Lineweight::ByBlock{}};
  if (v == -3) return doc::Lineweight{doc::Lineweight::Default{}};
  if (v == -2) return doc::Lineweight{doc::Lineweight::ByBlock{}};
  if (v >= 0 && v <= 211) return doc::Lineweight{doc::Lineweight::Mm100{static_cast<std::uint16_t>(v)}};
  return doc::Lineweight{doc::Lineweight::ByLayer{}};
}

void read_mleader_styles(const ObjectsIndex& index, doc::Document& document, const ReadContext& context) {
  if (index.dictionary_entries.empty()) return;
  for (const auto& obj : index.mleader_styles) {
    const auto entry = index.dictionary_entries.find(obj.handle);
    if (entry == index.dictionary_entries.end() || entry->second.empty()) continue;
    doc::MLeaderStyle st;
    st.name = entry->second;
    st.text_style = "Standard";
    if (const auto* ts = first(obj.groups, 342)) {
      const auto it = context.text_style_names.find(handle_key(ts->value.to_text()));
      if (it != context.text_style_names.end() && !it->second.empty()) st.text_style = it->second;
    }
    auto size = [&](std::int32_t code, double& field) {
      if (const auto* g = first(obj.groups, code)) {
        const double v = g->value.as_real();
        if (v >= 0) field = v;
      }
    };
    size(44, st.arrow_size);
    size(45, st.text_height);
    size(42, st.landing_gap);
    size(43, st.dogleg);
    if (const auto* a = first(obj.groups, 296)) st.annotative = a->value.as_int() != 0;
    replace_or_append(document.mleader_styles, std::move(st));
  }
}

void read_groups(const ObjectsIndex& index, doc::Document& document) {
  std::unordered_map<std::string, std::size_t> lookup;
  for (std::size_t i = 0; i < document.groups.size(); ++i)
    lookup.emplace(doc::text::ascii_lower(document.groups[i].name), i);
  auto held = [&](doc::Handle h) {
    if (document.model.contains(h)) return true;
    for (const auto& l : document.layouts)
      if (l.entities.contains(h)) return true;
    return false;
  };
  for (const auto& obj : index.groups) {
    const auto entry = index.dictionary_entries.find(obj.handle);
    if (entry == index.dictionary_entries.end() || entry->second.empty()) continue;
    doc::ObjectGroup group;
    group.name = entry->second;
    for (const auto& g : obj.groups) {
      if (g.code != 340 || group.members.size() >= 1000000) continue;
      const auto h = doc::Handle::parse_hex(g.value.to_text());
      if (h && held(doc::Handle{*h})) group.members.push_back(doc::Handle{*h});
    }
    if (const auto* d = first(obj.groups, 300)) group.description = d->value.to_text();
    if (const auto* s = first(obj.groups, 71)) group.selectable = s->value.as_int() != 0;
    const std::string key = doc::text::ascii_lower(group.name);
    const auto it = lookup.find(key);
    if (it != lookup.end() && it->second < document.groups.size()) {
      document.groups[it->second] = std::move(group);
    } else {
      lookup[key] = document.groups.size();
      document.groups.push_back(std::move(group));
    }
  }
}

void apply_table_styles(const ObjectsIndex& index, doc::Document& document, const ReadContext& context) {
  for (const auto& obj : index.table_styles) {
    const auto entry = index.dictionary_entries.find(obj.handle);
    if (entry == index.dictionary_entries.end() || entry->second.empty()) continue;
    std::optional<RefusedText> refused;
    doc::TableStyle style = read_table_styles(entry->second, obj.groups, &refused);
    if (refused)
      payload::keep_refused(document, payload::kept_cell_styles_key(style.name), std::move(refused->text),
                            fmt::format("the CELLSTYLES data of table style \"{}\"", style.name), refused->reason);
    replace_or_append(document.table_styles, std::move(style));
  }
  for (const auto& ref : context.table_style_refs) {
    std::optional<std::string> name;
    if (const auto e = index.dictionary_entries.find(ref.style); e != index.dictionary_entries.end()) name = e->second;
    const doc::TableStyle* style = nullptr;
    for (const auto& s : document.table_styles)
      if (doc::text::iequals(s.name, name ? *name : std::string("Standard"))) {
        style = &s;
        break;
      }
    const double height = style ? style->text_height : 0.18;
    const auto space = document.space_of(ref.handle);
    if (!space) continue;
    doc::Store* store = document.store(*space);
    if (!store || !store->contains(ref.handle)) continue;
    store->update(ref.handle, [&](doc::Entity& e) {
      if (auto* t = doc::get_if<doc::Table>(&e.kind)) {
        if (name) t->style = *name;
        t->text_height = height;
      }
    });
  }
}

}  // namespace

doc::TableStyle read_table_styles(std::string name, Span g, std::optional<RefusedText>* refused) {
  doc::TableStyle style;
  style.name = std::move(name);
  style.text_height = 0.18;
  style.margin = 0.06;
  style.title = style.header = true;
  style.cell_styles.clear();
  std::size_t m = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].code == 100 && g[i].value.is_text() && g[i].value.raw_text() == "AcDbTableStyle") {
      m = i;
      break;
    }
  std::size_t body_end = m;
  while (body_end < g.size() && g[body_end].code < 1000) ++body_end;
  const Span body = g.subspan(m, body_end - m);
  std::vector<std::size_t> block_starts;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code == 7) block_starts.push_back(i);
  const Span general = body.subspan(0, block_starts.empty() ? body.size() : block_starts.front());
  auto block = [&](std::size_t k) {
    const std::size_t b = block_starts[k];
    const std::size_t e = k + 1 < block_starts.size() ? block_starts[k + 1] : body.size();
    return body.subspan(b, e - b);
  };
  if (!block_starts.empty())
    if (const auto* h = first(block(0), 140); h && h->value.as_real() > 0) style.text_height = h->value.as_real();
  if (const auto* mg = first(general, 40); mg && mg->value.as_real() >= 0) style.margin = mg->value.as_real();
  if (const auto* t = first(general, 280); t && t->value.as_int() != 0) style.title = false;
  if (const auto* h = first(general, 281); h && h->value.as_int() != 0) style.header = false;
  std::optional<double> margin_v;
  if (const auto* v = first(general, 41); v && v->value.as_real() >= 0) margin_v = v->value.as_real();
  static constexpr const char* kNames[] = {"Data", "Header", "Title"};
  for (std::size_t k = 0; k < std::min<std::size_t>(3, block_starts.size()); ++k) {
    const Span b = block(k);
    doc::CellStyle cs = style.cell_style(kNames[k]);
    const std::string ts(dxf::trim(b[0].value.to_text()));
    if (!ts.empty()) cs.text_style = ts;
    if (const auto* h = first(b, 140)) {
      const double v = h->value.as_real();
      if (v > 0 && std::abs(v - cs.text_height) > std::max(cs.text_height, 1.0) * 1e-9) cs.text_height = v;
    }
    if (margin_v) cs.margin_v = *margin_v;
    if (const auto* a = first(b, 170); a && a->value.as_int() >= 1 && a->value.as_int() <= 9)
      cs.align = static_cast<std::uint8_t>(a->value.as_int());
    if (const auto* c = first(b, 62)) cs.text_color = colour_of(c->value.as_int());
    if (const auto* f = first(b, 283); f && f->value.as_int() != 0) {
      const auto* c = first(b, 63);
      cs.fill = c ? colour_of(c->value.as_int()) : doc::Color::index(7);
    } else {
      cs.fill.reset();
    }
    doc::CellBorder* borders[6] = {&cs.borders.top,  &cs.borders.inside_h, &cs.borders.bottom,
                                   &cs.borders.left, &cs.borders.inside_v, &cs.borders.right};
    for (int i = 0; i < 6; ++i) {
      if (const auto* lw = first(b, 274 + i)) borders[i]->lineweight = lineweight_of(lw->value.as_int());
      if (const auto* v = first(b, 284 + i)) borders[i]->visible = v->value.as_int() != 0;
      if (const auto* c = first(b, 64 + i)) borders[i]->color = colour_of(c->value.as_int());
    }
    (void)style.set_cell_style(std::move(cs));
  }
  // A refused payload leaves the cell styles the DXF groups gave.
  if (auto text = own_xdata_text(g, "CELLSTYLES")) {
    if (const auto styles = payload::cell_styles_from_json(*text)) payload::apply_cell_styles(*styles, style);
    else if (refused) *refused = RefusedText{std::move(*text), styles.error().message};
  }
  return style;
}

std::string join_chunk_groups(Span groups) {
  std::string out;
  for (const auto& g : groups)
    if (g.code == 2 || g.code == 3) out += g.value.to_text();
  return out;
}

std::optional<std::size_t> points_differ_at(std::span<const doc::Vec2> a, std::span<const doc::Vec2> b,
                                            std::size_t start) {
  auto differ = [](double x, double y) {
    const double d = std::abs(x - y);
    if (std::isnan(d)) return true;
    const double m = std::isnan(x) ? std::abs(y) : std::isnan(y) ? std::abs(x) : std::max(std::abs(x), std::abs(y));
    return d > 1e-9 * (m + 1);
  };
  for (std::size_t i = start; i < std::min(a.size(), b.size()); ++i)
    if (differ(a[i].x, b[i].x) || differ(a[i].y, b[i].y)) return i;
  return std::nullopt;
}

void read_objects(ObjectsIndex index, doc::Document& document, const ReadContext& context) {
  if (index.wipeout_frame)
    document.header.set("WIPEOUTFRAME", doc::HeaderValue(doc::HeaderValue::Int{*index.wipeout_frame}));
  if (const auto name = own_dictionary_text(index, "PLANDRIX_MLEADERSTYLE"); name && !dxf::trim(*name).empty())
    document.header.set("CMLEADERSTYLE", doc::HeaderValue(doc::HeaderValue::Text{*name}));
  apply_table_styles(index, document, context);
  if (auto text = own_dictionary_text(index, "PLANDRIX_CONSTRAINTS")) {
    if (auto p = payload::constraints_from_json(*text)) {
      document.constraints = std::move(p->constraints);
      document.parametric = std::move(p->parametric);
    } else {
      payload::keep_refused(document, "PLANDRIX_CONSTRAINTS", std::move(*text), "PLANDRIX_CONSTRAINTS",
                            p.error().message);
    }
  }
  if (!index.scales.empty()) {
    document.scale_list = index.scales;
  } else if (const auto* m = document.header.get("MEASUREMENT"); m && m->as_i64() == 1) {
    document.scale_list = doc::metric_annotation_scales();
  }
  if (auto text = own_dictionary_text(index, "PLANDRIX_ANNOTATION")) {
    if (const auto p = payload::read_annotation_payload(*text))
      payload::read_annotation_scales(document, *p);
    else
      payload::keep_refused(document, "PLANDRIX_ANNOTATION", std::move(*text), "PLANDRIX_ANNOTATION",
                            p.error().message);
  }
  if (const auto text = own_dictionary_text(index, "PLANDRIX_LAYERSTATES"))
    (void)payload::read_layer_states(document, *text);
  if (const auto text = own_dictionary_text(index, "PLANDRIX_PLOTSTYLES"))
    (void)payload::read_plot_styles(document, *text);
  read_mleader_styles(index, document, context);
  resolve_mleader_notes(document, context.mleader_refs, index.dictionary_entries);
  apply_layout_views(document, index.layout_views);
  read_groups(index, document);
  for (const auto& groups : index.dim_assocs) read_dimension_associations(document, groups);
}

}  // namespace plandrix::io::dxf_read
