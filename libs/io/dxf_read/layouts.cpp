#include "io/dxf_read/layouts.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Span = std::span<const dxf::Group>;

const dxf::Group* first(Span g, std::int32_t code, std::size_t from = 0) {
  for (std::size_t i = from; i < g.size(); ++i)
    if (g[i].code == code) return &g[i];
  return nullptr;
}

bool in_range(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

doc::PlotSettings read_plot_settings(Span g) {
  doc::PlotSettings p;
  const dxf::Group* rot = first(g, 73);
  const std::int64_t r = rot ? rot->value.as_int() : 0;
  const bool quarter = rot && (r == 1 || r == 3);
  double w = first(g, 44) ? first(g, 44)->value.as_real() : 0.0;
  double h = first(g, 45) ? first(g, 45)->value.as_real() : 0.0;
  if (!in_range(w, 0, 100000)) w = 0;
  if (!in_range(h, 0, 100000)) h = 0;
  if (w > 0 && h > 0) {
    p.width_mm = std::min(w, h);
    p.height_mm = std::max(w, h);
    p.landscape = (w > h) != quarter;
    p.sheet_as_read = doc::PlotSettings::SheetAsRead{w, h, static_cast<std::int32_t>(rot && r >= 0 && r <= 3 ? r : 0)};
  } else if (rot) {
    p.landscape = quarter;
  }
  for (int k = 0; k < 4; ++k)
    if (const auto* m = first(g, 40 + k)) {
      const double v = m->value.as_real();
      if (in_range(v, 0, 100000)) p.margins_mm[static_cast<std::size_t>(k)] = v;
    }
  p.paper_mm = first(g, 72) && first(g, 72)->value.as_int() == 1;
  if (const auto* paper = first(g, 4)) {
    std::string t = paper->value.to_text();
    std::replace(t.begin(), t.end(), '_', ' ');
    if (!t.empty()) p.paper = t;
  }
  if (const auto* dev = first(g, 2)) {
    const std::string t(dxf::trim(dev->value.to_text()));
    p.device = (t.empty() || doc::text::iequals(t, "none_device")) ? "None" : t;
  }
  if (const auto* f = first(g, 70)) {
    const std::int64_t v = f->value.as_int() & 0xFF;
    p.show_plot_styles = (v & 2) != 0;
    p.center = (v & 4) != 0;
    p.lineweights = (v & 128) != 0;
    p.scale_to_fit = (v & 16) != 0 && first(g, 75) && first(g, 75)->value.as_int() == 0;
  }
  {
    const auto* n = first(g, 142);
    const auto* d = first(g, 143);
    auto good = [](double x) { return std::isfinite(x) && x > 0; };
    const double nv = n ? n->value.as_real() : 0, dv = d ? d->value.as_real() : 0;
    if (n && d && good(nv) && good(dv) && good(nv / dv)) p.scale = nv / dv;
    else if (const auto* s = first(g, 147); s && good(s->value.as_real())) p.scale = s->value.as_real();
  }
  {
    static constexpr const char* kAreas[] = {"display", "extents", "limits", "layout", "window"};
    const auto* a = first(g, 74);
    const std::int64_t v = a ? a->value.as_int() : -1;
    p.plot_area = v >= 0 && v <= 4 ? kAreas[v] : "layout";
  }
  const int window_codes[4] = {48, 49, 140, 141};
  for (int k = 0; k < 4; ++k) {
    const auto* x = first(g, window_codes[k]);
    const double v = x ? x->value.as_real() : 0.0;
    p.plot_window[static_cast<std::size_t>(k)] = std::isfinite(v) ? v : 0.0;
  }
  if (const auto* t = first(g, 7)) p.plot_style_table = t->value.to_text();
  {
    const auto* ox = first(g, 148);
    const auto* oy = first(g, 149);
    if (ox && oy) {
      const double x = ox->value.as_real(), y = oy->value.as_real();
      if (std::abs(x) < 1e12 && std::abs(y) < 1e12 && !(x == 0 && y == 0)) p.image_origin = doc::Vec2{x, y};
    }
  }
  return p;
}

LayoutRecord read_layout_record(Span g) {
  LayoutRecord rec;
  std::size_t m = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].code == 100 && g[i].value.is_text() && g[i].value.raw_text() == "AcDbLayout") {
      m = i;
      break;
    }
  for (std::size_t i = g.size(); i-- > 0;)
    if (g[i].code == 330) {
      rec.block_record = doc::text::ascii_upper(g[i].value.to_text());
      break;
    }
  if (const auto* n = first(g, 1, m)) rec.name = n->value.to_text();
  if (const auto* t = first(g, 71, m)) rec.tab_order = static_cast<std::uint32_t>(t->value.as_int() & 0xFFFFFFFF);
  rec.page = read_plot_settings(g.subspan(0, m));
  const Span part = g.subspan(m);
  const auto* x0 = first(part, 10);
  const auto* y0 = first(part, 20);
  const auto* x1 = first(part, 11);
  const auto* y1 = first(part, 21);
  auto valid = [](const dxf::Group* a, const dxf::Group* b) {
    return a && b && std::abs(a->value.as_real()) < 1e12 && std::abs(b->value.as_real()) < 1e12;
  };
  if (valid(x0, y0) && valid(x1, y1)) {
    const doc::Vec2 lo{x0->value.as_real(), y0->value.as_real()}, hi{x1->value.as_real(), y1->value.as_real()};
    if (!(lo.x == 0 && lo.y == 0 && hi.x == 12 && hi.y == 9)) rec.limits = doc::LayoutLimits{lo, hi};
  }
  return rec;
}

LayoutSpaces read_layouts(doc::Document& document, std::vector<LayoutRecord> records, const ReadContext& context) {
  LayoutSpaces spaces;
  std::stable_sort(records.begin(), records.end(),
                   [](const LayoutRecord& a, const LayoutRecord& b) { return a.tab_order < b.tab_order; });
  auto name_taken = [&](std::string_view n) {
    return std::any_of(document.layouts.begin(), document.layouts.end(),
                       [&](const doc::DrawingLayout& l) { return doc::text::iequals(l.name, n); });
  };
  for (auto& rec : records) {
    if (doc::text::iequals(rec.name, "model")) continue;
    std::string name = rec.name;
    // Two layouts of one name would share one paper space when entities are
    // placed by name: keep them apart under a new name.
    for (std::uint64_t k = 2; name_taken(name); ++k) name = rec.name + " (" + std::to_string(k) + ")";
    doc::DrawingLayout layout = doc::DrawingLayout::named(name, rec.tab_order);
    layout.page = std::move(rec.page);
    layout.limits = rec.limits;
    document.layouts.push_back(std::move(layout));
    const auto it = context.block_names.find(rec.block_record);
    if (it != context.block_names.end()) spaces.by_block[doc::text::ascii_upper(it->second)] = name;
  }
  if (document.layouts.empty()) {
    document.layouts.push_back(doc::DrawingLayout::named("Layout1", 1));
    spaces.by_block["*PAPER_SPACE"] = "Layout1";
  }
  std::optional<std::string> paper;
  if (const auto it = spaces.by_block.find("*PAPER_SPACE"); it != spaces.by_block.end()) paper = it->second;
  const doc::DrawingLayout* lowest = &document.layouts.front();
  for (const auto& l : document.layouts)
    if (l.tab_order < lowest->tab_order) lowest = &l;
  document.active_layout = (paper && *paper != lowest->name) ? paper : std::nullopt;
  spaces.default_layout = paper ? *paper : document.layouts.front().name;
  return spaces;
}

void apply_layout_views(doc::Document& document, const std::vector<LayoutViewEntry>& views) {
  for (const auto& v : views)
    for (auto& l : document.layouts)
      if (l.name == v.layout) {
        l.view = doc::LayoutView{doc::Vec2{v.center_x, v.center_y}, v.height};
        break;
      }
}

}  // namespace plandrix::io::dxf_read
