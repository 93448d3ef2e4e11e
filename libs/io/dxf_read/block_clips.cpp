#include "io/dxf_read/block_clips.hpp"

#include <cmath>
#include <unordered_set>

#include "doc/text.hpp"
#include "dxf/group.hpp"
#include "io/dxf_read/record_filters.hpp"
#include "io/dxf_write/roundtrip_prep.hpp"

namespace plandrix::io::dxf_read {

namespace {

using Tags = std::span<const doc::RawTag>;
using Index = std::unordered_map<std::uint64_t, std::size_t>;

const doc::dxf_raw::RawRecord* kept(const doc::dxf_raw::RawSections& raw, const Index& index, std::uint64_t h) {
  const auto it = index.find(h);
  return it != index.end() && it->second < raw.objects.size() ? &raw.objects[it->second] : nullptr;
}

// The handle of the entry `name` (ASCII case ignored) of a dictionary record.
std::optional<std::uint64_t> entry(Tags tags, std::string_view name) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 3 && doc::text::iequals(tags[i].value, name) && (tags[i + 1].code == 350 || tags[i + 1].code == 360))
      if (const auto h = doc::Handle::parse_hex(dxf::trim(tags[i + 1].value))) return h;
  return std::nullopt;
}

std::optional<std::uint64_t> own_xdictionary(Tags tags) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 102 && doc::text::iequals(dxf::trim(tags[i].value), "{ACAD_XDICTIONARY") && tags[i + 1].code == 360)
      return doc::Handle::parse_hex(dxf::trim(tags[i + 1].value));
  return std::nullopt;
}

}  // namespace

std::optional<double> first_real(Tags groups, std::int32_t code) {
  for (const auto& g : groups)
    if (g.code == code) {
      double v = 0;
      if (dxf::parse_real_text(dxf::trim(g.value), v) && std::isfinite(v)) return v;
      return std::nullopt;
    }
  return std::nullopt;
}

std::optional<std::vector<doc::Vec2>> clip_points(Tags groups, std::size_t count) {
  if (count >= 4097) return std::nullopt;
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
  if (!small(m[2]) || !small(m[6]) || !small(m[8]) || !small(m[9]) || !small(m[11]) || !(std::abs(m[10] - 1) <= 1e-9))
    return std::nullopt;
  for (const double v : {m[0], m[1], m[3], m[4], m[5], m[7]})
    if (!std::isfinite(v)) return std::nullopt;
  return PlanarTransform{m[0], m[4], m[1], m[5], m[3], m[7]};
}

std::optional<doc::ClipBoundary> read_block_clip(const doc::dxf_raw::RawExtras& entity,
                                                 const doc::dxf_raw::RawSections& raw, const Index& index) {
  if (!entity.has_xdictionary) return std::nullopt;
  const auto* dict = kept(raw, index, entity.xdictionary);
  if (!dict) return std::nullopt;
  const auto filter_dict_handle = entry(dict->tags, "ACAD_FILTER");
  const auto* filter_dict = filter_dict_handle ? kept(raw, index, *filter_dict_handle) : nullptr;
  if (!filter_dict) return std::nullopt;
  const auto filter_handle = entry(filter_dict->tags, "SPATIAL");
  const auto* filter = filter_handle ? kept(raw, index, *filter_handle) : nullptr;
  if (!filter || !doc::text::iequals(filter->record_type, "SPATIAL_FILTER")) return std::nullopt;
  Tags tags = filter->tags;
  std::size_t m = 0;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && dxf::trim(tags[i].value) == "AcDbSpatialFilter") {
      m = i;
      break;
    }
  tags = tags.subspan(m);
  const auto count = first_real(tags, 70);
  if (!count || *count < 0) return std::nullopt;
  auto points = clip_points(tags, static_cast<std::size_t>(*count));
  if (!points) return std::nullopt;
  // The first twelve 40 groups are the inverse of the reference's block
  // transform: they take the stored boundary back into block coordinates.
  std::array<double, 12> matrix{};
  std::size_t k = 0;
  for (const auto& g : tags) {
    if (g.code != 40 || k >= 12) continue;
    double v = 0;
    if (!dxf::parse_real_text(dxf::trim(g.value), v)) return std::nullopt;
    matrix[k++] = v;
  }
  if (k == 12) {
    const auto t = planar_transform(matrix);
    if (!t) return std::nullopt;
    for (auto& p : *points) p = {t->a * p.x + t->c * p.y + t->e, t->b * p.x + t->d * p.y + t->f};
  }
  doc::ClipBoundary clip;
  clip.points = std::move(*points);
  clip.enabled = first_real(tags, 71).value_or(0) != 0;
  // An inverted clip leaves its round-trip record in the filter's own extension dictionary.
  if (const auto xd = own_xdictionary(filter->tags))
    if (const auto* xdict = kept(raw, index, *xd))
      if (const auto rt = entry(xdict->tags, "ACAD_XREC_ROUNDTRIP"))
        if (const auto* rec = kept(raw, index, *rt))
          for (const auto& g : rec->tags)
            if (g.code == 102 && dxf::trim(g.value) == "ACAD_INVERTEDCLIP_ROUNDTRIP") clip.inverted = true;
  return clip;
}

void read_extension_dictionaries(doc::Document& document) {
  if (!document.raw_sections || document.raw_sections->objects.empty()) return;
  const Index index = dxf_raw::kept_record_index(document.raw_sections->objects);
  std::vector<std::pair<doc::Handle, doc::ClipBoundary>> items;
  for (const auto& [handle, data] : document.raw_sections->entity_extras)
    if (auto clip = read_block_clip(data, *document.raw_sections, index))
      items.emplace_back(doc::Handle{handle}, std::move(*clip));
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
