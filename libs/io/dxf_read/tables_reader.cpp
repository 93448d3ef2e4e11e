#include "io/dxf_read/tables_reader.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "fonts/font.hpp"
#include "io/dxf_read/dim_overrides.hpp"
#include "io/dxf_read/named_lists.hpp"
#include "io/dxf_read/record_filters.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/payload/array_params.hpp"
#include "io/payload/kept.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Span = std::span<const dxf::Group>;
using doc::text::ascii_lower;
using doc::text::ascii_upper;
using doc::text::iequals;

constexpr std::size_t kTableLimit = 1000000;
constexpr double kDegToRad = 0.017453292519943295;

const dxf::Group* first(Span g, std::int32_t code) {
  for (const auto& x : g)
    if (x.code == code) return &x;
  return nullptr;
}
std::optional<std::string> first_text(Span g, std::int32_t code) {
  const auto* x = first(g, code);
  return x ? std::optional<std::string>(x->value.to_text()) : std::nullopt;
}
double real_or(Span g, std::int32_t code, double d) {
  const auto* x = first(g, code);
  return x ? x->value.as_real() : d;
}
std::int64_t int_or(Span g, std::int32_t code, std::int64_t d) {
  const auto* x = first(g, code);
  return x ? x->value.as_int() : d;
}
doc::Vec3 point(Span g, std::int32_t code) {
  return {real_or(g, code, 0.0), real_or(g, code + 10, 0.0), real_or(g, code + 20, 0.0)};
}

double normalise_twist(double degrees) {
  const double a = degrees * kDegToRad;
  if (!std::isfinite(a)) return 0.0;
  const double two_pi = 2 * std::numbers::pi;
  double r = a - two_pi * std::trunc(a / two_pi);
  if (r < 0) r += two_pi;
  return r >= two_pi || !std::isfinite(r) ? 0.0 : r;
}

doc::Vec2 view_point(Span g, std::int32_t a, std::int32_t b, double t) {
  const double x = real_or(g, a, 0.0), y = real_or(g, a + 10, 0.0);
  double bx = real_or(g, b, 0.0), by = real_or(g, b + 10, 0.0);
  if (!std::isfinite(bx) || !std::isfinite(by)) bx = by = 0.0;
  const double rx = x * std::cos(t) + y * std::sin(t) + bx;
  const double ry = -x * std::sin(t) + y * std::cos(t) + by;
  if (!std::isfinite(rx) || !std::isfinite(ry)) return {x, y};
  return {rx, ry};
}

// The text of the code-1000 group right after the first code-1000 group that
// reads exactly `keyword`.
std::optional<std::string> own_keyword_value(Span own, std::string_view keyword) {
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].code != 1000) continue;
    const std::string* t = own[i].value.text_if();
    if (!t || *t != keyword) continue;
    if (i + 1 < own.size() && own[i + 1].code == 1000) return own[i + 1].value.to_text();
    return std::nullopt;
  }
  return std::nullopt;
}

bool annotative_flag(Span g) {
  const Span block = xdata_after_marker(xdata_for_app(g, "AcadAnnotative"), "AnnotativeData");
  int seen = 0;
  for (const auto& x : block) {
    if (x.code != 1070) continue;
    if (++seen == 2) return x.value.as_int() != 0;
  }
  return false;
}

struct Indexes {
  NameIndex layers;
  NameIndex text_styles;
  std::unordered_set<std::string> linetypes;
};

void read_layer(Span g, doc::Document& document, const ReadContext& context, NameIndex& index) {
  const auto name = first_text(g, 2);
  if (!name || name->empty()) return;
  const std::int64_t c = int_or(g, 62, 7);
  const std::int64_t f = int_or(g, 70, 0);
  doc::Layer layer;
  layer.name = *name;
  const std::int64_t mag = c < 0 ? -c : c;
  layer.color = c == 0 ? doc::Color::index(1) : doc::Color::index(static_cast<std::uint8_t>(std::min<std::int64_t>(mag, 255)));
  layer.on = c >= 0;
  layer.frozen = (f & 1) != 0;
  layer.vp_freeze_new = (f & 2) != 0;
  layer.locked = (f & 4) != 0;
  layer.linetype = first_text(g, 6).value_or("Continuous");
  if (const auto* lw = first(g, 370)) {
    const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(lw->value.as_int() & 0xFFFF));
    if (v == -3) layer.lineweight = doc::Lineweight{doc::Lineweight::Default{}};
    else if (v == -2) layer.lineweight = doc::Lineweight{doc::Lineweight::ByBlock{}};
    else if (v >= 0 && v <= 211) layer.lineweight = doc::Lineweight{doc::Lineweight::Mm100{static_cast<std::uint16_t>(v)}};
    else layer.lineweight = doc::Lineweight{doc::Lineweight::ByLayer{}};
  } else {
    layer.lineweight = doc::Lineweight{doc::Lineweight::Default{}};
  }
  if (const auto* p = first(g, 290)) layer.plot = p->value.as_int() != 0;
  if (const auto* tc = first(g, 420)) {
    const std::int64_t v = tc->value.as_int();
    layer.color = doc::Color::true_color(doc::Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                                  static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                                  static_cast<std::uint8_t>(v & 0xFF)});
  }
  if (const auto* ps = first(g, 390)) {
    const auto it = context.plot_style_names.find(handle_key(ps->value.to_text()));
    if (it != context.plot_style_names.end()) layer.plot_style = it->second;
  }
  for (const auto& x : xdata_for_app(g, "AcCmTransparency")) {
    if (x.code != 1071) continue;
    const std::int64_t v = x.value.as_int();
    if (((v >> 24) & 0xFF) == 2) {
      const std::int64_t alpha = v & 0xFF;
      const std::int64_t p = (alpha * 100 + 127) / 255;
      layer.transparency = static_cast<std::uint8_t>(std::min<std::int64_t>(100 - p, 90));
    }
    break;
  }
  {
    int seen = 0;
    for (const auto& x : xdata_for_app(g, "AcAecLayerStandard")) {
      if (x.code != 1000) continue;
      if (++seen == 2) {
        layer.description = x.value.to_text();
        break;
      }
    }
  }
  const std::string key = ascii_lower(layer.name);
  const auto it = index.find(key);
  if (it != index.end() && it->second < document.layers.size()) {
    document.layers[it->second] = std::move(layer);
  } else {
    if (document.layers.size() >= kTableLimit) return;
    index[key] = document.layers.size();
    document.layers.push_back(std::move(layer));
  }
}

void read_linetype(Span g, doc::Document& document, const NameMap& style_fonts, std::unordered_set<std::string>& names) {
  const auto name = first_text(g, 2);
  if (!name || name->empty()) return;
  const std::string key = ascii_lower(*name);
  if (names.contains(key) || document.linetypes.size() >= kTableLimit) return;
  names.insert(key);
  doc::Linetype lt;
  lt.name = *name;
  lt.description = first_text(g, 3).value_or("");
  for (const auto& x : g) {
    if (x.code >= 1000) break;
    if (x.code == 49) {
      doc::LinetypeElement e;
      e.length = x.value.as_real();
      lt.pattern.push_back(std::move(e));
      continue;
    }
    if (lt.pattern.empty()) continue;
    doc::LinetypeElement& e = lt.pattern.back();
    const bool decorated = e.text || e.shape;
    switch (x.code) {
      case 74: {
        const std::int64_t f = x.value.as_int();
        e.absolute = (f & 1) != 0;
        if (f & 2) {
          e.text = std::string();
        } else if (f & 4) {
          e.shape = 0;
        }
        break;
      }
      case 75:
        if (e.shape) {
          const std::int64_t v = x.value.as_int();
          e.shape = static_cast<std::uint16_t>(v >= 0 && v <= 65535 ? v : 0);
        }
        break;
      case 9:
        if (e.text) e.text = x.value.to_text();
        break;
      case 46: if (decorated) e.scale = x.value.as_real(); break;
      case 50: if (decorated) e.rotation = x.value.as_real(); break;
      case 44: if (decorated) e.offset.x = x.value.as_real(); break;
      case 45: if (decorated) e.offset.y = x.value.as_real(); break;
      case 340:
        if (decorated) {
          const auto it = style_fonts.find(handle_key(x.value.to_text()));
          if (it != style_fonts.end() && !dxf::trim(it->second).empty()) e.style = it->second;
          else e.style.reset();
        }
        break;
      default: break;
    }
  }
  document.linetypes.push_back(std::move(lt));
}

// The lower-case font file a family name with style words stands for.
std::optional<std::string> style_words_file(std::string_view font);

void read_text_style(Span g, doc::Document& document, NameIndex& index) {
  const auto name = first_text(g, 2);
  if (!name || name->empty()) return;
  doc::TextStyle st;
  st.name = *name;
  const std::int64_t gen = int_or(g, 71, 0);
  st.backwards = (gen & 2) != 0;
  st.upside_down = (gen & 4) != 0;
  const std::string primary = first_text(g, 3).value_or("");
  std::optional<std::string> font;
  if (dxf::trim(primary).empty()) {
    for (const auto& x : xdata_for_app(g, "ACAD"))
      if (x.code == 1000) {
        const std::string t(dxf::trim(x.value.to_text()));
        if (!t.empty()) font = t;
        break;
      }
  }
  if (!font) {
    const Span own = xdata_for_app(g, "PLANDRIX");
    std::optional<std::string> own_font;
    if (own.size() >= 2) own_font = own_keyword_value(own, "FONT");
    const std::string p = ascii_lower(dxf::trim(primary));
    const auto sep = p.find_last_of("/\\");
    const std::string b = sep == std::string::npos ? p : p.substr(sep + 1);
    if (own_font && !dxf::trim(*own_font).empty()) {
      const auto file = style_words_file(*own_font);
      if (p == "txt" || p == "txt.shx" || (file && *file == b)) font = *own_font;
    }
    if (!font) font = primary;
  }
  st.font = *font;
  st.big_font = first_text(g, 4).value_or("");
  st.height = real_or(g, 40, 0.0);
  st.width_factor = real_or(g, 41, 1.0);
  st.oblique = real_or(g, 50, 0.0) * kDegToRad;
  st.vertical = first(g, 70) && (first(g, 70)->value.as_int() & 4) != 0;
  st.annotative = annotative_flag(g);
  const std::string key = ascii_lower(st.name);
  const auto it = index.find(key);
  if (it != index.end() && it->second < document.text_styles.size()) {
    document.text_styles[it->second] = std::move(st);
  } else {
    if (document.text_styles.size() >= kTableLimit) return;
    index[key] = document.text_styles.size();
    document.text_styles.push_back(std::move(st));
  }
}

void read_view(Span g, doc::Document& document) {
  const std::string name = first_text(g, 2).value_or("");
  const double height = real_or(g, 40, 0.0), width = real_or(g, 41, 0.0);
  if (!(height > 0) || !(width > 0) || !std::isfinite(height) || !std::isfinite(width) || name.empty() ||
      document.views.size() >= kTableLimit)
    return;
  doc::NamedView v;
  v.name = name;
  v.height = height;
  v.width = width;
  v.twist = normalise_twist(real_or(g, 50, 0.0));
  v.center = view_point(g, 10, 12, v.twist);
  if (!std::isfinite(v.center.x) || !std::isfinite(v.center.y)) return;
  const Span own = xdata_for_app(g, "PLANDRIX");
  if (const auto* f = first(g, 70); f && (f->value.as_int() & 1)) v.layout = own_keyword_value(own, "LAYOUT").value_or("");
  v.layer_state = own_keyword_value(own, "LAYERSTATE");
  replace_or_append(document.views, std::move(v));
}

void read_ucs(Span g, doc::Document& document) {
  const std::string name = first_text(g, 2).value_or("");
  if (name.empty() || document.ucss.size() >= kTableLimit) return;
  doc::Ucs u;
  u.name = name;
  u.origin = point(g, 10);
  u.x_axis = point(g, 11);
  u.y_axis = point(g, 12);
  replace_or_append(document.ucss, std::move(u));
}

void read_dimstyle(Span g, doc::Document& document, const ReadContext& context) {
  const auto name = first_text(g, 2);
  if (!name || name->empty() || document.dim_styles.size() >= kTableLimit) return;
  doc::DimStyle::Overrides overrides;
  const dxf::Group* flags = first(g, 70);
  for (const auto& x : g) {
    if (x.code >= 1000) break;
    if (&x == flags) continue;
    if (x.code < 0) continue;
    const auto key = dim_override_key(static_cast<std::uint32_t>(x.code));
    if (!key) continue;
    auto value = read_dimstyle_groups(key->second, x, context.text_style_names, context.block_names, context.linetype_names);
    if (value) overrides[std::string(key->first)] = std::move(*value);
  }
  const Span dimvars = xdata_after_marker(xdata_for_app(g, "PLANDRIX"), "DIMVARS");
  for (auto& [k, v] : read_dim_overrides(dimvars, context.text_style_names, context.block_names, context.linetype_names))
    overrides[k] = std::move(v);
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = *name;
  style.annotative = annotative_flag(g);
  style.apply_overrides(overrides);
  replace_or_append(document.dim_styles, std::move(style));
}

BlockRecordSettings block_settings_of(Span g) {
  BlockRecordSettings s;
  if (const auto* u = first(g, 70)) {
    const std::int64_t v = u->value.as_int();
    s.units = static_cast<std::uint8_t>(v >= 0 && v <= 255 ? v : 0);
  }
  if (const auto* e = first(g, 280)) s.explodable = e->value.as_int() != 0;
  return s;
}

std::optional<std::string> style_words_file(std::string_view font) {
  const auto f = fonts::parse_style_words(font);
  if (!f) return std::nullopt;
  return std::string(*f);
}

}  // namespace

void keep_refused_array(doc::Document& document, std::string_view block, std::string text, std::string_view reason) {
  payload::keep_refused(document, payload::kept_array_key(block), std::move(text),
                        fmt::format("the ARRAY data of block \"{}\"", block), reason);
}

std::optional<ArrayXdata> read_array_xdata(Span groups) {
  const Span block = xdata_after_marker(xdata_for_app(groups, "PLANDRIX"), "ARRAY");
  // A text that needs more groups than this is cut off, and so refused.
  constexpr std::size_t kMaxArrayGroups = 4096;
  std::string text;
  for (std::size_t i = 0; i < std::min(block.size(), kMaxArrayGroups); ++i)
    if (block[i].code == 1000) text += block[i].value.to_text();
  if (text.empty()) return std::nullopt;
  auto params = payload::array_params_from_json(text);
  if (!params) return ArrayXdata{std::move(text), std::unexpected(std::move(params.error().message))};
  if (!params->is_valid()) return ArrayXdata{std::move(text), std::unexpected("the array parameters are not valid")};
  return ArrayXdata{std::move(text), std::move(*params)};
}

NameIndex layer_name_index(const std::vector<doc::Layer>& layers, std::size_t start) {
  NameIndex out;
  for (std::size_t i = 0; i < layers.size(); ++i) out[ascii_lower(layers[i].name)] = start + i;
  return out;
}

NameIndex text_style_name_index(const std::vector<doc::TextStyle>& styles, std::size_t start) {
  NameIndex out;
  for (std::size_t i = 0; i < styles.size(); ++i) out[ascii_lower(styles[i].name)] = start + i;
  return out;
}

std::unordered_set<std::string> linetype_name_set(const std::vector<doc::Linetype>& linetypes) {
  std::unordered_set<std::string> out;
  for (const auto& l : linetypes) out.insert(ascii_lower(l.name));
  return out;
}

std::unordered_set<std::string> layer_name_set(const std::vector<doc::Layer>& layers) {
  std::unordered_set<std::string> out;
  for (const auto& l : layers) out.insert(ascii_lower(l.name));
  return out;
}

NameMap style_font_names(const std::vector<dxf::Record>& records) {
  NameMap out;
  for (const auto& r : records) {
    if (r.record_type != "STYLE") continue;
    const auto handle = first_text(r.groups, 5);
    if (!handle) continue;
    const auto name = first_text(r.groups, 2);
    if (name && !dxf::trim(*name).empty()) out[handle_key(*handle)] = *name;
    else if (const auto file = first_text(r.groups, 3)) out[handle_key(*handle)] = *file;
  }
  return out;
}

void read_vport_record(doc::Document& document, Span g, bool active) {
  const std::string name(dxf::trim(first_text(g, 2).value_or("")));
  const double twist = normalise_twist(real_or(g, 51, 0.0));
  const doc::Vec3 ll = point(g, 10), ur = point(g, 11);
  const doc::Vec2 center = view_point(g, 12, 17, twist);
  const double height = real_or(g, 40, 0.0);
  const bool usable = std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(height) && height > 0;
  if (name.empty()) return;
  const bool is_active = iequals(name, "*Active");
  if (active && is_active && first(g, 12) && first(g, 22) && usable && height > 1e-9) {
    document.header.set("VIEWCTR", doc::HeaderValue(doc::HeaderValue::Point{doc::Vec3{center.x, center.y, 0.0}}));
    document.header.set("VIEWSIZE", doc::HeaderValue(doc::HeaderValue::Real{height}));
  }
  auto inside = [](double v) { return std::isfinite(v) && v >= -1e-9 && v <= 1.000000001; };
  if (!inside(ll.x) || !inside(ll.y) || !inside(ur.x) || !inside(ur.y) || !(ur.x > ll.x + 1e-6) ||
      !(ur.y > ll.y + 1e-6) || !usable)
    return;
  const auto* a = first(g, 41);
  const double aspect = a && std::isfinite(a->value.as_real()) && a->value.as_real() > 0 ? a->value.as_real() : 0.0;
  const std::string config = is_active ? "*Active" : name;
  auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
  doc::ViewportTile tile;
  tile.lower_left = {clamp01(ll.x), clamp01(ll.y)};
  tile.upper_right = {clamp01(ur.x), clamp01(ur.y)};
  tile.center = center;
  tile.height = height;
  tile.aspect = aspect;
  tile.twist = twist;
  for (auto& c : document.vport_configs)
    if (iequals(c.name, config)) {
      if (c.tiles.size() < 64) c.tiles.push_back(tile);
      return;
    }
  if (document.vport_configs.size() < kTableLimit) document.vport_configs.push_back(doc::VportConfig{config, {tile}});
}

void read_tables(Span groups, doc::Document& document, ReadContext& context) {
  const std::vector<dxf::Record> records = dxf::split_records(groups);
  const NameMap style_fonts = style_font_names(records);
  for (const auto& r : records) {
    const auto handle = first_text(r.groups, 5);
    const auto name = first_text(r.groups, 2);
    if (!handle || !name) continue;
    const std::string key = handle_key(*handle);
    if (r.record_type == "STYLE") context.text_style_names[key] = *name;
    else if (r.record_type == "LTYPE") context.linetype_names[key] = *name;
    else if (r.record_type == "LAYER") context.layer_names[key] = *name;
    else if (r.record_type == "BLOCK_RECORD") {
      context.block_settings[ascii_upper(*name)] = block_settings_of(r.groups);
      if (auto array = read_array_xdata(r.groups)) {
        if (array->params)
          context.block_arrays[ascii_upper(*name)] = BlockArray{std::move(*array->params), std::move(array->text)};
        else
          keep_refused_array(document, *name, std::move(array->text), array->params.error());
      }
      context.block_names[key] = *name;
    }
  }
  Indexes idx{layer_name_index(document.layers, 0), text_style_name_index(document.text_styles, 0),
              linetype_name_set(document.linetypes)};
  bool active_seen = false;
  for (const auto& r : records) {
    const Span g = r.groups;
    const std::string& t = r.record_type;
    if (t == "LAYER") read_layer(g, document, context, idx.layers);
    else if (t == "LTYPE") read_linetype(g, document, style_fonts, idx.linetypes);
    else if (t == "STYLE") read_text_style(g, document, idx.text_styles);
    else if (t == "VPORT") {
      const bool active = !active_seen && iequals(dxf::trim(first_text(g, 2).value_or("")), "*Active");
      read_vport_record(document, g, active);
      if (active) {
        active_seen = true;
        const auto* x14 = first(g, 14);
        const auto* y24 = first(g, 24);
        if (x14 && y24) {
          const double x = x14->value.as_real(), y = y24->value.as_real();
          if (std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0)
            document.header.set("SNAPUNIT", doc::HeaderValue(doc::HeaderValue::Point{doc::Vec3{x, y, 0}}));
        }
        const auto* x15 = first(g, 15);
        const auto* y25 = first(g, 25);
        if (x15 && y25) {
          const double x = x15->value.as_real(), y = y25->value.as_real();
          if (std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0)
            document.header.set("GRIDUNIT", doc::HeaderValue(doc::HeaderValue::Point{doc::Vec3{x, y, 0}}));
        }
        const auto* x13 = first(g, 13);
        const auto* y23 = first(g, 23);
        if (x13 && y23) {
          const double x = x13->value.as_real(), y = y23->value.as_real();
          if (std::isfinite(x) && std::isfinite(y))
            document.header.set("SNAPBASE", doc::HeaderValue(doc::HeaderValue::Point{doc::Vec3{x, y, 0}}));
        }
        if (const auto* a = first(g, 50); a && std::isfinite(a->value.as_real()))
          document.header.set("SNAPANG", doc::HeaderValue(doc::HeaderValue::Real{a->value.as_real()}));
      }
    } else if (t == "VIEW") read_view(g, document);
    else if (t == "UCS") read_ucs(g, document);
    else if (t == "DIMSTYLE") read_dimstyle(g, document, context);
  }
  prune_viewport_configs(document.vport_configs);
}

}  // namespace plandrix::io::dxf_read
