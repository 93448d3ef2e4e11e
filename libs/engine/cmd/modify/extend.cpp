#include "engine/cmd/modify/extend.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "doc/document.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

constexpr double kTwoPi = 6.283185307179586;

CommandError no_edge() { return CommandError::plain("Object does not intersect an edge."); }

doc::Vec2 unit_or_zero(doc::Vec2 d) {
    const double len = d.length();
    return len <= 1e-9 ? doc::Vec2{0.0, 0.0} : d * (1.0 / len);
}

template <class F>
void for_each_hit(const geom::Segment& seg, std::span<const geom::Segment> bounds, F&& f) {
    for (const geom::Segment& b : bounds) {
        for (const doc::Vec2 p : geom::segment_intersections(seg, b, false)) f(p);
    }
}

std::expected<doc::EntityKind, CommandError> extend_line(const doc::Line& line,
                                                         std::span<const geom::Segment> bounds, doc::Vec2 pick) {
    doc::Vec2 a = line.a.xy();
    doc::Vec2 b = line.b.xy();
    const bool move_b = (pick - a).length() > (pick - b).length();
    doc::Vec2& end = move_b ? b : a;
    const doc::Vec2 other = move_b ? a : b;
    const auto hit = nearest_hit_ahead(end, unit_or_zero(end - other), bounds);
    if (!hit) return std::unexpected(no_edge());
    end = *hit;
    return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}};
}

// The smallest key among candidate angles; a key of 1e-9 or less counts as a
// full turn and the first of equal keys wins.
template <class Key>
double nearest_angle(const std::vector<double>& candidates, Key key) {
    double best = candidates.front();
    double best_key = std::numeric_limits<double>::infinity();
    for (double phi : candidates) {
        double k = key(phi);
        if (k <= 1e-9) k = kTwoPi;
        if (k < best_key) {
            best_key = k;
            best = phi;
        }
    }
    return best;
}

std::expected<doc::EntityKind, CommandError> extend_arc(const doc::Arc& arc, std::span<const geom::Segment> bounds,
                                                        doc::Vec2 pick) {
    const doc::Vec2 c = arc.center.xy();
    const double r = std::abs(arc.radius);
    const double s0 = norm_angle(arc.start);
    const double e0 = norm_angle(arc.end);
    const auto at = [&](double t) { return doc::Vec2{c.x + r * std::cos(t), c.y + r * std::sin(t)}; };
    const double span = norm_angle(e0 - s0);
    const double bound = span <= 1e-9 ? kTwoPi + 1e-12 : span + 1e-12;
    std::vector<double> candidates;
    for_each_hit(full_circle_segment(c, r), bounds, [&](doc::Vec2 p) {
        const double phi = norm_angle(std::atan2(p.y - c.y, p.x - c.x));
        const double rel = norm_angle(phi - s0);
        if (rel > bound && kTwoPi - rel >= 1e-12) candidates.push_back(phi);
    });
    if (candidates.empty()) return std::unexpected(no_edge());
    if ((pick - at(s0)).length() <= (pick - at(e0)).length()) {
        const double s = nearest_angle(candidates, [&](double phi) { return norm_angle(s0 - phi); });
        return doc::Arc{{c.x, c.y, 0.0}, r, norm_angle(s), e0};
    }
    const double e = nearest_angle(candidates, [&](double phi) { return norm_angle(phi - e0); });
    return doc::Arc{{c.x, c.y, 0.0}, r, s0, norm_angle(e)};
}

std::expected<doc::EntityKind, CommandError> extend_polyline(doc::LwPolyline pl,
                                                             std::span<const geom::Segment> bounds, doc::Vec2 pick) {
    const std::size_t n = pl.vertices.size();
    if (pl.closed || n < 2) return std::unexpected(CommandError::plain("Cannot extend that object."));
    const bool last = (pick - pl.vertices[n - 1].p).length() < (pick - pl.vertices[0].p).length();
    const std::size_t v = last ? n - 1 : 0;
    const std::size_t w = last ? n - 2 : 1;
    const std::size_t j = last ? n - 2 : 0;
    const double b = last ? pl.vertices[j].bulge : -pl.vertices[j].bulge;
    const doc::Vec2 pv = pl.vertices[v].p;
    const doc::Vec2 pw = pl.vertices[w].p;
    const auto arc = geom::arc_from_bulge(pw, pv, b);
    if (!arc) {
        const auto hit = nearest_hit_ahead(pv, unit_or_zero(pv - pw), bounds);
        if (!hit) return std::unexpected(no_edge());
        pl.vertices[v].p = *hit;
        return pl;
    }
    const doc::Vec2 centre = arc->arc.centre;
    const double rho = arc->arc.radius;
    const double theta = 4.0 * std::atan(b);
    const double phi_v = norm_angle(std::atan2(pv.y - centre.y, pv.x - centre.x));
    std::optional<std::pair<doc::Vec2, double>> best;
    for_each_hit(full_circle_segment(centre, rho), bounds, [&](doc::Vec2 p) {
        const double phi = norm_angle(std::atan2(p.y - centre.y, p.x - centre.x));
        const double delta = theta > 0.0 ? norm_angle(phi - phi_v) : norm_angle(phi_v - phi);
        if (!(delta > 1e-9 && std::abs(theta) + delta < 6.283185306179586)) return;
        if (!best || delta < best->second) best = std::pair{p, delta};
    });
    if (!best) return std::unexpected(no_edge());
    double bulge = std::tan((std::abs(theta) + best->second) / 4.0);
    if (theta <= 0.0) bulge = -bulge;
    pl.vertices[v].p = best->first;
    pl.vertices[j].bulge = last ? bulge : -bulge;
    return pl;
}

std::expected<doc::EntityKind, CommandError> extend_ellipse(const doc::Ellipse& ellipse,
                                                            std::span<const geom::Segment> bounds, doc::Vec2 pick) {
    const double diff = ellipse.end - ellipse.start;
    double span = std::isfinite(diff) ? std::fmod(diff, kTwoPi) : kTwoPi;
    if (span < 0.0) span += kTwoPi;
    if (!std::isfinite(span) || span >= kTwoPi || span <= 1e-9 || std::abs(span - kTwoPi) <= 1e-9)
        return std::unexpected(CommandError::plain("Cannot extend a closed ellipse."));
    const geom::Ellipse curve{ellipse.center.xy(), ellipse.major.xy(), ellipse.ratio, ellipse.start, ellipse.end};
    const auto at = [&](double t) { return curve.point_at(t); };
    std::vector<double> ts;
    for (int i = 0; i <= 720; ++i) ts.push_back(i * kTwoPi / 720.0);
    std::vector<double> candidates;
    for (const double t : crossing_params(ts, at, bounds)) {
        const double n = norm_angle(t);
        const double rel = norm_angle(n - ellipse.start);
        if (rel > span + 1e-12 && kTwoPi - rel >= 1e-12) candidates.push_back(n);
    }
    if (candidates.empty()) return std::unexpected(no_edge());
    doc::Ellipse out = ellipse;
    out.center.z = 0.0;
    out.major.z = 0.0;
    if ((pick - at(ellipse.start)).length() <= (pick - at(ellipse.end)).length()) {
        out.start = norm_angle(nearest_angle(candidates, [&](double t) { return norm_angle(ellipse.start - t); }));
    } else {
        out.end = norm_angle(nearest_angle(candidates, [&](double t) { return norm_angle(t - ellipse.end); }));
    }
    return out;
}

}  // namespace

std::optional<doc::Vec2> nearest_hit_ahead(doc::Vec2 end, doc::Vec2 u, std::span<const geom::Segment> bounds) {
    if (u.x == 0.0 && u.y == 0.0) return std::nullopt;
    std::optional<doc::Vec2> best;
    double best_d = std::numeric_limits<double>::infinity();
    for_each_hit({geom::Segment::Line{end, end + u * 1e8}}, bounds, [&](doc::Vec2 p) {
        if ((p - end).dot(u) <= 1e-9) return;
        const double d = (p - end).length();
        if (d < best_d) {
            best_d = d;
            best = p;
        }
    });
    return best;
}

std::expected<geom::Spline, CommandError> extend_spline(const geom::Spline& spline,
                                                       std::span<const geom::Segment> bounds, doc::Vec2 pick) {
    if (spline.closed) return std::unexpected(CommandError::plain("Cannot extend a closed spline."));
    if (!geom::nurbs::is_valid(spline)) return std::unexpected(CommandError::plain("Invalid spline."));
    const auto [lo, hi] = geom::nurbs::domain(spline);
    const doc::Vec2 start = geom::nurbs::point_at(spline, lo, lo, hi);
    const doc::Vec2 end = geom::nurbs::point_at(spline, hi, lo, hi);
    const bool at_end = (pick - end).length() <= (pick - start).length();
    const doc::Vec2 b = at_end ? end : start;
    // The probe runs along the derivative, reversed at the start; the
    // nearest crossing ahead by its projection on that derivative wins.
    doc::Vec2 d = geom::nurbs::derivative(spline, at_end ? hi : lo);
    if (!at_end) d = -d;
    if (!(d.x != 0.0 || d.y != 0.0) || !d.is_finite())
        return std::unexpected(CommandError::plain("The spline has no direction at that end."));
    double best = std::numeric_limits<double>::infinity();
    for_each_hit({geom::Segment::Line{b, b + d * 1e8}}, bounds, [&](doc::Vec2 x) {
        const double h = (x - b).dot(d);
        if (h > 1e-9 && h < best) best = h;
    });
    if (!std::isfinite(best)) return std::unexpected(no_edge());
    best /= d.length();
    std::optional<geom::Spline> grown = geom::spline::extend_tangent(spline, at_end, best);
    if (!grown) return std::unexpected(CommandError::plain("Cannot extend that spline."));
    return std::move(*grown);
}

std::expected<doc::EntityKind, CommandError> extended_geometry(const doc::EntityKind& kind,
                                                               std::span<const geom::Segment> bounds,
                                                               doc::Vec2 pick) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) return extend_line(*line, bounds, pick);
    if (const auto* arc = doc::get_if<doc::Arc>(&kind)) return extend_arc(*arc, bounds, pick);
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) return extend_polyline(*pl, bounds, pick);
    if (const auto* ellipse = doc::get_if<doc::Ellipse>(&kind)) return extend_ellipse(*ellipse, bounds, pick);
    if (const auto* spline = doc::get_if<doc::Spline>(&kind)) {
        auto grown = extend_spline(*spline, bounds, pick);
        if (!grown) return std::unexpected(grown.error());
        return doc::EntityKind{std::move(*grown)};
    }
    return std::unexpected(CommandError::plain("Cannot extend that object."));
}

std::expected<void, CommandError> extend_object(Session& session, doc::Handle handle, doc::Vec2 pick,
                                                const EdgeSet& edges) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    if (entity_locked(session, handle)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const doc::Entity* found = find_anywhere(*entry->model, handle);
    if (found == nullptr) return std::unexpected(CommandError::plain("no such object"));
    const doc::EntityKind kind = found->kind;
    auto bounds = cutting_segments(session, edges, handle);
    if (!bounds) return std::unexpected(bounds.error());
    auto grown = extended_geometry(kind, *bounds, pick);
    if (!grown) return std::unexpected(grown.error());
    doc::Document& document = doc::make_mut(entry->model);
    if (auto edited = document.entity_for_edit(handle, [&](doc::Entity& e) { e.kind = std::move(*grown); }); !edited)
        return std::unexpected(CommandError::from_error(edited.error()));
    return {};
}

}  // namespace plandrix::engine::cmd::modify
