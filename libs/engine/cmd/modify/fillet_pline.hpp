#pragma once

// Fillet and chamfer of corners that involve a light polyline: two straight
// segments of one polyline (adjacent, or with one segment between), or a
// line and an end segment of an open polyline. The polyline stays one
// object; the line, when there is one, is taken into it.

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/command_error.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine::cmd::modify::fillet {

// One leg of a corner seen from the corner point: its unit direction (zero
// for a leg shorter than 1e-9) and its length.
struct CornerLeg {
    doc::Vec2 direction;
    double length = 0.0;
};
CornerLeg corner_leg(doc::Vec2 corner, doc::Vec2 far_end);

// The cut points on the first and second leg and the bulge of the arc from
// the first to the second (0 for a bevel or a sharp corner).
struct CornerCut {
    doc::Vec2 first;
    doc::Vec2 second;
    double bulge = 0.0;
};
std::expected<CornerCut, CommandError> corner_cut(doc::Vec2 corner, const CornerLeg& leg1, const CornerLeg& leg2,
                                                  double radius, const CornerMode& mode);

// Not a polyline pair (handled = false), or done: the changed polyline
// when trimming, else the added arc or line (none when nothing was added).
struct PolylineCornerOutcome {
    bool handled = false;
    std::optional<doc::Handle> handle;
};
std::expected<PolylineCornerOutcome, CommandError> polyline_segment_corner(Session& session, doc::Handle h1,
                                                                           doc::Vec2 p1, doc::Handle h2,
                                                                           doc::Vec2 p2, double radius,
                                                                           const CornerMode& mode, bool trim);

// The index of the segment nearest the point (the lower index on a tie);
// none without segments.
std::optional<std::size_t> nearest_segment(std::span<const geom::Segment> segments, doc::Vec2 point);

// Appends the vertex, or, when it lies within 1e-12 of the last one, only
// gives the last one its bulge.
void push_vertex(std::vector<geom::PolyVertex>& list, const geom::PolyVertex& v);

}  // namespace plandrix::engine::cmd::modify::fillet
