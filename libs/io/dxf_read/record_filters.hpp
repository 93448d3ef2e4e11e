#pragma once

// Two in-place filters over document lists that the DXF reader and the
// save's round-trip preparation share: empty or trivial tiled-viewport
// configurations, and object records replaced by handle.

#include <unordered_set>
#include <vector>

#include "doc/handle.hpp"
#include "doc/raw_sections.hpp"
#include "doc/views.hpp"

namespace plandrix::io::dxf_read {

// Keeps a configuration with tiles, except an "*Active" one whose only tile
// has a twist of exactly 0.0 (a twist that is not a number counts as a
// twist). Order is kept.
void prune_viewport_configs(std::vector<doc::VportConfig>& configs);

// Removes every record whose handle is in the set; order is kept.
void remove_objects_by_handle(std::vector<doc::dxf_raw::RawRecord>& records,
                              const std::unordered_set<doc::Handle>& handles);

}  // namespace plandrix::io::dxf_read
