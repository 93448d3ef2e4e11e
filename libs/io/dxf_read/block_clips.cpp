#include "io/dxf_read/block_clips.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "doc/text.hpp"
#include "dxf/group.hpp"
#include "io/dxf_read/record_filters.hpp"
#include "io/dxf_write/roundtrip_prep.hpp"
#include "render/clip.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Tags = std::span<const doc::RawTag>;
using Index = std::unordered_map<std::uint64_t, std::size_t>;

constexpr std::size_t kMaxClipPoints = 4096;

const doc::dxf_raw::RawRecord* kept(const doc::dxf_raw::RawSections& raw, const Index& index, std::uint64_t h) {
  const auto it = index.find(h);
  return it != index.end() && it->second < raw.objects.size() ? &raw.objects[it->second] : nullptr;
}

// The handle of the entry `name` of a dictionary record: only the first
// group 3 of that name directly followed by a 350 or 360 group counts, and
// a handle that does not parse leaves the entry missing.
std::optional<std::uint64_t> entry(Tags tags, std::string_view name) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 3 && doc::text::iequals(tags[i].value, name) && (tags[i + 1].code == 350 || tags[i + 1].code == 360))
      return doc::Handle::parse_hex(dxf::trim(tags[i + 1].value));
  return std::nullopt;
}

const doc::dxf_raw::RawRecord* entry_record(const doc::dxf_raw::RawSections& raw, const Index& index,
                                            const doc::dxf_raw::RawRecord* dictionary, std::string_view name) {
  if (!dictionary) return nullptr;
  const auto h = entry(dictionary->tags, name);
  return h ? kept(raw, index, *h) : nullptr;
}

std::optional<std::uint64_t> own_xdictionary(Tags tags) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 102 && doc::text::iequals(tags[i].value, "{ACAD_XDICTIONARY") && tags[i + 1].code == 360)
      return doc::Handle::parse_hex(dxf::trim(tags[i + 1].value));
  return std::nullopt;
}

std::optional<double> parsed(const doc::RawTag& tag) {
  double v = 0;
  if (!dxf::parse_real_text(dxf::trim(tag.value), v)) return std::nullopt;
  return v;
}

// The first group of the code when it parses, finite or not.
std::optional<double> first_parsed(Tags tags, std::int32_t code) {
  for (const auto& g : tags)
    if (g.code == code) return parsed(g);
  return std::nullopt;
}

bool near(double v, double target) { return std::abs(v - target) <= 1e-9; }

bool differ(double a, double b) { return std::abs(a - b) > 1e-9 * (std::max(std::abs(a), std::abs(b)) + 1); }

// The polygon and compare lists of the inverted-clip round-trip record; none
// when there is no such record or it is damaged.
struct RoundTrip {
  std::vector<doc::Vec2> polygon;
  std::vector<doc::Vec2> compare;
};

std::optional<RoundTrip> round_trip(const doc::dxf_raw::RawSections& raw, const Index& index,
                                    const doc::dxf_raw::RawRecord& filter) {
  const auto xd = own_xdictionary(filter.tags);
  const doc::dxf_raw::RawRecord* rec =
      entry_record(raw, index, xd ? kept(raw, index, *xd) : nullptr, "ACAD_XREC_ROUNDTRIP");
  if (!rec || !doc::text::iequals(rec->record_type, "XRECORD")) return std::nullopt;
  RoundTrip out;
  std::vector<doc::Vec2>* current = nullptr;
  const Tags tags = rec->tags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 102) {
      if (doc::text::iequals(tags[i].value, "ACAD_INVERTEDCLIP_ROUNDTRIP")) current = &out.polygon;
      else if (doc::text::iequals(tags[i].value, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE")) current = &out.compare;
      else current = nullptr;
      continue;
    }
    if (tags[i].code != 10 || i + 1 >= tags.size() || tags[i + 1].code != 20 || !current) continue;
    if (current->size() >= kMaxClipPoints) return std::nullopt;
    const auto x = parsed(tags[i]);
    const auto y = parsed(tags[i + 1]);
    if (!x || !y) return std::nullopt;
    current->push_back({*x, *y});
  }
  return out;
}

// The transform of the filter's 40 groups: none at all is the identity;
// exactly 24 are two matrices, the second of which must be the identity.
std::optional<PlanarTransform> filter_transform(Tags tags) {
  std::vector<double> values;
  for (const auto& g : tags)
    if (g.code == 40) values.push_back(parsed(g).value_or(std::numeric_limits<double>::quiet_NaN()));
  if (values.empty()) return PlanarTransform{};
  if (values.size() != 24) return std::nullopt;
  std::array<double, 12> a{};
  std::array<double, 12> b{};
  std::copy_n(values.begin(), 12, a.begin());
  std::copy_n(values.begin() + 12, 12, b.begin());
  const auto ta = planar_transform(a);
  const auto tb = planar_transform(b);
  if (!ta || !tb) return std::nullopt;
  if (!near(tb->a, 1) || !near(tb->d, 1) || !near(tb->c, 0) || !near(tb->e, 0) || !near(tb->b, 0) || !near(tb->f, 0))
    return std::nullopt;
  return ta;
}

}  // namespace

std::optional<double> first_real(Tags groups, std::int32_t code) {
  const auto v = first_parsed(groups, code);
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

std::optional<std::vector<doc::Vec2>> filter_boundary_points(Tags groups, std::size_t count) {
  if (count > kMaxClipPoints) return std::nullopt;
  std::vector<doc::Vec2> out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 10) continue;
    if (i + 1 >= groups.size() || groups[i + 1].code != 20 || out.size() >= count) return std::nullopt;
    double x = 0, y = 0;
    if (!dxf::parse_real_text(dxf::trim(groups[i].value), x) || !dxf::parse_real_text(dxf::trim(groups[i + 1].value), y))
      return std::nullopt;
    out.push_back({x, y});
  }
  if (out.size() != count) return std::nullopt;
  return out;
}

std::optional<PlanarTransform> planar_transform(const std::array<double, 12>& m) {
  const auto small = [](double v) { return std::abs(v) <= 1e-9; };
  if (!small(m[2]) || !small(m[6]) || !small(m[8]) || !small(m[9]) || !small(m[11]) || !near(m[10], 1))
    return std::nullopt;
  for (const double v : {m[0], m[1], m[3], m[4], m[5], m[7]})
    if (!std::isfinite(v)) return std::nullopt;
  return PlanarTransform{m[0], m[4], m[1], m[5], m[3], m[7]};
}

std::optional<std::pair<doc::Handle, doc::ClipBoundary>> clip_from_spatial_filter(
    const doc::dxf_raw::RawSections& raw, const std::unordered_map<std::uint64_t, std::size_t>& index,
    doc::Handle handle) {
  const auto extras = raw.entity_extras.find(handle.value);
  if (extras == raw.entity_extras.end() || !extras->second.has_xdictionary) return std::nullopt;
  const auto* dict = kept(raw, index, extras->second.xdictionary);
  const auto* filter = entry_record(raw, index, entry_record(raw, index, dict, "ACAD_FILTER"), "SPATIAL");
  if (!filter || !doc::text::iequals(filter->record_type, "SPATIAL_FILTER")) return std::nullopt;
  const Tags tags = filter->tags;

  const auto count = first_real(tags, 70);
  if (!count) return std::nullopt;
  const double n = std::trunc(*count);
  if (n < 2 || n > static_cast<double>(kMaxClipPoints)) return std::nullopt;
  for (const std::int32_t code : {210, 220})
    if (const auto v = first_real(tags, code); v && !near(*v, 0)) return std::nullopt;
  if (const auto z = first_real(tags, 230); z && !near(*z, 1)) return std::nullopt;
  // Front and back clipping planes have no place in a 2D clip.
  for (const std::int32_t code : {72, 73})
    if (const auto v = first_real(tags, code); v && *v != 0) return std::nullopt;
  // The first matrix is the inverse of the reference's block transform: it
  // takes the stored boundary back into block coordinates.
  const auto transform = filter_transform(tags);
  if (!transform) return std::nullopt;
  const auto boundary = filter_boundary_points(tags, static_cast<std::size_t>(n));
  if (!boundary) return std::nullopt;

  // An inverted clip leaves its round-trip record in the filter's own
  // extension dictionary; it counts only while it still matches the filter.
  std::optional<RoundTrip> rt = round_trip(raw, index, *filter);
  if (rt) {
    bool matches = rt->compare.size() == boundary->size() && rt->polygon.size() >= 2;
    for (std::size_t i = 0; matches && i < boundary->size(); ++i)
      matches = !differ(rt->compare[i].x, (*boundary)[i].x) && !differ(rt->compare[i].y, (*boundary)[i].y);
    if (!matches) rt.reset();
  }

  doc::ClipBoundary clip;
  clip.points = rt ? std::move(rt->polygon) : *boundary;
  if (clip.points.size() < 2 || clip.points.size() > kMaxClipPoints) return std::nullopt;
  for (auto& p : clip.points) {
    const PlanarTransform& t = *transform;
    p = {t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  }
  const auto enabled = first_real(tags, 71);
  clip.enabled = !(enabled && *enabled == 0);
  const auto inverted = first_real(tags, 290);
  clip.inverted = rt.has_value() || (inverted && *inverted != 0);
  if (!render::ClipRegion::create(clip.polygon())) return std::nullopt;
  return std::pair{handle, std::move(clip)};
}

void read_extension_dictionaries(doc::Document& document) {
  if (!document.raw_sections || document.raw_sections->objects.empty()) return;
  const Index index = dxf_raw::kept_record_index(document.raw_sections->objects);
  std::vector<std::pair<doc::Handle, doc::ClipBoundary>> items;
  for (const auto& [handle, data] : document.raw_sections->entity_extras)
    if (data.has_xdictionary)
      if (auto found = clip_from_spatial_filter(*document.raw_sections, index, doc::Handle{handle}))
        items.push_back(std::move(*found));
  if (items.empty()) return;
  std::vector<doc::Handle> moved;
  auto set_clip = [](doc::ClipBoundary clip) {
    return [clip = std::move(clip)](doc::Entity& e) {
      if (auto* insert = doc::get_if<doc::Insert>(&e.kind)) insert->clip = clip;
    };
  };
  auto is_insert_in = [](const doc::Store& store, doc::Handle h) {
    const auto* rec = store.get(h);
    return rec && doc::holds_alternative<doc::Insert>((*rec)->kind);
  };
  for (auto& [h, clip] : items) {
    bool in_space = is_insert_in(document.model, h);
    for (const auto& l : document.layouts) in_space = in_space || is_insert_in(l.entities, h);
    if (in_space) {
      if (document.update_entity(h, set_clip(clip))) moved.push_back(h);
      continue;
    }
    for (auto& [name, block] : document.blocks) {
      if (!is_insert_in(block->entities, h)) continue;
      if (doc::make_mut(block).entities.update(h, set_clip(clip))) moved.push_back(h);
      break;
    }
  }
  auto& raw = doc::make_mut(document.raw_sections);
  std::unordered_set<doc::Handle> removed;
  for (const doc::Handle h : moved) dxf_raw::xdictionary_handles(raw, index, h, removed);
  remove_objects_by_handle(raw.objects, removed);
}

}  // namespace plandrix::io::dxf_read
