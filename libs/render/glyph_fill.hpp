#pragma once

// Filled outline glyphs as triangles, from a process-wide cache of
// triangulated glyphs kept at the quality that suits their size on the
// output: full outlines for plots, simplified rings for small text on screen,
// the glyph's box when the whole em is two tolerances across or less.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "doc/vec.hpp"
#include "fonts/glyph_geometry.hpp"

namespace plandrix::render {

// A glyph triangulated in em units (1000 per em).
struct TriangulatedGlyph {
    // Three per triangle.
    std::vector<doc::Vec2> triangles;
    // The rings that were triangulated.
    std::vector<std::vector<doc::Vec2>> rings;
};
using TriangulatedGlyphPtr = std::shared_ptr<const TriangulatedGlyph>;

// Bounds of the glyph fill cache: it is emptied whole before an insertion
// that would pass either.
inline constexpr std::size_t kGlyphFillCacheMaxEntries = 8192;
inline constexpr std::size_t kGlyphFillCacheMaxBytes = 67'108'864;

// What one cached glyph counts against the byte bound.
std::size_t triangulated_glyph_size(const TriangulatedGlyph& glyph);

// Triangles covering stored rings by the non-zero rule; the even-odd ring
// fill takes over for rings too large, too far apart or not finite.
std::vector<doc::Vec2> triangulate_rings(const std::vector<std::vector<doc::Vec2>>& rings);

// The triangulated glyph of a record, at the quality that its map from em
// units to output units (x·(m0, m1) + y·(m2, m3) + (tx, ty)) and the
// tolerance (output units; 0 for full quality) ask for. Never null; empty
// for a glyph whose outline cannot be had or is unusable.
TriangulatedGlyphPtr glyph_fill(const fonts::GlyphRecord& record, const std::array<double, 6>& em_to_output,
                                double tolerance);

// For tests: entries held now, their size sum, and emptying the cache.
std::size_t glyph_fill_cache_entries();
std::size_t glyph_fill_cache_bytes();
void clear_glyph_fill_cache();

}  // namespace plandrix::render
