#pragma once

// Polyline vertex lists and their edges: the edges of a vertex range, a
// vertex list built from a chain of pieces, a vertex list reversed with every
// edge keeping its shape, and the ordering of pieces by their distance from a
// point (the nearest-segment pick). Pure functions of their arguments.

#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "doc/vec.hpp"
#include "geom/records.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {

// One edge of a polyline: from p1 to p2, arced by the bulge.
struct BulgeSegment {
    doc::Vec2 p1;
    doc::Vec2 p2;
    double bulge = 0.0;
    friend constexpr bool operator==(const BulgeSegment&, const BulgeSegment&) = default;
};

// The edges from vertex i to vertex (i + 1) mod n for i = first .. last - 1,
// skipping each i whose two vertices are not both in the list. With n the
// vertex count, last = n includes a closed polyline's closing edge and
// last = n - 1 stops at an open one's end.
std::vector<BulgeSegment> polyline_segments_in_range(std::span<const geom::PolyVertex> vertices, std::size_t first,
                                                     std::size_t last, std::size_t n);
// The same for a 3D polyline: z dropped, every edge straight.
std::vector<BulgeSegment> polyline_segments_in_range(std::span<const doc::Vec3> vertices, std::size_t first,
                                                     std::size_t last, std::size_t n);

// Appends one vertex per piece, widths 0: a line's start with bulge 0; an arc
// travelled counter-clockwise from its start angle with bulge tan(sweep/4);
// an arc travelled clockwise from its end angle with bulge -tan(sweep/4). A
// sweep of at most 1e-9 counts as a full turn. The chain's final end point is
// the caller's to add.
void append_piece_vertices(std::vector<geom::PolyVertex>& vertices, std::span<const geom::Segment> pieces);

// The first n vertices (at most the list's size) in reverse order, each
// carrying the edge that now leaves it: bulge negated, widths swapped. An
// open polyline's new last vertex gets bulge 0 and widths 0.
std::vector<geom::PolyVertex> reverse_polyline_vertices(std::span<const geom::PolyVertex> vertices, std::size_t n,
                                                        bool closed);

// The distance from p to the piece: to the nearest point of a line segment
// (its start when it has no length), or of an arc as `geom::arc_closest_point`
// finds it.
double segment_distance(doc::Vec2 p, const geom::Segment& segment);

// Orders a and b by their distance from p, by the IEEE total order of the
// distances (so a distance that is not a number still orders).
std::strong_ordering compare_segment_distance(doc::Vec2 p, const geom::Segment& a, const geom::Segment& b);

// The index of the piece nearest p, the first of equally near ones; none for
// no pieces.
std::optional<std::size_t> nearest_segment(doc::Vec2 p, std::span<const geom::Segment> segments);

}  // namespace plandrix::engine
