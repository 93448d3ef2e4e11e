#include "io/dxf_read/objects_index.hpp"

#include <cmath>

#include "doc/handle.hpp"
#include "doc/text.hpp"
#include "io/dxf_read/layouts.hpp"
#include "io/dxf_read/xdata.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr std::size_t kListLimit = 1000000;
constexpr std::size_t kOwnTextLimit = 0x4000000;

std::string handle_of(std::span<const dxf::Group> g) {
  for (const auto& x : g)
    if (x.code == 5) return handle_key(x.value.to_text());
  return {};
}

std::optional<std::size_t> marker(std::span<const dxf::Group> g, std::string_view text) {
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].code == 100 && g[i].value.raw_text() == text && g[i].value.is_text()) return i;
  return std::nullopt;
}

}  // namespace

std::optional<doc::AnnoScale> read_scale_record(std::span<const dxf::Group> g) {
  const dxf::Group *name = nullptr, *paper = nullptr, *drawing = nullptr;
  for (const auto& x : g) {
    if (x.code == 300 && !name) name = &x;
    if (x.code == 140 && !paper) paper = &x;
    if (x.code == 141 && !drawing) drawing = &x;
  }
  if (!name || !paper || !drawing) return std::nullopt;
  const std::string n(dxf::trim(name->value.to_text()));
  const double p = paper->value.as_real(), d = drawing->value.as_real();
  const double q = d / p;
  if (!(p > 0) || !(d > 0) || !std::isfinite(p) || !std::isfinite(d) || !(q > 0) || !std::isfinite(q)) return std::nullopt;
  if (n.empty() || n.size() >= 256) return std::nullopt;
  return doc::AnnoScale{n, p, d};
}

std::optional<SortEntsTable> read_sortents_record(std::span<const dxf::Group> g) {
  const auto m = marker(g, "AcDbSortentsTable");
  if (!m) return std::nullopt;
  SortEntsTable t;
  bool has_owner = false;
  for (std::size_t i = *m + 1; i < g.size(); ++i)
    if (g[i].code == 330) {
      t.owner = handle_key(g[i].value.to_text());
      has_owner = true;
      break;
    }
  if (!has_owner) return std::nullopt;
  std::optional<std::uint64_t> pending;
  for (std::size_t i = *m + 1; i < g.size(); ++i) {
    if (g[i].code == 331) {
      pending = doc::Handle::parse_hex(g[i].value.to_text());
    } else if (g[i].code == 5) {
      const auto sort = doc::Handle::parse_hex(g[i].value.to_text());
      if (pending && sort && (t.order.size() < kListLimit || t.order.contains(*pending))) t.order[*pending] = *sort;
      pending.reset();
    }
  }
  if (t.order.empty()) return std::nullopt;
  return t;
}

void index_object_record(ObjectsIndex& index, const std::string& type, std::span<const dxf::Group> g) {
  const std::string handle = handle_of(g);
  if (type == "SCALE") {
    if (index.scales.size() >= 1000) return;
    auto s = read_scale_record(g);
    if (!s) return;
    for (const auto& held : index.scales)
      if (doc::text::iequals(held.name, s->name)) return;
    index.scales.push_back(std::move(*s));
  } else if (type == "GROUP" || type == "TABLESTYLE" || type == "MLEADERSTYLE") {
    auto& list = type == "GROUP" ? index.groups : type == "TABLESTYLE" ? index.table_styles : index.mleader_styles;
    if (list.size() < kListLimit) list.push_back(IndexedObject{handle, {g.begin(), g.end()}});
  } else if (type == "DIMASSOC") {
    if (index.dim_assocs.size() < kListLimit) index.dim_assocs.emplace_back(g.begin(), g.end());
  } else if (type == "XRECORD") {
    if (index.xrecords.size() < kListLimit || index.xrecords.contains(handle))
      index.xrecords[handle] = std::vector<dxf::Group>(g.begin(), g.end());
  } else if (type == "DICTIONARY") {
    std::optional<std::string> pending;
    for (const auto& x : g) {
      if (x.code == 3) {
        pending = x.value.to_text();
      } else if ((x.code == 350 || x.code == 360) && pending) {
        const std::string key = handle_key(x.value.to_text());
        if (index.dictionary_entries.size() < kListLimit || index.dictionary_entries.contains(key))
          index.dictionary_entries[key] = std::move(*pending);
        pending.reset();
      }
    }
  } else if (type == "LAYOUT") {
    if (index.layout_views.size() >= kListLimit) return;
    const auto m = marker(g, "AcDbLayout");
    std::optional<std::string> name;
    for (std::size_t i = m.value_or(0); i < g.size(); ++i)
      if (g[i].code == 1) {
        name = g[i].value.to_text();
        break;
      }
    const auto view = xdata_after_marker(xdata_for_app(g, "PLANDRIX"), "PSVIEW");
    const dxf::Group *x = nullptr, *y = nullptr, *h = nullptr;
    for (const auto& v : view) {
      if (v.code == 1010 && !x) x = &v;
      if (v.code == 1020 && !y) y = &v;
      if (v.code == 1040 && !h) h = &v;
    }
    if (name && x && y && h)
      index.layout_views.push_back(LayoutViewEntry{*name, x->value.as_real(), y->value.as_real(), h->value.as_real()});
  } else if (type == "SORTENTSTABLE") {
    if (index.sort_tables.size() >= kListLimit) return;
    if (auto t = read_sortents_record(g)) index.sort_tables.push_back(std::move(*t));
  } else if (type == "WIPEOUTVARIABLES") {
    index.wipeout_frame.reset();
    for (const auto& x : g)
      if (x.code == 70) {
        const std::int64_t v = x.value.as_int();
        if (v >= 0 && v <= 2) index.wipeout_frame = v;
        break;
      }
  }
}

void index_objects(std::span<const dxf::Group> groups, ObjectsIndex& index, std::vector<LayoutRecord>& layouts) {
  for (const auto& r : dxf::split_records(groups)) {
    index_object_record(index, r.record_type, r.groups);
    if (r.record_type == "LAYOUT") layouts.push_back(read_layout_record(r.groups));
  }
}

std::optional<std::string> own_dictionary_text(const ObjectsIndex& index, std::string_view name) {
  for (const auto& [handle, entry] : index.dictionary_entries) {
    if (entry != name) continue;
    const auto it = index.xrecords.find(handle);
    if (it == index.xrecords.end()) return std::nullopt;
    std::string out;
    for (const auto& g : it->second) {
      if (g.code != 1 && g.code != 3) continue;
      if (out.size() > kOwnTextLimit) break;
      out += g.value.to_text();
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace plandrix::io::dxf_read
