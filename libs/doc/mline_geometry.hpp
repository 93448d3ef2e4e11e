#pragma once

// The drawable geometry of a multiline, derived from its vertices, cuts,
// scale, justification and style copy: the direction of each segment, the
// miter vector at each vertex, each element's offset, and the visible element
// runs, caps, joints and fill. Also the making of a new multiline and the
// repair of a style before use.

#include <cstddef>
#include <span>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/mline_style.hpp"
#include "doc/vec.hpp"
#include "geom/segment.hpp"

namespace plandrix::doc {

// A visible straight run of one element line.
struct MLineSpan {
    Vec2 from;
    std::size_t element = 0;  // index into the elements of the style copy
    Vec2 to;
    friend bool operator==(const MLineSpan&, const MLineSpan&) = default;
};

struct MLineGeometry {
    // Element line runs: segment by segment, element by element in style
    // order, and along the segment.
    std::vector<MLineSpan> spans;
    // Cap lines and arcs (start cap, then end cap, each its line before its
    // arcs), then joint lines vertex by vertex.
    std::vector<geom::Segment> segments;
    // Closed outlines to fill: none without a fill, one for an open
    // multiline, two (top and bottom line) for a closed one.
    std::vector<std::vector<Vec2>> fill;
    friend bool operator==(const MLineGeometry&, const MLineGeometry&) = default;
};

// A new multiline through the points (z 0, no cuts) drawn with a copy of the
// style, its caps not suppressed.
MLine make_mline(const MLineStyle& style, std::span<const Vec2> points, bool closed,
                 MLineJustification justification, double scale);

// The style made safe to draw with: elements whose offset is not finite or
// at least 1e12 in magnitude dropped, at most the first 16 kept, one ByLayer
// element at offset 0 when none is left, sorted by offset highest first
// (stable), and cap angles clamped to 10°…170° (90° when not finite).
MLineStyle sanitized(const MLineStyle& style);

// The unit direction of each segment ((0, 0) for one of length ≤ 1e-9): n − 1
// of them for n vertices, n when closed, none below two vertices.
std::vector<Vec2> segment_directions(const MLine& mline);

// One vector per vertex along which the element offsets are measured: the
// left normal on a straight run, lengthened at a turn to 1/cos of half the
// turn (at most 20), slanted by the cap angle at the ends of an open one.
std::vector<Vec2> miters(const MLine& mline);

// Each style element's offset from the vertices after justification and
// scale, in style order.
std::vector<double> element_offsets(const MLine& mline);

// The geometry of a multiline; empty below two vertices or when a vertex is
// not finite.
MLineGeometry mline_geometry(const MLine& mline);

}  // namespace plandrix::doc
