#include "engine/cmd/modify/trim.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"
#include "engine/cmd/modify/piece_links.hpp"
#include "engine/curve_query.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "engine/spatial.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFullSweep = 6.283185307178586;  // 2π − 1e-12
constexpr double kFar = 1e8;

using Pieces = std::vector<doc::EntityKind>;

CommandError no_cut() { return CommandError::plain("Object does not intersect a cutting edge."); }

// The sweep of an arc segment, a vanishing one counting as a full turn.
double arc_sweep(const geom::Segment::Arc& arc) {
    const double sweep = norm_angle(arc.end_angle - arc.start_angle);
    return sweep <= 1e-9 ? kTwoPi : sweep;
}

void add_chords(const std::vector<doc::Vec2>& points, bool closed, std::vector<geom::Segment>& out) {
    for (std::size_t i = 1; i < points.size(); ++i)
        out.push_back({geom::Segment::Line{points[i - 1], points[i]}});
    if (closed && points.size() > 2) out.push_back({geom::Segment::Line{points.back(), points.front()}});
}

geom::Segment lengthened_line(doc::Vec2 a, doc::Vec2 b, bool back, bool ahead) {
    const doc::Vec2 d = b - a;
    const double len = d.length();
    if (len <= 1e-9) return {geom::Segment::Line{a, b}};
    const doc::Vec2 u = d * (1.0 / len);
    return {geom::Segment::Line{back ? a - u * kFar : a, ahead ? b + u * kFar : b}};
}

// An open light polyline taken as extended: its end segments run on (lines)
// or close into their circles (arcs).
void extended_polyline(const doc::LwPolyline& pl, std::vector<geom::Segment>& out) {
    std::vector<geom::Segment> segs = geom::polyline_segments(geom::Polyline{pl.vertices, false});
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == segs.size();
        if (!first && !last) continue;
        if (const auto* line = std::get_if<geom::Segment::Line>(&segs[i].shape)) {
            segs[i] = lengthened_line(line->start, line->end, first, last);
        } else if (const auto* arc = std::get_if<geom::Segment::Arc>(&segs[i].shape)) {
            segs[i] = full_circle_segment(arc->centre, arc->radius);
        }
    }
    out.insert(out.end(), segs.begin(), segs.end());
}

void curve_segments(const doc::Curve& curve, std::vector<geom::Segment>& out) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::Curve::Segment>) {
                out.push_back(c.segment);
            } else if constexpr (std::is_same_v<T, doc::Curve::Circle>) {
                out.push_back(full_circle_segment(c.center, c.radius));
            } else if constexpr (std::is_same_v<T, doc::Curve::Ellipse>) {
                const geom::Ellipse e{c.center, c.major, c.ratio, c.start, c.end};
                std::vector<doc::Vec2> pts;
                geom::ellipse_points(e, c.major.length() * 1e-4, pts);
                add_chords(pts, false, out);
            } else if constexpr (std::is_same_v<T, doc::Curve::Spline>) {
                add_chords(geom::nurbs::tessellate(c.spline, 1e-4), false, out);
            } else if constexpr (std::is_same_v<T, doc::Curve::Infinite>) {
                const doc::Vec2 from = c.ray ? c.base : c.base - c.dir * kFar;
                out.push_back({geom::Segment::Line{from, c.base + c.dir * kFar}});
            } else if constexpr (std::is_same_v<T, doc::Curve::Polygon>) {
                add_chords(c.points, true, out);
            }
        },
        curve.value);
}

void entity_segments(const doc::Entity& e, bool extend, std::vector<geom::Segment>& out) {
    if (extend) {
        if (const auto* line = doc::get_if<doc::Line>(&e.kind)) {
            out.push_back(lengthened_line(line->a.xy(), line->b.xy(), true, true));
            return;
        }
        if (const auto* arc = doc::get_if<doc::Arc>(&e.kind)) {
            out.push_back(full_circle_segment(arc->center.xy(), std::abs(arc->radius)));
            return;
        }
        if (const auto* pl = doc::get_if<doc::LwPolyline>(&e.kind); pl != nullptr && !pl->closed) {
            extended_polyline(*pl, out);
            return;
        }
    }
    for (const doc::Curve& c : doc::curves(e.kind)) curve_segments(c, out);
}

// Sorted, each value more than 1e-9 above the one kept before it.
std::vector<double> sorted_distinct(std::vector<double> values) {
    std::ranges::sort(values);
    std::vector<double> out;
    for (double v : values) {
        if (out.empty() || v - out.back() > 1e-9) out.push_back(v);
    }
    return out;
}

// Whether the counter-clockwise span from angle v to angle x holds `phi`
// (a vanishing span is a full turn).
bool span_holds(double v, double x, double phi) {
    const double g = norm_angle(x - v);
    const double h = norm_angle(phi - v);
    return (g <= 1e-9 ? h <= kTwoPi + 1e-12 : h <= g + 1e-12) || kTwoPi - h < 1e-12;
}

// The crossings of `seg` with every cutting segment, in cutting order.
template <class F>
void for_each_crossing(const geom::Segment& seg, std::span<const geom::Segment> cuts, F&& f) {
    for (const geom::Segment& cut : cuts) {
        for (const doc::Vec2 p : geom::segment_intersections(seg, cut, false)) f(p);
    }
}

double line_param(doc::Vec2 a, doc::Vec2 b, doc::Vec2 p) {
    const doc::Vec2 d = b - a;
    const double l2 = d.dot(d);
    return l2 <= 1e-18 ? 0.0 : (p - a).dot(d) / l2;
}

// The kept cut nearest below and above `at` among sorted values; a value
// equal to `at` counts on neither side.
std::pair<double, double> around(const std::vector<double>& sorted, double at, double lo, double hi) {
    for (double v : sorted) {
        if (v < at) lo = v;
        if (v > at) {
            hi = v;
            break;
        }
    }
    return {lo, hi};
}

}  // namespace

double path_distance_of(std::span<const geom::Segment> path, doc::Vec2 p) {
    double best = std::numeric_limits<double>::infinity();
    double at = 0.0;
    double start = 0.0;
    for (const geom::Segment& seg : path) {
        const double len = segment_length(seg);
        double frac = 0.0;
        doc::Vec2 near;
        if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
            frac = std::clamp(line_param(line->start, line->end, p), 0.0, 1.0);
            near = line->start + (line->end - line->start) * frac;
        } else {
            const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
            const double sweep = arc_sweep(arc);
            frac = offset_in_sweep(std::atan2(p.y - arc.centre.y, p.x - arc.centre.x), arc.start_angle, sweep) / sweep;
            if (!arc.ccw) frac = 1.0 - frac;
            near = seg.point_at(frac);
        }
        const double dist = (near - p).length();
        if (dist < best) {
            best = dist;
            at = start + frac * len;
        }
        start += len;
    }
    return at;
}

double offset_in_sweep(double angle, double start, double sweep) {
    const double off = norm_angle(angle - start);
    if (off <= sweep) return off;
    return (off - sweep) <= (kTwoPi - off) ? sweep : 0.0;
}

double norm_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r >= kTwoPi ? 0.0 : r;
}

geom::Segment full_circle_segment(doc::Vec2 centre, double radius) {
    return {geom::Segment::Arc{true, centre, std::abs(radius), 0.0, kFullSweep}};
}

double segment_length(const geom::Segment& segment) {
    if (const auto* line = std::get_if<geom::Segment::Line>(&segment.shape)) return (line->end - line->start).length();
    const auto& arc = std::get<geom::Segment::Arc>(segment.shape);
    return std::abs(arc.radius) * arc_sweep(arc);
}

namespace {

bool is_edge(const doc::Document& document, const doc::Entity& e, const EdgeSet& edges, doc::Handle exclude) {
    if (e.handle == exclude || !document.is_shown(e)) return false;
    return !edges.handles || std::ranges::find(*edges.handles, e.handle) != edges.handles->end();
}

// The cutting geometry of the edges that may meet `near`: in a large space
// the spatial index offers them, so one trim does not build the segments
// of every object. The segments found are those a full scan finds there;
// only their order may differ, and no result depends on it.
std::expected<std::vector<geom::Segment>, CommandError> cutting_segments_near(const Session& session,
                                                                              const EdgeSet& edges,
                                                                              doc::Handle exclude,
                                                                              const geom::Extents& near,
                                                                              const EdgeSnapshot* snapshot) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    const doc::Space space = session.target_space();
    if (edges.handles) {
        // Listed edges are looked up one by one rather than searched for.
        const doc::Store* store = document.store(space);
        if (store == nullptr) return std::unexpected(CommandError::plain("no such space"));
        std::vector<geom::Segment> out;
        std::set<doc::Handle> seen;
        for (const doc::Handle h : *edges.handles) {
            if (!seen.insert(h).second) continue;
            const doc::Shared<doc::Entity>* e = store->get(h);
            if (e != nullptr && is_edge(document, **e, edges, exclude)) entity_segments(**e, false, out);
        }
        return out;
    }
    if (near.is_empty()) return cutting_segments(session, edges, exclude);
    const double margin = 1e-6 * (1.0 + std::abs(near.max.x - near.min.x) + std::abs(near.max.y - near.min.y));
    geom::Extents rect = near;
    rect.min = rect.min - doc::Vec2{margin, margin};
    rect.max = rect.max + doc::Vec2{margin, margin};
    std::vector<geom::Segment> out;
    if (snapshot != nullptr) {
        const doc::Store* store = document.store(space);
        const auto positions = snapshot->index->query_rect(rect, true);
        if (store == nullptr || !positions) return cutting_segments(session, edges, exclude);
        const auto offer = [&](doc::Handle h) {
            const doc::Shared<doc::Entity>* e = store->get(h);
            if (e != nullptr && is_edge(document, **e, edges, exclude)) entity_segments(**e, false, out);
        };
        for (const std::uint32_t pos : *positions) {
            // The object as it is now, not as the snapshot holds it.
            if (const auto held = snapshot->index->entry(pos)) offer(held->first->handle);
        }
        for (std::uint64_t h = snapshot->seed_before; h < document.handle_seed; ++h) offer(doc::Handle{h});
        return out;
    }
    const auto index = SpatialIndex::for_space(document, space);
    if (index == nullptr) return cutting_segments(session, edges, exclude);
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), rect, true, false)) {
        if (c.entity == nullptr || !is_edge(document, *c.entity, edges, exclude)) continue;
        entity_segments(*c.entity, false, out);
    }
    return out;
}

}  // namespace

std::expected<std::vector<geom::Segment>, CommandError> cutting_segments(const Session& session,
                                                                         const EdgeSet& edges,
                                                                         doc::Handle exclude) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    const doc::Store* store = document.store(session.target_space());
    if (store == nullptr) return std::unexpected(CommandError::plain("no such space"));
    std::vector<geom::Segment> out;
    for (const doc::Entity& e : store->iter()) {
        if (is_edge(document, e, edges, exclude)) entity_segments(e, edges.extend, out);
    }
    return out;
}

std::optional<Holder> holder_of(const doc::Document& document, doc::Handle handle) {
    if (auto space = document.space_of(handle)) return Holder{std::move(space), {}};
    for (const auto& [name, block] : document.blocks) {
        if (block != nullptr && block->entities.contains(handle)) return Holder{std::nullopt, name};
    }
    return std::nullopt;
}

std::expected<doc::Handle, CommandError> add_to_holder(doc::Document& document, const Holder& holder,
                                                        doc::Common common, doc::EntityKind kind) {
    doc::Store* store = nullptr;
    if (holder.space) {
        store = document.store(*holder.space);
    } else if (auto it = document.blocks.find(holder.block); it != document.blocks.end() && it->second != nullptr) {
        store = &doc::make_mut(it->second).entities;
    }
    if (store == nullptr) return std::unexpected(CommandError::plain("no such space"));
    const doc::Handle made{document.handle_seed};
    if (document.handle_seed != doc::Document::kExhaustedSeed) ++document.handle_seed;
    store->insert(doc::Entity{made, std::move(common), std::move(kind)});
    return made;
}

void remove_from_holder(doc::Document& document, const Holder& holder, doc::Handle handle) {
    if (holder.space) {
        document.remove_entity(handle);
    } else if (auto it = document.blocks.find(holder.block); it != document.blocks.end() && it->second != nullptr) {
        doc::make_mut(it->second).entities.remove(handle);
    }
}

std::expected<std::vector<doc::Handle>, CommandError> replace_with_pieces(Session& session, doc::Handle handle,
                                                                          std::vector<doc::EntityKind> pieces) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const std::optional<Holder> holder = holder_of(*entry->model, handle);
    const doc::Entity* found = find_anywhere(*entry->model, handle);
    if (!holder || found == nullptr) {
        if (pieces.empty()) return std::vector<doc::Handle>{};
        return std::unexpected(CommandError::plain("no such object"));
    }
    const doc::Entity before = *found;
    const doc::Common& common = before.common;
    doc::Document& document = doc::make_mut(entry->model);
    if (pieces.empty()) {
        remove_from_holder(document, *holder, handle);
        return std::vector<doc::Handle>{};
    }
    doc::EntityKind first = std::move(pieces.front());
    if (auto edited = document.entity_for_edit(handle, [&](doc::Entity& e) { e.kind = std::move(first); });
        !edited) {
        return std::unexpected(CommandError::from_error(edited.error()));
    }
    std::vector<doc::Handle> out{handle};
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        auto added = add_to_holder(document, *holder, common, std::move(pieces[i]));
        if (!added) return std::unexpected(added.error());
        out.push_back(*added);
    }
    reassociate_dimensions(document, before, out);
    if (const std::size_t n = remove_constraints_of(document.constraints, handle); n > 0)
        session.history(fmt::format("{} constraint(s) of the broken or trimmed object removed.", n));
    return out;
}

std::expected<Pieces, CommandError> trim_line(const doc::Line& line, std::span<const geom::Segment> cuts,
                                              doc::Vec2 pick) {
    const doc::Vec2 a = line.a.xy();
    const doc::Vec2 b = line.b.xy();
    const doc::Vec2 d = b - a;
    std::vector<double> ts;
    for_each_crossing({geom::Segment::Line{a, b}}, cuts, [&](doc::Vec2 p) {
        const double t = line_param(a, b, p);
        if (t > 1e-9 && t < 0.999999999) ts.push_back(t);
    });
    std::ranges::sort(ts);
    const double s = std::clamp(line_param(a, b, pick), 0.0, 1.0);
    const auto [lo, hi] = around(ts, s, 0.0, 1.0);
    if (lo == 0.0 && hi == 1.0) return std::unexpected(no_cut());
    Pieces out;
    const auto flat = [](doc::Vec2 p) { return doc::Vec3{p.x, p.y, 0.0}; };
    if (lo > 0.0) out.push_back(doc::Line{flat(a), flat(a + d * lo)});
    if (hi < 1.0) out.push_back(doc::Line{flat(a + d * hi), flat(b)});
    return out;
}

std::expected<Pieces, CommandError> trim_circle(const doc::Circle& circle, std::span<const geom::Segment> cuts,
                                                doc::Vec2 pick) {
    const doc::Vec2 c = circle.center.xy();
    std::vector<double> raw;
    for_each_crossing(full_circle_segment(c, circle.radius), cuts,
                      [&](doc::Vec2 p) { raw.push_back(norm_angle(std::atan2(p.y - c.y, p.x - c.x))); });
    const std::vector<double> angles = sorted_distinct(std::move(raw));
    if (angles.size() < 2)
        return std::unexpected(CommandError::plain("Circle must intersect cutting edges at two or more points."));
    const double phi = norm_angle(std::atan2(pick.y - c.y, pick.x - c.x));
    double from = angles.back();
    double to = angles.front();
    const std::size_t n = angles.size();
    for (std::size_t i = 1; i <= n; ++i) {
        const double v = angles[i - 1];
        const double x = angles[i % n];
        if (span_holds(v, x, phi)) {
            from = v;
            to = x;
        }
    }
    return Pieces{doc::Arc{{c.x, c.y, 0.0}, std::abs(circle.radius), norm_angle(to), norm_angle(from)}};
}

std::expected<Pieces, CommandError> trim_arc(const doc::Arc& arc, std::span<const geom::Segment> cuts,
                                             doc::Vec2 pick) {
    const doc::Vec2 c = arc.center.xy();
    const double r = std::abs(arc.radius);
    const double s0 = norm_angle(arc.start);
    const double e0 = norm_angle(arc.end);
    double sweep = norm_angle(e0 - s0);
    if (sweep <= 1e-9) sweep = kTwoPi;
    std::vector<double> offs;
    for_each_crossing({geom::Segment::Arc{true, c, r, s0, e0}}, cuts, [&](doc::Vec2 p) {
        const double off = norm_angle(norm_angle(std::atan2(p.y - c.y, p.x - c.x)) - s0);
        if (off > 1e-9 && off < sweep - 1e-9) offs.push_back(off);
    });
    std::ranges::sort(offs);
    // A pick beyond the sweep counts at the end it is angularly nearer to.
    const double q = offset_in_sweep(std::atan2(pick.y - c.y, pick.x - c.x), s0, sweep);
    const auto [lo, hi] = around(offs, q, 0.0, sweep);
    if (lo == 0.0 && hi == sweep) return std::unexpected(no_cut());
    Pieces out;
    if (lo > 0.0) out.push_back(doc::Arc{{c.x, c.y, 0.0}, r, s0, norm_angle(s0 + lo)});
    if (hi < sweep) out.push_back(doc::Arc{{c.x, c.y, 0.0}, r, norm_angle(s0 + hi), e0});
    return out;
}

namespace {

// The signed distance of a point from a cutting segment: from an arc's
// circle, or from the infinite line through a straight segment.
double signed_distance(const geom::Segment& cut, doc::Vec2 q) {
    if (const auto* arc = std::get_if<geom::Segment::Arc>(&cut.shape)) return (q - arc->centre).length() - arc->radius;
    const auto& line = std::get<geom::Segment::Line>(cut.shape);
    const doc::Vec2 d = line.end - line.start;
    return ((q.y - line.start.y) * d.x - (q.x - line.start.x) * d.y) / std::max(d.length(), 1e-300);
}

}  // namespace

std::vector<double> crossing_params(const std::vector<double>& ts, const std::function<doc::Vec2(double)>& point,
                                    std::span<const geom::Segment> cuts) {
    std::vector<double> out;
    for (std::size_t i = 1; i < ts.size(); ++i) {
        const double u = ts[i - 1];
        const double v = ts[i];
        const doc::Vec2 a = point(u);
        const doc::Vec2 b = point(v);
        const geom::Segment chord{geom::Segment::Line{a, b}};
        for (const geom::Segment& cut : cuts) {
            for (const doc::Vec2 p : geom::segment_intersections(chord, cut, false)) {
                double t = u + std::clamp(line_param(a, b, p), 0.0, 1.0) * (v - u);
                double lo = u;
                double hi = v;
                double g_lo = signed_distance(cut, a);
                const double g_hi = signed_distance(cut, b);
                if (std::isfinite(g_lo) && std::isfinite(g_hi) && g_lo * g_hi <= 0.0) {
                    for (int k = 0; k < 60; ++k) {
                        const double mid = (lo + hi) * 0.5;
                        const double g_mid = signed_distance(cut, point(mid));
                        if (g_lo * g_mid <= 0.0) {
                            hi = mid;
                        } else {
                            lo = mid;
                            g_lo = g_mid;
                        }
                    }
                    t = (lo + hi) * 0.5;
                }
                out.push_back(t);
            }
        }
    }
    return out;
}

std::expected<Pieces, CommandError> trim_closed_spline(const geom::Spline& spline, const std::vector<double>& cuts,
                                                       double pick_param) {
    if (cuts.size() < 2)
        return std::unexpected(CommandError::plain("Spline must intersect cutting edges at two or more points."));
    const CommandError cannot = CommandError::plain("Cannot trim that spline.");
    const auto [f, e] = geom::nurbs::domain(spline);
    std::optional<geom::Spline> rest;
    if (cuts.front() < pick_param && pick_param < cuts.back()) {
        // The rest runs from the crossing after the pick through the seam to
        // the crossing before it.
        const double lo = *std::prev(std::ranges::lower_bound(cuts, pick_param));
        const double hi = *std::ranges::upper_bound(cuts, pick_param);
        std::optional<geom::Spline> clamped = geom::spline::clamp(spline);
        if (!clamped) return std::unexpected(cannot);
        std::optional<geom::Spline> tail = geom::spline::split(*clamped, hi, e);
        std::optional<geom::Spline> head = geom::spline::split(*clamped, f, lo);
        if (!tail || !head) return std::unexpected(cannot);
        rest = geom::spline::join(*tail, *head);
    } else {
        rest = geom::spline::split(spline, cuts.front(), cuts.back());
    }
    if (!rest) return std::unexpected(cannot);
    rest->closed = false;
    return Pieces{doc::EntityKind{std::move(*rest)}};
}

std::expected<Pieces, CommandError> trim_spline(const geom::Spline& spline, std::span<const geom::Segment> cuts,
                                                doc::Vec2 pick) {
    if (!geom::nurbs::is_valid(spline)) return std::unexpected(CommandError::plain("Invalid spline."));
    const auto [lo, hi] = geom::nurbs::domain(spline);
    std::vector<double> ts(513);
    for (std::size_t i = 0; i < ts.size(); ++i) ts[i] = lo + static_cast<double>(i) * (hi - lo) / 512.0;
    std::vector<double> params = crossing_params(
        ts, [&](double t) { return geom::nurbs::point_at(spline, t, lo, hi); }, cuts);
    const double margin = (hi - lo) * 1e-9;
    std::erase_if(params, [&](double p) { return !(p > lo + margin && p < hi - margin); });
    params = sorted_distinct(std::move(params));
    const double t = spline_nearest_param(spline, pick);
    if (spline.closed) return trim_closed_spline(spline, params, t);
    auto [v, w] = around(params, t, lo, hi);
    if (v == lo && w == hi) return std::unexpected(no_cut());
    Pieces out;
    for (const auto& [a, b] : {std::pair{lo, v}, std::pair{w, hi}}) {
        if (!(b - a > 0.0) || (a == lo && b == hi)) continue;  // no part on that side
        std::optional<geom::Spline> piece = geom::spline::split(spline, a, b);
        if (!piece) return std::unexpected(CommandError::plain("Cannot trim that spline."));
        out.emplace_back(std::move(*piece));
    }
    return out;
}

std::expected<Pieces, CommandError> trim_ellipse(const doc::Ellipse& ellipse, std::span<const geom::Segment> cuts,
                                                 doc::Vec2 pick) {
    const doc::Vec2 c = ellipse.center.xy();
    const doc::Vec2 m = ellipse.major.xy();
    const geom::Ellipse curve{c, m, ellipse.ratio, ellipse.start, ellipse.end};
    doc::Ellipse flat = ellipse;  // the pieces lie at z = 0
    flat.center.z = 0.0;
    const double raw_sweep = norm_angle(ellipse.end - ellipse.start);
    const double sweep = raw_sweep <= 1e-9 ? kTwoPi : raw_sweep;
    std::vector<double> ts;
    for (int i = 0; i <= 720; ++i) ts.push_back(ellipse.start + i * sweep / 720.0);
    std::vector<double> params = crossing_params(ts, [&](double t) { return curve.point_at(t); }, cuts);
    for (double& p : params) p = norm_angle(p);
    const double len = m.length();
    double phi = 0.0;
    if (len >= 1e-9) {
        const doc::Vec2 u = m * (1.0 / len);
        const doc::Vec2 d = pick - c;
        phi = norm_angle(std::atan2((d.y * u.x - d.x * u.y) / std::max(len * ellipse.ratio, 1e-9), d.dot(u) / len));
    }
    const bool full = !std::isfinite(ellipse.end - ellipse.start) || raw_sweep <= 1e-9 ||
                      std::abs(raw_sweep - kTwoPi) <= 1e-9;
    if (full) {
        const std::vector<double> theta = sorted_distinct(std::move(params));
        if (theta.size() < 2)
            return std::unexpected(CommandError::plain("Ellipse must intersect cutting edges at two or more points."));
        const std::size_t n = theta.size();
        for (std::size_t i = 1; i <= n; ++i) {
            const double v = theta[i - 1];
            const double x = theta[i % n];
            if (span_holds(v, x, phi)) {
                doc::Ellipse out = flat;
                out.start = x;
                out.end = v;
                return Pieces{out};
            }
        }
        return std::unexpected(no_cut());
    }
    const double start = ellipse.start;
    std::vector<double> offs;
    for (double p : params) {
        const double off = norm_angle(p - start);
        if (off > 1e-9 && off < sweep - 1e-9) offs.push_back(off);
    }
    std::ranges::sort(offs);
    // A pick beyond the arc counts at the end it is angularly nearer to.
    const double q = offset_in_sweep(phi, start, sweep);
    const auto [lo, hi] = around(offs, q, 0.0, sweep);
    if (lo == 0.0 && hi == sweep) return std::unexpected(no_cut());
    Pieces out;
    if (lo > 0.0) {
        doc::Ellipse piece = flat;
        piece.end = norm_angle(start + lo);
        out.push_back(piece);
    }
    if (hi < sweep) {
        doc::Ellipse piece = flat;
        piece.start = norm_angle(start + hi);
        out.push_back(piece);
    }
    return out;
}

std::vector<geom::PolyVertex> sub_polyline(std::span<const geom::Segment> path, double from, double to) {
    std::vector<geom::PolyVertex> out;
    double u = 0.0;
    for (const geom::Segment& seg : path) {
        const double f = segment_length(seg);
        const double w = u + f;
        const double start = u;
        u = w;
        if (f <= 1e-15 || start >= to - 1e-12 || w <= from + 1e-12) continue;
        const double c0 = std::clamp((from - start) / f, 0.0, 1.0);
        const double d0 = std::clamp((to - start) / f, 0.0, 1.0);
        const doc::Vec2 p = seg.point_at(c0);
        double bulge = 0.0;
        if (const auto* arc = std::get_if<geom::Segment::Arc>(&seg.shape)) {
            bulge = std::tan((d0 - c0) * arc_sweep(*arc) / 4.0);
            if (!arc->ccw) bulge = -bulge;
        }
        if (!out.empty() && (out.back().p - p).length() <= 1e-9) {
            out.back().bulge = bulge;
        } else {
            out.push_back({p, bulge, 0.0, 0.0});
        }
        out.push_back({seg.point_at(d0), 0.0, 0.0, 0.0});
    }
    return out;
}

std::expected<Pieces, CommandError> trim_polyline(const doc::LwPolyline& polyline,
                                                  std::span<const geom::Segment> cuts, doc::Vec2 pick) {
    const std::vector<geom::Segment> path =
        geom::polyline_segments(geom::Polyline{polyline.vertices, polyline.closed});
    double total = 0.0;
    std::vector<double> cut_at;
    for (const geom::Segment& seg : path) {
        const double len = segment_length(seg);
        for_each_crossing(seg, cuts, [&](doc::Vec2 p) {
            double c = 0.0;
            if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
                c = std::clamp(line_param(line->start, line->end, p), 0.0, 1.0);
            } else {
                const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
                c = std::clamp(
                    norm_angle(norm_angle(std::atan2(p.y - arc.centre.y, p.x - arc.centre.x)) - arc.start_angle) /
                        arc_sweep(arc),
                    0.0, 1.0);
                if (!arc.ccw) c = 1.0 - c;
            }
            cut_at.push_back(total + c * len);
        });
        total += len;
    }
    std::erase_if(cut_at, [&](double n) { return !(n > 1e-9 && n < total - 1e-9); });
    std::ranges::sort(cut_at);
    if (cut_at.empty()) return std::unexpected(no_cut());
    const double j = path_distance_of(path, pick);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto [l, m] = around(cut_at, j, -kInf, kInf);
    const auto piece = [&](std::vector<geom::PolyVertex> vertices) {
        // The pieces lie in the plane the polyline lay in.
        return doc::LwPolyline{std::move(vertices), false, 0.0, polyline.elevation, false};
    };
    Pieces out;
    if (!polyline.closed) {
        if (!std::isfinite(l) && !std::isfinite(m)) return std::unexpected(no_cut());
        if (std::isfinite(l)) out.push_back(piece(sub_polyline(path, 0.0, l)));
        if (std::isfinite(m)) out.push_back(piece(sub_polyline(path, m, total)));
        return out;
    }
    // A loop crossed at fewer than two places has no span to take out.
    if (sorted_distinct(cut_at).size() < 2)
        return std::unexpected(CommandError::plain("Polyline must intersect cutting edges at two or more points."));
    if (!std::isfinite(l)) l = cut_at.back() - total;
    if (!std::isfinite(m)) m = cut_at.front() + total;
    std::vector<geom::Segment> doubled(path.begin(), path.end());
    doubled.insert(doubled.end(), path.begin(), path.end());
    if (m <= total) l += total;
    const double w = m > total ? m - total : m;
    const double x = l > w + 1e-9 ? l : l + total;
    out.push_back(piece(sub_polyline(doubled, w, x)));
    return out;
}

std::optional<EdgeSnapshot> snapshot_edges(const Session& session, const EdgeSet& edges) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr || edges.handles || edges.extend) return std::nullopt;
    auto index = SpatialIndex::for_space(*entry->model, session.target_space());
    if (index == nullptr) return std::nullopt;
    return EdgeSnapshot{std::move(index), entry->model->handle_seed};
}

std::expected<std::vector<doc::Handle>, CommandError> trim_object(Session& session, doc::Handle handle,
                                                                  doc::Vec2 pick, const EdgeSet& edges,
                                                                  const EdgeSnapshot* snapshot) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    if (entity_locked(session, handle)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const doc::Entity* found = find_anywhere(*entry->model, handle);
    if (found == nullptr) return std::unexpected(CommandError::plain("no such object"));
    const doc::EntityKind kind = found->kind;
    // Only edges that reach the object can cut it; extended edges reach far.
    const bool in_space = entry->model->entity(handle) != nullptr;
    auto cuts = edges.extend || !in_space
                    ? cutting_segments(session, edges, handle)
                    : cutting_segments_near(session, edges, handle, entry->model->entity_extents(*found), snapshot);
    if (!cuts) return std::unexpected(cuts.error());
    std::expected<Pieces, CommandError> pieces = std::unexpected(CommandError::plain("Cannot trim that object."));
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        pieces = trim_line(*line, *cuts, pick);
    } else if (const auto* circle = doc::get_if<doc::Circle>(&kind)) {
        pieces = trim_circle(*circle, *cuts, pick);
    } else if (const auto* arc = doc::get_if<doc::Arc>(&kind)) {
        pieces = trim_arc(*arc, *cuts, pick);
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        pieces = trim_polyline(*pl, *cuts, pick);
    } else if (const auto* ellipse = doc::get_if<doc::Ellipse>(&kind)) {
        pieces = trim_ellipse(*ellipse, *cuts, pick);
    } else if (const auto* spline = doc::get_if<doc::Spline>(&kind)) {
        pieces = trim_spline(*spline, *cuts, pick);
    }
    if (!pieces) return std::unexpected(pieces.error());
    return replace_with_pieces(session, handle, std::move(*pieces));
}

}  // namespace plandrix::engine::cmd::modify
