#pragma once

// The clipping outline of a block reference. `ClipBoundary::polygon` and
// `ClipBoundary::is_active` are members of the record (entity_kinds.hpp);
// they are defined in clip_boundary.cpp so that extents, drawing, the clip
// commands and the file writers all read a two-point boundary as the same
// rectangle.

#include "doc/entity_kinds.hpp"

namespace plandrix::doc {

// The most points a clipping outline may have.
inline constexpr std::size_t kMaxClipPoints = 4096;

}  // namespace plandrix::doc
