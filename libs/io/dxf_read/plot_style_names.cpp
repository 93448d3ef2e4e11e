#include "io/dxf_read/plot_style_names.hpp"

#include "dxf/group_list.hpp"
#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

std::vector<DictionaryEntry> dictionary_entries(std::span<const dxf::Group> groups) {
  std::vector<DictionaryEntry> out;
  std::optional<std::string> pending;
  for (const auto& g : groups) {
    if (g.code == 3) {
      pending = g.value.to_text();
    } else if ((g.code == 350 || g.code == 360) && pending) {
      out.emplace_back(std::move(*pending), handle_key(g.value.to_text()));
      pending.reset();
    }
  }
  return out;
}

std::optional<DictionaryEntry> find_plot_style_entry(const std::vector<DictionaryEntry>& entries) {
  for (const auto& e : entries)
    if (iequals(e.first, "ACAD_PLOTSTYLENAME")) return e;
  return std::nullopt;
}

namespace {
std::string first_chars(const std::string& s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}
}  // namespace

NameMap read_plot_style_names(const std::vector<dxf::Section>& sections) {
  NameMap out;
  const dxf::Section* objects = nullptr;
  for (const auto& s : sections)
    if (s.name == "OBJECTS") {
      objects = &s;
      break;
    }
  if (!objects) return out;
  const auto records = dxf::record_spans(objects->groups);
  const dxf::RecordSpan* nod = nullptr;
  for (const auto& r : records)
    if (r.record_type == "DICTIONARY") {
      nod = &r;
      break;
    }
  if (!nod) return out;
  const auto entry = find_plot_style_entry(dictionary_entries(nod->groups.to_vector()));
  if (!entry) return out;
  for (const auto& r : records) {
    if (r.record_type != "ACDBDICTIONARYWDFLT" && r.record_type != "DICTIONARY") continue;
    std::optional<std::string> handle;
    for (std::size_t i = 0; i < r.groups.size(); ++i)
      if (r.groups.code(i) == 5) {
        handle = std::string(dxf::trim(r.groups.to_text(i)));
        break;
      }
    if (!handle || !iequals(*handle, entry->second)) continue;
    const auto entries = dictionary_entries(r.groups.to_vector());
    const std::size_t n = std::min<std::size_t>(entries.size(), 100000);
    for (std::size_t i = 0; i < n; ++i) {
      if (dxf::trim(entries[i].first).empty()) continue;
      out[entries[i].second] = first_chars(entries[i].first, 255);
    }
    break;
  }
  return out;
}

}  // namespace plandrix::io::dxf_read
