#pragma once

// The drawing's own plot style tables as the JSON text of its dictionary
// entry: {"version":1,"tables":[...]}, each style written with its name and
// only the settings that differ from their defaults.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/plot_style.hpp"
#include "io/payload/json.hpp"
#include "io/payload/layer_states.hpp"

namespace plandrix::io::payload {

inline constexpr std::size_t kMaxPlotStyleTables = 1000;

// The payload text; none for an empty list.
std::optional<std::string> plot_styles_payload(const std::vector<doc::PlotStyleTable>& tables);

// The tables of a payload text as given (not normalised); refused like
// every payload, for another version or more than 1000 tables.
Read<std::vector<doc::PlotStyleTable>> parse_plot_styles(std::string_view text);

// Replaces the document's tables by those of the text, each normalised and
// those left without a name dropped. A dropped text leaves the document as
// it was and a warning line.
PayloadOutcome read_plot_styles(doc::Document& document, std::string_view text);

}  // namespace plandrix::io::payload
