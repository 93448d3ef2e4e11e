#pragma once

// The plot style tables kept in a drawing, read back from the text of the
// PLANDRIX_PLOTSTYLES entry.

#include <optional>
#include <string_view>
#include <vector>

#include "doc/plot_style.hpp"

namespace plandrix::io::dxf_read {

// The tables of a {"version": 1, "tables": [...]} payload, each cleaned, those
// left without a name dropped; none for any fault (size over 64 MiB, syntax,
// an unknown spelling, another version, more than 1000 tables).
std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles_payload(std::string_view text);

}  // namespace plandrix::io::dxf_read
