#pragma once
// The plot style name dictionary: handles of placeholder objects to the plot
// style names that entities and layers refer to by group 390.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dxf/group.hpp"
#include "dxf/tag_reader.hpp"
#include "io/dxf_read/context.hpp"

namespace plandrix::io::dxf_read {

// (name as written, handle trimmed and upper-cased)
using DictionaryEntry = std::pair<std::string, std::string>;

std::vector<DictionaryEntry> dictionary_entries(std::span<const dxf::Group> groups);
std::optional<DictionaryEntry> find_plot_style_entry(const std::vector<DictionaryEntry>& entries);
NameMap read_plot_style_names(const std::vector<dxf::Section>& sections);

}  // namespace plandrix::io::dxf_read
