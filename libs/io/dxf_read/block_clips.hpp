#pragma once
// Clips of block references, read from the extension dictionaries the raw
// capture kept: the ACAD_FILTER spatial filter of a reference becomes its own
// clip, and the kept records the clip now stands for are dropped.

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::io::dxf_read {

struct PlanarTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a·x + c·y + e, y' = b·x + d·y + f
};

std::optional<double> first_real(std::span<const doc::RawTag> groups, std::int32_t code);
std::optional<std::vector<doc::Vec2>> clip_points(std::span<const doc::RawTag> groups, std::size_t count);
std::optional<PlanarTransform> planar_transform(const std::array<double, 12>& m);

// The clip that a reference's kept extension dictionary describes; none when
// it has no usable spatial filter.
std::optional<doc::ClipBoundary> read_block_clip(const doc::dxf_raw::RawExtras& entity,
                                                 const doc::dxf_raw::RawSections& raw,
                                                 const std::unordered_map<std::uint64_t, std::size_t>& index);

void read_extension_dictionaries(doc::Document& document);

}  // namespace plandrix::io::dxf_read
