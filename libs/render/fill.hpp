#pragma once

// Filling closed outlines: triangles covering them by the even-odd rule.

#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

// Most fill-triangle corners made from one call.
inline constexpr std::size_t kMaxFillVertices = 6'000'000;

// Three corners per triangle, covering the outlines by the even-odd rule.
// Non-finite points and horizontal edges are ignored. Stops silently at
// `kMaxFillVertices` corners.
std::vector<doc::Vec2> fill_rings(const std::vector<std::vector<doc::Vec2>>& rings);

}  // namespace plandrix::render
