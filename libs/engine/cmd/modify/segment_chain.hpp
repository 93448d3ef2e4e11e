#pragma once

// An object as a path of straight and circular parts: the chain of an
// entity's geometry, the light-polyline vertices of a chain, and its length,
// parameter at a point and reversal. Joining, path arrays, LENGTHEN, BLEND,
// DIVIDE and MEASURE share this form.

#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine::cmd::modify {

struct SegmentChain {
    std::vector<geom::Segment> segments;
    // The last segment leads back to the first.
    bool closed = false;
    friend bool operator==(const SegmentChain&, const SegmentChain&) = default;
};

// Lines, circles (two half arcs), arcs, ellipses and splines (chords of
// their samples), light and 3D polylines; heights dropped. None for other
// kinds and when no segment results.
std::optional<SegmentChain> geometry_segments(const doc::EntityKind& kind);

// One vertex per segment at its start (bulge from its sweep and direction),
// plus the end of the last segment when the chain is open; widths 0.
std::vector<geom::PolyVertex> segments_to_polyline(const SegmentChain& chain);

// The sum of the segment lengths (arcs by radius × sweep).
double segments_length(std::span<const geom::Segment> segments);

// The index of the segment nearest the point (the earlier on a tie) plus the
// fraction along it of the point's foot; 0 for no segments.
double segments_param_at(std::span<const geom::Segment> segments, doc::Vec2 point);

// The segments in reverse order, each travelled the other way.
SegmentChain segments_reversed(const SegmentChain& chain);

}  // namespace plandrix::engine::cmd::modify
