#pragma once

// The boundary search around a picked point: the loops of a hatch that fills
// the area the user pointed into, the outer boundary first, then the islands
// inside it, each loop naming the objects it came from.

#include <expected>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/command_error.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch {

// The tolerances of one search, all derived from the size (width + height)
// of the space's extents, and the gap tolerance from HPGAPTOL.
struct BoundaryTolerances {
    // Curves are flattened to this; also how far open ends snap.
    double flatten = 0.0;
    // Points this close coincide.
    double eps = 0.0;
    // How far an island point may lie outside the outer boundary when it
    // is this close to one of its vertices.
    double on_boundary = 0.0;
    // An island whose area differs from the outer boundary's by less than
    // this is the outer boundary itself.
    double same_area = 0.0;
    // The widest gap between curve ends that still closes a boundary.
    double gap = 0.0;
};

BoundaryTolerances boundary_tolerances(double size, const doc::Header& header);

// HPGAPTOL as an integer, a real or a decimal text, clamped to 0 … 5000; 0
// when missing or not finite.
double hatch_gap_tolerance(const doc::Header& header);

// The box of the space's entities as `Document::extents` measures it. For a
// space large enough to have a spatial index the boxes come from the index,
// each entity group measured once and remembered while it is unchanged, so
// that repeated searches in a large drawing do not measure it all again.
geom::Extents space_extents(const doc::Document& document, const doc::Space& space);

// The loops around (x, y) in the current drawing space: the outer loop
// (outer, sourced by the objects along it), then the closed objects inside
// it in drawing order, then the islands formed by open curves. Only the
// objects near the area are measured: the search looks in a window around
// the point that grows until nothing outside it can change the area found,
// which is then the area a scan of the whole space gives. Fails with
// "no active document" or "Valid hatch boundary not found.".
std::expected<std::vector<doc::HatchLoop>, CommandError> find_hatch_boundary(const Session& session, double x,
                                                                             double y);

}  // namespace plandrix::engine::cmd::hatch
