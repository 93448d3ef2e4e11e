#pragma once

// Arcs from the inputs of the arc variants: a start point with a centre and
// an included angle or a chord length, or a start and an end point with an
// included angle, a start direction or a radius. Every result runs
// counter-clockwise from its start angle to its end angle (both normalised
// into [0, 2π)); a clockwise request is stored with its ends swapped.
// Degenerate input gives none, never an error: each caller words its own
// message.

#include <optional>

#include "geom/arc.hpp"
#include "geom/vec.hpp"

namespace plandrix::geom {

// The arc about `center` from `start` through the included angle (positive
// counter-clockwise, clamped to one turn either way; a whole turn gives equal
// start and end angles). None for an angle below 1e-12 in size.
std::optional<CircularArc> arc_start_center_angle(Vec2 start, Vec2 center, double angle);

// The arc about `center` from `start` whose chord is |chord| long: the minor
// arc for a positive chord, the major one for a negative chord. None when
// the chord does not fit the circle.
std::optional<CircularArc> arc_start_center_length(Vec2 start, Vec2 center, double chord);

// The arc from `start` to `end` through the included angle (positive
// counter-clockwise); |angle| must lie within (1e-9, 2π − 1e-9).
std::optional<CircularArc> arc_start_end_angle(Vec2 start, Vec2 end, double angle);

// The arc from `start` to `end` that leaves `start` along `direction` (any
// length above 1e-9); none for a direction along the chord.
std::optional<CircularArc> arc_start_end_direction(Vec2 start, Vec2 end, Vec2 direction);

// The arc from `start` counter-clockwise to `end` on a circle of |radius|:
// centre left of start→end (the minor arc) for a positive radius, right of
// it (the major arc) for a negative one. A radius a hair (1e-9) shorter than
// half the chord still counts as half the chord.
std::optional<CircularArc> arc_start_end_radius(Vec2 start, Vec2 end, double radius);

}  // namespace plandrix::geom
