#pragma once
// Clips of block references, read from the extension dictionaries the raw
// capture kept: the ACAD_FILTER spatial filter of a reference becomes its own
// clip, and the kept records the clip now stands for are dropped.

#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::io::dxf_read {

struct PlanarTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a·x + c·y + e, y' = b·x + d·y + f
};

// The first group of the code, when it parses to a finite number.
std::optional<double> first_real(std::span<const doc::RawTag> groups, std::int32_t code);
// Exactly `count` points, one per group 10 directly followed by a group 20;
// none for another number of pairs, a lone 10, a coordinate that does not
// parse, or a count over 4096.
std::optional<std::vector<doc::Vec2>> filter_boundary_points(std::span<const doc::RawTag> groups, std::size_t count);
// One 3x4 matrix that keeps the plane: none when it tilts or moves it out of
// the plane, or a planar entry is not finite.
std::optional<PlanarTransform> planar_transform(const std::array<double, 12>& m);

// The clip that the entity's kept extension dictionary describes through its
// ACAD_FILTER / SPATIAL spatial filter (and the inverted-clip round-trip
// record beside it); none when any step of the chain is missing or the
// filter cannot be a 2D clip.
std::optional<std::pair<doc::Handle, doc::ClipBoundary>> clip_from_spatial_filter(
    const doc::dxf_raw::RawSections& raw, const std::unordered_map<std::uint64_t, std::size_t>& index,
    doc::Handle handle);

void read_extension_dictionaries(doc::Document& document);

}  // namespace plandrix::io::dxf_read
