#pragma once

// Linetype patterns along paths: a polyline cut into dashes and dots, the
// dash intervals along a path of known length, and the texts and shapes of a
// pattern placed along a polyline. All in drawing units; the caller gives
// the effective linetype scale and the smallest pattern length worth drawing
// (one output pixel).

#include <optional>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/linetype.hpp"
#include "doc/vec.hpp"
#include "fonts/glyph_geometry.hpp"

namespace plandrix::render {

using Run = std::vector<doc::Vec2>;

// One text or shape element of a pattern, moved to its place on the path.
struct PlacedGlyphs {
    fonts::GlyphGeometry geometry;
};

// A path this many pattern lengths long (or longer) is drawn continuous.
inline constexpr double kMaxPatternRepeats = 50'000.0;
inline constexpr std::size_t kMaxElementChanges = 2'000'000;
inline constexpr std::size_t kMaxDashSpans = 2'000'000;
inline constexpr std::size_t kMaxSpanElements = 3'999'999;
inline constexpr std::size_t kMaxGlyphItems = 10'000;
inline constexpr std::size_t kMaxGlyphPoints = 2'000'000;

// The runs of a polyline drawn with a linetype: one point is a dot, two or
// more a dash. The whole polyline is one run when the pattern is too short
// to draw or the path too long for it.
std::vector<Run> apply_linetype(const std::vector<doc::Vec2>& points, const doc::Linetype& linetype,
                                double scale, double min_length);

// The (start, end) distances of the dashes along a path; none when the path
// is drawn continuous.
std::optional<std::vector<std::pair<double, double>>> linetype_dash_spans(double path_length,
                                                                          const doc::Linetype& linetype,
                                                                          double scale, double min_length);

// The texts and shapes of the pattern placed along the polyline.
std::vector<PlacedGlyphs> linetype_glyphs(const doc::Document& document, const std::vector<doc::Vec2>& points,
                                          const doc::Linetype& linetype, double scale, double min_length);

// The effective scale: `scale` when finite and above 0, else 1.
double effective_linetype_scale(double scale);

}  // namespace plandrix::render
