#include "engine/cmd/modify/fillet_pline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/curve_query.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "geom/intersect.hpp"

namespace plandrix::engine::cmd::modify::fillet {

namespace {

constexpr const char* kStraightOnly = "Fillet and chamfer work on straight polyline segments.";

bool straight(double bulge) { return std::abs(bulge) < 1e-12; }

// One segment per vertex index (a zero-length segment keeps its place, so
// that segment i always starts at vertex i).
std::vector<geom::Segment> indexed_segments(const doc::LwPolyline& pl) {
    const auto& vs = pl.vertices;
    const std::size_t n = vs.size();
    const std::size_t k = n == 0 ? 0 : (pl.closed ? n : n - 1);
    std::vector<geom::Segment> out;
    for (std::size_t i = 0; i < k; ++i) {
        const doc::Vec2 p = vs[i].p;
        const doc::Vec2 q = vs[(i + 1) % n].p;
        if (!straight(vs[i].bulge)) {
            if (const auto arc = geom::arc_from_bulge(p, q, vs[i].bulge)) {
                const geom::CircularArc& c = arc->arc;
                out.push_back({geom::Segment::Arc{arc->ccw, c.centre, c.radius, c.start_angle, c.end_angle}});
                continue;
            }
        }
        out.push_back({geom::Segment::Line{p, q}});
    }
    return out;
}

// The polyline run the other way: vertex order reversed, each bulge moved to
// the vertex that now starts its segment and negated, widths swapped.
doc::LwPolyline reversed(const doc::LwPolyline& pl) {
    doc::LwPolyline out = pl;
    const std::size_t n = pl.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const geom::PolyVertex& src = pl.vertices[n - 1 - i];
        geom::PolyVertex& dst = out.vertices[i];
        dst.p = src.p;
        if (i + 1 < n) {
            const geom::PolyVertex& seg = pl.vertices[n - 2 - i];
            dst.bulge = -seg.bulge;
            dst.start_width = seg.end_width;
            dst.end_width = seg.start_width;
        } else {
            dst.bulge = 0.0;
            dst.start_width = 0.0;
            dst.end_width = 0.0;
        }
    }
    return out;
}

std::expected<void, CommandError> write_polyline(Session& session, doc::Handle handle, const doc::LwPolyline& pl) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document& document = doc::make_mut(entry->model);
    if (auto done = document.entity_for_edit(handle, [&](doc::Entity& e) { e.kind = pl; }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    return {};
}

// The fillet arc or chamfer line as an object of its own, in the polyline's
// space with the polyline's properties.
std::expected<std::optional<doc::Handle>, CommandError> add_corner_object(Session& session, doc::Handle polyline,
                                                                          const CornerCut& cut) {
    auto source = entity_clone(session, polyline);
    if (!source) return std::unexpected(source.error());
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::EntityKind kind;
    if (const auto arc = geom::arc_from_bulge(cut.first, cut.second, cut.bulge); arc && !straight(cut.bulge)) {
        const geom::CircularArc& c = arc->arc;
        kind = doc::Arc{{c.centre.x, c.centre.y, 0}, c.radius, c.start_angle, c.end_angle};
    } else if ((cut.first - cut.second).length() > 1e-12) {
        kind = doc::Line{{cut.first.x, cut.first.y, 0}, {cut.second.x, cut.second.y, 0}};
    } else {
        return std::optional<doc::Handle>{};
    }
    return add_beside(session, doc::make_mut(entry->model), polyline, source->common, std::move(kind));
}

// Without trimming the arc or line is an object of its own.
std::expected<PolylineCornerOutcome, CommandError> separate(Session& session, doc::Handle polyline,
                                                            const CornerCut& cut) {
    auto added = add_corner_object(session, polyline, cut);
    if (!added) return std::unexpected(added.error());
    return PolylineCornerOutcome{true, *added};
}

// The cut between legs a and b with the first distance on the leg picked
// first; answered as (point on a, point on b, bulge for travel from a to b).
std::expected<CornerCut, CommandError> ordered_cut(doc::Vec2 corner, const CornerLeg& a, const CornerLeg& b,
                                                   bool a_first, double radius, const CornerMode& mode) {
    auto cut = a_first ? corner_cut(corner, a, b, radius, mode) : corner_cut(corner, b, a, radius, mode);
    if (cut && !a_first) *cut = CornerCut{cut->second, cut->first, -cut->bulge};
    return cut;
}

std::expected<PolylineCornerOutcome, CommandError> finish(Session& session, doc::Handle handle,
                                                          const doc::LwPolyline& pl) {
    if (auto done = write_polyline(session, handle, pl); !done) return std::unexpected(done.error());
    return PolylineCornerOutcome{true, handle};
}

std::expected<PolylineCornerOutcome, CommandError> two_segment_corner(Session& session, doc::Handle handle,
                                                                      const doc::LwPolyline& pl, doc::Vec2 p1,
                                                                      doc::Vec2 p2, double radius,
                                                                      const CornerMode& mode, bool trim) {
    const std::vector<geom::Segment> segs = indexed_segments(pl);
    const auto u = nearest_segment(segs, p1);
    const auto w = nearest_segment(segs, p2);
    if (!u || !w) return std::unexpected(CommandError::plain("Select two segments."));
    if (*u == *w) return std::unexpected(CommandError::plain("Select two different segments of the polyline."));
    const std::size_t r = segs.size();
    const std::size_t U = *u;
    const std::size_t W = *w;
    std::size_t F = 0;
    std::size_t S = 0;
    bool adjacent = true;
    const auto next = [&](std::size_t i, std::size_t step) -> std::optional<std::size_t> {
        if (pl.closed) return (i + step) % r;
        if (i + step < r) return i + step;
        return std::nullopt;
    };
    if (next(U, 1) == W) {
        F = U, S = W;
    } else if (next(W, 1) == U) {
        F = W, S = U;
    } else if (next(U, 2) == W) {
        F = U, S = W, adjacent = false;
    } else if (next(W, 2) == U) {
        F = W, S = U, adjacent = false;
    } else {
        return std::unexpected(CommandError::plain("The segments must be adjacent or separated by one segment."));
    }
    const auto& v = pl.vertices;
    const std::size_t n = v.size();
    if (!straight(v[F].bulge) || !straight(v[S].bulge)) return std::unexpected(CommandError::plain(kStraightOnly));
    const doc::Vec2 f_start = v[F].p;
    const doc::Vec2 s_end = v[(S + 1) % n].p;
    doc::Vec2 corner = v[(F + 1) % n].p;
    if (!adjacent) {
        const auto hit = geom::line_line_intersection(f_start, v[(F + 1) % n].p, v[S].p, s_end);
        if (!hit) return std::unexpected(CommandError::plain("The segments are parallel."));
        corner = hit->point;
    }
    const CornerLeg f_leg = corner_leg(corner, f_start);
    const CornerLeg s_leg = corner_leg(corner, s_end);
    const bool in_order = U == F;
    auto cut = ordered_cut(corner, f_leg, s_leg, in_order, radius, mode);
    if (!cut) return std::unexpected(cut.error());
    if (!trim) return separate(session, handle, *cut);
    std::vector<geom::PolyVertex> order = v;
    std::size_t k = F;
    std::size_t s_index = S;
    if (pl.closed) {
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(F), order.end());
        s_index = (S + n - F) % n;
        k = 0;
    }
    const double sw = k + 1 < order.size() ? order[k + 1].start_width : 0.0;
    const double ew = k + 1 < order.size() ? order[k + 1].end_width : 0.0;
    std::vector<geom::PolyVertex> out(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k + 1));
    push_vertex(out, {cut->first, cut->bulge, sw, ew});
    push_vertex(out, {cut->second, 0.0, sw, ew});
    for (std::size_t i = s_index + 1; i < order.size(); ++i) push_vertex(out, order[i]);
    doc::LwPolyline result = pl;
    result.vertices = std::move(out);
    return finish(session, handle, result);
}

std::expected<PolylineCornerOutcome, CommandError> line_segment_corner(
    Session& session, doc::Handle pl_handle, const doc::LwPolyline& source, doc::Vec2 pl_pick, doc::Vec2 a,
    doc::Vec2 b, doc::Handle line_handle, doc::Vec2 line_pick, bool polyline_first, double radius,
    const CornerMode& mode, bool trim) {
    const std::vector<geom::Segment> segs = indexed_segments(source);
    const auto i = nearest_segment(segs, pl_pick);
    if (!i) return std::unexpected(CommandError::plain("Select a polyline segment."));
    if (source.closed || (*i != 0 && *i + 1 != segs.size()))
        return std::unexpected(
            CommandError::plain("A line fillets or chamfers with an end segment of an open polyline."));
    bool at_start = false;
    if (segs.size() == 1) {
        const doc::Vec2 s0 = source.vertices[0].p;
        const doc::Vec2 s1 = source.vertices[1].p;
        if (const auto hit = geom::line_line_intersection(a, b, s0, s1))
            at_start = (hit->point - s0).length() < (hit->point - s1).length();
    } else {
        at_start = *i == 0;
    }
    doc::LwPolyline pl = at_start ? reversed(source) : source;
    const std::size_t n = pl.vertices.size();
    if (n < 2) return std::unexpected(CommandError::plain("Select a polyline segment."));
    if (!straight(pl.vertices[n - 2].bulge)) return std::unexpected(CommandError::plain(kStraightOnly));
    const doc::Vec2 p = pl.vertices[n - 2].p;
    const auto hit = geom::line_line_intersection(p, pl.vertices[n - 1].p, a, b);
    if (!hit) return std::unexpected(CommandError::plain("Lines are parallel."));
    const doc::Vec2 x = hit->point;
    const doc::Vec2 kept = (a - x).dot(line_pick - x) >= (b - x).dot(line_pick - x) ? a : b;
    const CornerLeg pl_leg = corner_leg(x, p);
    const CornerLeg line_leg = corner_leg(x, kept);
    auto cut = ordered_cut(x, pl_leg, line_leg, polyline_first, radius, mode);
    if (!cut) return std::unexpected(cut.error());
    if (!trim) return separate(session, pl_handle, *cut);
    const geom::PolyVertex dropped = pl.vertices.back();
    pl.vertices.pop_back();
    push_vertex(pl.vertices, {cut->first, cut->bulge, dropped.start_width, dropped.end_width});
    push_vertex(pl.vertices, {cut->second, 0.0, dropped.start_width, dropped.end_width});
    push_vertex(pl.vertices, {kept, 0.0, dropped.start_width, dropped.end_width});
    if (at_start) pl = reversed(pl);
    if (auto done = write_polyline(session, pl_handle, pl); !done) return std::unexpected(done.error());
    // The line is now part of the polyline.
    doc::Document& document = doc::make_mut(session.current_document()->model);
    if (const auto holder = holder_of(document, line_handle)) remove_from_holder(document, *holder, line_handle);
    return PolylineCornerOutcome{true, pl_handle};
}

}  // namespace

CornerLeg corner_leg(doc::Vec2 corner, doc::Vec2 far_end) {
    const doc::Vec2 d = far_end - corner;
    const double len = d.length();
    return {len < 1e-9 ? doc::Vec2{0, 0} : d * (1.0 / len), len};
}

std::expected<CornerCut, CommandError> corner_cut(doc::Vec2 corner, const CornerLeg& leg1, const CornerLeg& leg2,
                                                  double radius, const CornerMode& mode) {
    const auto zero = [](doc::Vec2 v) { return v.x == 0.0 && v.y == 0.0; };
    if (zero(leg1.direction) || zero(leg2.direction))
        return std::unexpected(CommandError::plain("The segments meet at a kept end; nothing to cut."));
    const doc::Vec2 u1 = leg1.direction;
    const doc::Vec2 u2 = leg2.direction;
    double d1 = 0.0;
    double d2 = 0.0;
    double bulge = 0.0;
    if (!mode.is_fillet()) {
        auto d = chamfer_distances(mode, u1, u2);
        if (!d) return std::unexpected(d.error());
        std::tie(d1, d2) = *d;
    } else if (radius > 1e-12) {
        const double half = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0)) / 2.0;
        if (half < 1e-9 || std::abs(std::numbers::pi / 2 - half) < 1e-9)
            return std::unexpected(CommandError::plain("The segments are parallel or in line."));
        d1 = d2 = radius / std::tan(half);
        const double w = std::atan2(u1.y * u2.x - u1.x * u2.y, -(u1.y * u2.y) - u1.x * u2.x);
        bulge = std::tan(w / 4.0);
    }
    if (d2 > leg2.length + 1e-9 || d1 > leg1.length + 1e-9 || !std::isfinite(d1) || !std::isfinite(d2))
        return std::unexpected(CommandError::plain(mode.is_fillet() ? "Radius is too large."
                                                                    : "The chamfer distances are too large."));
    return CornerCut{corner + u1 * d1, corner + u2 * d2, bulge};
}

std::optional<std::size_t> nearest_segment(std::span<const geom::Segment> segments, doc::Vec2 point) {
    if (segments.empty()) return std::nullopt;
    std::size_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        double d = 0.0;
        if (const auto* line = std::get_if<geom::Segment::Line>(&segments[i].shape);
            line != nullptr && (line->end - line->start).length() * (line->end - line->start).length() <= 1e-18) {
            d = (point - line->start).length();
        } else {
            d = (nearest_point_on_piece(segments[i], point) - point).length();
        }
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

void push_vertex(std::vector<geom::PolyVertex>& list, const geom::PolyVertex& v) {
    if (!list.empty() && (list.back().p - v.p).length() <= 1e-12) {
        list.back().bulge = v.bulge;
        return;
    }
    list.push_back(v);
}

std::expected<PolylineCornerOutcome, CommandError> polyline_segment_corner(Session& session, doc::Handle h1,
                                                                           doc::Vec2 p1, doc::Handle h2,
                                                                           doc::Vec2 p2, double radius,
                                                                           const CornerMode& mode, bool trim) {
    auto first = entity_clone(session, h1);
    if (!first) return std::unexpected(first.error());
    auto second = entity_clone(session, h2);
    if (!second) return std::unexpected(second.error());
    const auto* pl1 = doc::get_if<doc::LwPolyline>(&first->kind);
    const auto* pl2 = doc::get_if<doc::LwPolyline>(&second->kind);
    if (pl1 == nullptr && pl2 == nullptr) return PolylineCornerOutcome{};
    if (entity_locked(session, h1) || entity_locked(session, h2))
        return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const char* const pairing = "A polyline fillets or chamfers with a line, or with another segment of itself.";
    if (pl1 != nullptr) {
        if (h1 == h2) return two_segment_corner(session, h1, *pl1, p1, p2, radius, mode, trim);
        const auto* line = doc::get_if<doc::Line>(&second->kind);
        if (line == nullptr) return std::unexpected(CommandError::plain(pairing));
        return line_segment_corner(session, h1, *pl1, p1, line->a.xy(), line->b.xy(), h2, p2, true, radius, mode,
                                   trim);
    }
    const auto* line = doc::get_if<doc::Line>(&first->kind);
    if (line == nullptr) return std::unexpected(CommandError::plain(pairing));
    return line_segment_corner(session, h2, *pl2, p2, line->a.xy(), line->b.xy(), h1, p1, false, radius, mode, trim);
}

}  // namespace plandrix::engine::cmd::modify::fillet
