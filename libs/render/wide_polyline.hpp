#pragma once

// Light polylines with widths drawn as filled bands: plain width strips, and
// bands cut into dashes and dots by a linetype pattern.

#include <optional>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/linetype.hpp"
#include "doc/vec.hpp"

namespace plandrix::render {

// Triangles of the band of a wide polyline: each segment, straight or
// bulged (arcs at the chord `tolerance`), becomes a strip whose width runs
// linearly from the segment's start width to its end width, taken from its
// starting vertex (or the constant width when that is above 0). Strips are
// not joined: each ends square to its own last direction. Three points per
// triangle, six per quad.
std::vector<doc::Vec2> polyline_width_strips(const doc::LwPolyline& polyline, double tolerance);

// One point of a widened centre line.
struct WidthSample {
    doc::Vec2 position;
    // Unit direction of travel; zero where it is undefined.
    doc::Vec2 direction;
    double half_width = 0.0;
    // Along the path from its start.
    double distance = 0.0;
    friend bool operator==(const WidthSample&, const WidthSample&) = default;
};

// Samples in order of increasing distance.
using WidthPath = std::vector<WidthSample>;

struct DashedWidePolyline {
    // Three points per triangle, six per quad of a dash.
    std::vector<doc::Vec2> triangles;
    // One point (a dot on a band of width 0) or two (a line across the band).
    std::vector<std::vector<doc::Vec2>> dots;
    // One per dash, through the positions of its samples.
    std::vector<std::vector<doc::Vec2>> centre_lines;
};

// Most triangle points a dashed band yields; it stops after the dash that
// passes this.
inline constexpr std::size_t kMaxDashedBandPoints = 6'000'000;

// The band of a wide polyline cut by `pattern`: dashes become filled parts of
// the band, dots lines across it. The pattern starts again at every vertex
// unless the polyline's linetype generation runs it on over the vertices. A
// pattern that cannot be used on a path (too short against `dash_tolerance`,
// or the path too long for it) leaves that path one solid band.
DashedWidePolyline dashed_wide_polyline(const doc::LwPolyline& polyline, double tolerance,
                                        const doc::Linetype& pattern, double linetype_scale,
                                        double dash_tolerance);

// The path at `distance`, interpolated between the samples around it and
// clamped to the path's ends; none for an empty path.
std::optional<WidthSample> sample_width_path(const WidthPath& path, double distance);

}  // namespace plandrix::render
