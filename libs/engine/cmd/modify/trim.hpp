#pragma once

// Trimming one object at cutting edges: the cutting geometry of the target
// space, the per-kind cut (lines, circles, arcs, light polylines) and the
// writing of what is left back into the drawing, the first piece under the
// object's own handle and further pieces as new objects beside it.

#include <expected>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {
class Session;
class SpatialIndex;
}

namespace plandrix::engine::cmd::modify {

// Where an object is held: a space (model space or a layout's paper
// space), or else the block definition of that name.
struct Holder {
    std::optional<doc::Space> space;
    std::string block;
    friend bool operator==(const Holder&, const Holder&) = default;
};

// The holder of the handle; none when no store holds it.
std::optional<Holder> holder_of(const doc::Document& document, doc::Handle handle);
// Adds the entity at the end of the holder's drawing order under the next
// handle of the handle seed (no layer is created).
std::expected<doc::Handle, CommandError> add_to_holder(doc::Document& document, const Holder& holder,
                                                        doc::Common common, doc::EntityKind kind);
// Takes the object out of its holder.
void remove_from_holder(doc::Document& document, const Holder& holder, doc::Handle handle);

// The cutting edges of a trim or the boundary edges of an extend.
struct EdgeSet {
    // Absent: every shown object of the target space but the object itself;
    // present: only these (an empty list means no edges at all).
    std::optional<std::span<const doc::Handle>> handles;
    // Lines, arcs and open light polylines count as extended.
    bool extend = false;
};

// An angle reduced into [0, 2π); non-finite angles give 0.
double norm_angle(double a);

// The full circle as a segment: counter-clockwise from 0 to just short of 2π,
// so that its two ends never normalise to the same angle.
geom::Segment full_circle_segment(doc::Vec2 centre, double radius);

// The cutting geometry of the target space; `exclude` never cuts.
std::expected<std::vector<geom::Segment>, CommandError> cutting_segments(const Session& session,
                                                                         const EdgeSet& edges,
                                                                         doc::Handle exclude);

// Writes `pieces` in place of the object: none removes it; the first keeps
// the handle, common properties and drawing place; each further piece is a
// new object with the next handle and a copy of the common properties, in
// the same space or block. Answers [handle, new handles...] (empty when
// removed).
std::expected<std::vector<doc::Handle>, CommandError> replace_with_pieces(Session& session, doc::Handle handle,
                                                                          std::vector<doc::EntityKind> pieces);

// The target space's index as it stood before a run of trims, and the handle
// seed then. While a run only trims (objects shrink or go, pieces come with
// new handles), an edge that meets a trimmed object is offered by this index
// or carries a newer handle, so one snapshot serves every pick of the run.
struct EdgeSnapshot {
    std::shared_ptr<const SpatialIndex> index;
    std::uint64_t seed_before = 0;
};

// A snapshot for a run of trims against every shown object (no edge list,
// edges not extended) in a space large enough to be indexed; none otherwise.
std::optional<EdgeSnapshot> snapshot_edges(const Session& session, const EdgeSet& edges);

// Cuts the object away between the cutting points on either side of the
// pick; answers the handles of what is left, the object's own first. A
// snapshot taken before the run spares searching the space again.
std::expected<std::vector<doc::Handle>, CommandError> trim_object(Session& session, doc::Handle handle,
                                                                  doc::Vec2 pick, const EdgeSet& edges,
                                                                  const EdgeSnapshot* snapshot = nullptr);

// The per-kind cuts; each answers the pieces left, start side first.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_line(const doc::Line& line,
                                                                    std::span<const geom::Segment> cuts,
                                                                    doc::Vec2 pick);
std::expected<std::vector<doc::EntityKind>, CommandError> trim_circle(const doc::Circle& circle,
                                                                      std::span<const geom::Segment> cuts,
                                                                      doc::Vec2 pick);
std::expected<std::vector<doc::EntityKind>, CommandError> trim_arc(const doc::Arc& arc,
                                                                   std::span<const geom::Segment> cuts,
                                                                   doc::Vec2 pick);
std::expected<std::vector<doc::EntityKind>, CommandError> trim_polyline(const doc::LwPolyline& polyline,
                                                                        std::span<const geom::Segment> cuts,
                                                                        doc::Vec2 pick);

std::expected<std::vector<doc::EntityKind>, CommandError> trim_ellipse(const doc::Ellipse& ellipse,
                                                                       std::span<const geom::Segment> cuts,
                                                                       doc::Vec2 pick);

// An open spline loses the part between the crossings on either side of
// the pick; a closed one goes to `trim_closed_spline`.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_spline(const geom::Spline& spline,
                                                                      std::span<const geom::Segment> cuts,
                                                                      doc::Vec2 pick);

// What is left of a closed spline cut at the ascending parameters `cuts`
// (without repeats) when the span holding the pick parameter goes: the rest
// as one open spline running across the seam.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_closed_spline(const geom::Spline& spline,
                                                                             const std::vector<double>& cuts,
                                                                             double pick_param);

// The parameters where a curve sampled at the increasing parameters `ts`
// crosses the cutting segments: chord crossings refined by 60 bisection
// steps where the curve changes side of the segment.
std::vector<double> crossing_params(const std::vector<double>& ts, const std::function<doc::Vec2(double)>& point,
                                    std::span<const geom::Segment> cuts);

// The part of a path of segments between two distances along it, as
// polyline vertices (widths 0, bulges of the kept arc parts).
std::vector<geom::PolyVertex> sub_polyline(std::span<const geom::Segment> path, double from, double to);

// The length of one path segment (arcs by radius × sweep).
double segment_length(const geom::Segment& segment);

// Where along the path the point nearest to `p` lies; of equally near
// segments the earlier wins.
double path_distance_of(std::span<const geom::Segment> path, doc::Vec2 p);

// The offset of direction `angle` from `start` along a counter-clockwise
// sweep; a direction outside the sweep counts at the end it is angularly
// nearer to (0 or `sweep`).
double offset_in_sweep(double angle, double start, double sweep);

}  // namespace plandrix::engine::cmd::modify
