#include "engine/cmd/modify/break_join.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>

#include "doc/document.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"
#include "engine/cmd/modify/answer.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::break_join {

namespace {

using Pieces = std::vector<doc::EntityKind>;

Pieces break_line(const doc::Line& line, doc::Vec2 p1, doc::Vec2 p2) {
    const doc::Vec2 s = line.a.xy();
    const doc::Vec2 d = line.b.xy() - s;
    const double l2 = d.dot(d);
    const auto param = [&](doc::Vec2 p) { return l2 > 1e-18 ? std::clamp((p - s).dot(d) / l2, 0.0, 1.0) : 0.0; };
    const double lo = std::min(param(p1), param(p2));
    const double hi = std::max(param(p1), param(p2));
    const auto at = [&](double t) {
        const doc::Vec2 p = s + d * t;
        return doc::Vec3{p.x, p.y, line.a.z + (line.b.z - line.a.z) * t};
    };
    Pieces out;
    if (lo > 1e-12) out.push_back(doc::Line{line.a, at(lo)});
    if (hi < 0.999999999999) out.push_back(doc::Line{at(hi), line.b});
    return out;
}

std::expected<Pieces, CommandError> break_circle(const doc::Circle& circle, doc::Vec2 p1, doc::Vec2 p2) {
    if ((p1 - p2).length() <= 1e-12) return std::unexpected(CommandError::plain("Arc cannot be full 360 degrees."));
    const doc::Vec2 c = circle.center.xy();
    const auto angle = [&](doc::Vec2 p) { return norm_angle(std::atan2(p.y - c.y, p.x - c.x)); };
    return Pieces{doc::Arc{circle.center, std::abs(circle.radius), angle(p2), angle(p1)}};
}

Pieces break_arc(const doc::Arc& arc, doc::Vec2 p1, doc::Vec2 p2) {
    const doc::Vec2 c = arc.center.xy();
    const double sa = norm_angle(arc.start);
    const double ea = norm_angle(arc.end);
    double w = norm_angle(ea - sa);
    if (w <= 1e-9) w = 6.283185307179586;
    // A point outside the arc counts at the end it is angularly nearer to.
    const auto offset = [&](doc::Vec2 p) { return offset_in_sweep(std::atan2(p.y - c.y, p.x - c.x), sa, w); };
    const double lo = std::min(offset(p1), offset(p2));
    const double hi = std::max(offset(p1), offset(p2));
    const double r = std::abs(arc.radius);
    const double limit = w >= 6.283185307179586 ? 6.283185307178586 : w - 1e-12;
    Pieces out;
    if (lo > 1e-12) out.push_back(doc::Arc{arc.center, r, sa, norm_angle(sa + lo)});
    if (hi < limit) out.push_back(doc::Arc{arc.center, r, norm_angle(sa + hi), ea});
    return out;
}

std::expected<Pieces, CommandError> break_polyline(const doc::LwPolyline& pl, doc::Vec2 p1, doc::Vec2 p2) {
    const std::vector<geom::Segment> path = geom::polyline_segments(geom::Polyline{pl.vertices, pl.closed});
    double total = 0.0;
    for (const geom::Segment& seg : path) total += segment_length(seg);
    const double s1 = path_distance_of(path, p1);
    const double s2 = path_distance_of(path, p2);
    const auto piece = [&](std::vector<geom::PolyVertex> vertices) {
        return doc::LwPolyline{std::move(vertices), false, 0.0, pl.elevation, false};
    };
    Pieces out;
    if (!pl.closed) {
        const double lo = std::min(s1, s2);
        const double hi = std::max(s1, s2);
        if (lo > 1e-12) out.push_back(piece(sub_polyline(path, 0.0, lo)));
        if (hi < total - 1e-12) out.push_back(piece(sub_polyline(path, hi, total)));
        return out;
    }
    if (std::abs(s1 - s2) < 1e-9)
        return std::unexpected(CommandError::plain("Cannot break a closed polyline at a single point."));
    std::vector<geom::Segment> doubled(path);
    doubled.insert(doubled.end(), path.begin(), path.end());
    out.push_back(piece(sub_polyline(doubled, s2, s2 < s1 ? s1 : total + s1)));
    return out;
}

std::expected<doc::Handle, CommandError> first_handle(Session& session, const nlohmann::json& params,
                                                      std::string_view command) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(CommandError::invalid_params(std::string(command), "`handle` is required"));
    return handles->front();
}

}  // namespace

std::expected<Pieces, CommandError> break_pieces(const doc::EntityKind& kind, doc::Vec2 p1, doc::Vec2 p2) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) return break_line(*line, p1, p2);
    if (const auto* circle = doc::get_if<doc::Circle>(&kind)) return break_circle(*circle, p1, p2);
    if (const auto* arc = doc::get_if<doc::Arc>(&kind)) return break_arc(*arc, p1, p2);
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) return break_polyline(*pl, p1, p2);
    return std::unexpected(CommandError::plain("Cannot break that object."));
}

std::expected<std::vector<doc::Handle>, CommandError> break_object(Session& session, doc::Handle handle, doc::Vec2 p1,
                                                                   doc::Vec2 p2) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    if (entity_locked(session, handle)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const doc::Entity* found = find_anywhere(*entry->model, handle);
    if (found == nullptr) return std::unexpected(CommandError::plain("no such object"));
    auto pieces = break_pieces(found->kind, p1, p2);
    if (!pieces) return std::unexpected(pieces.error());
    return replace_with_pieces(session, handle, std::move(*pieces));
}

Prompt BreakCommand::prompt(const Session& /*session*/) const {
    PromptAccept accept;
    accept.point = true;
    accept.enter = true;
    if (!handle_) {
        Prompt p("Select object", accept);
        p.pick_one = true;
        return p;
    }
    if (first_pending_) return Prompt("Specify first break point", accept);
    return Prompt("Specify second break point", accept).with_keywords({"First point"});
}

StepResult BreakCommand::step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    std::optional<doc::Vec2> point;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) point = p->point;
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) point = s->snap.point;
    if (!handle_) {
        if (!point) return StepOutcome::Continue;
        auto picked = session.pick_near(session.target_space(), *point, pick_tolerance(session));
        if (!picked) return std::unexpected(picked.error());
        if (!*picked) {
            session.history("*Invalid selection*");
            return StepOutcome::Continue;
        }
        handle_ = **picked;
        first_ = *point;
        session.set_selection({*handle_});
        return StepOutcome::Continue;
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value); k != nullptr && k->text == "First point") {
        first_pending_ = true;
        return StepOutcome::Continue;
    }
    if (!point) return StepOutcome::Continue;
    if (first_pending_) {
        first_ = *point;
        first_pending_ = false;
        return StepOutcome::Continue;
    }
    auto broken = break_object(session, *handle_, first_, *point);
    if (!broken) {
        // The same object and first point stay; the second point is asked again.
        session.history(broken.error().message());
        return StepOutcome::Continue;
    }
    session.set_selection({});
    return StepOutcome::Done;
}

std::expected<nlohmann::json, CommandError> run_break(Session& session, const nlohmann::json& params) {
    auto handle = first_handle(session, params, "break");
    if (!handle) return std::unexpected(handle.error());
    auto p1 = required_point_param("break", params, "p1");
    if (!p1) return std::unexpected(p1.error());
    const doc::Vec2 p2 = point_param(params, "p2").value_or(*p1);
    auto broken = break_object(session, *handle, *p1, p2);
    if (!broken) return std::unexpected(broken.error());
    return handles_answer(*broken);
}

std::expected<nlohmann::json, CommandError> run_breakatpoint(Session& session, const nlohmann::json& params) {
    auto handle = first_handle(session, params, "breakatpoint");
    if (!handle) return std::unexpected(handle.error());
    auto at = required_point_param("breakatpoint", params, "at");
    if (!at) return std::unexpected(at.error());
    auto broken = break_object(session, *handle, *at, *at);
    if (!broken) return std::unexpected(broken.error());
    return handles_answer(*broken);
}

}  // namespace plandrix::engine::cmd::modify::break_join

namespace plandrix::engine::cmd::modify::break_join {

namespace {

constexpr double kJoinTol = 1e-6;

doc::Vec2 start_of(const geom::Segment& s) { return s.point_at(0.0); }
doc::Vec2 end_of(const geom::Segment& s) { return s.point_at(1.0); }

bool coincide(doc::Vec2 a, doc::Vec2 b) { return (a - b).length() <= kJoinTol; }

geom::Segment reversed(geom::Segment s) {
    if (auto* line = std::get_if<geom::Segment::Line>(&s.shape)) {
        std::swap(line->start, line->end);
    } else {
        auto& arc = std::get<geom::Segment::Arc>(s.shape);
        arc.ccw = !arc.ccw;
    }
    return s;
}

// Segment ends by grid cell of the join tolerance, so that the segments
// touching a point are found without scanning the pool.
class EndIndex {
public:
    explicit EndIndex(const std::vector<geom::Segment>& pool) {
        for (std::size_t i = 0; i < pool.size(); ++i) {
            for (const doc::Vec2 p : {start_of(pool[i]), end_of(pool[i])}) {
                const auto cell = cell_of(p);
                if (!cell) {
                    unindexed_.push_back(i);
                    continue;
                }
                cells_[*cell].push_back(i);
            }
        }
    }
    // The pool indices with an end near `p` (a superset; callers test).
    template <class F>
    void near(doc::Vec2 p, F&& f) const {
        for (const std::size_t i : unindexed_) f(i);
        const auto cell = cell_of(p);
        if (!cell) {
            for (const auto& [key, list] : cells_) {
                for (const std::size_t i : list) f(i);
            }
            return;
        }
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find({cell->first + dx, cell->second + dy});
                if (it == cells_.end()) continue;
                for (const std::size_t i : it->second) f(i);
            }
        }
    }

private:
    using Cell = std::pair<std::int64_t, std::int64_t>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return std::hash<std::int64_t>()(c.first) * 1000003u ^ std::hash<std::int64_t>()(c.second);
        }
    };
    static std::optional<Cell> cell_of(doc::Vec2 p) {
        const double x = std::floor(p.x / kJoinTol);
        const double y = std::floor(p.y / kJoinTol);
        if (!(std::abs(x) < 4e18 && std::abs(y) < 4e18)) return std::nullopt;
        return Cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
    }
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
    std::vector<std::size_t> unindexed_;
};

// A segment as JOIN gathers it: lines by their ends, arcs counter-clockwise.
void gather(const doc::EntityKind& kind, std::vector<geom::Segment>& pool) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        pool.push_back({geom::Segment::Line{line->a.xy(), line->b.xy()}});
    } else if (const auto* arc = doc::get_if<doc::Arc>(&kind)) {
        pool.push_back({geom::Segment::Arc{true, arc->center.xy(), std::abs(arc->radius), norm_angle(arc->start),
                                           norm_angle(arc->end)}});
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind); pl != nullptr && !pl->closed) {
        const auto segs = geom::polyline_segments(geom::Polyline{pl->vertices, false});
        pool.insert(pool.end(), segs.begin(), segs.end());
    }
}

}  // namespace

std::vector<geom::Segment> chain_segments(const std::vector<geom::Segment>& pool, std::vector<std::size_t>& used) {
    std::deque<geom::Segment> chain;
    if (pool.empty()) return {};
    std::vector<bool> taken(pool.size(), false);
    const EndIndex index(pool);
    chain.push_back(pool[0]);
    taken[0] = true;
    used.push_back(0);
    for (;;) {
        const doc::Vec2 head = start_of(chain.front());
        const doc::Vec2 tail = end_of(chain.back());
        // The first segment in pool order that touches either end wins.
        std::size_t best = pool.size();
        const auto offer = [&](std::size_t i) {
            if (taken[i] || i >= best) return;
            const doc::Vec2 s = start_of(pool[i]);
            const doc::Vec2 e = end_of(pool[i]);
            if (coincide(s, tail) || coincide(e, tail) || coincide(e, head) || coincide(s, head)) best = i;
        };
        index.near(head, offer);
        index.near(tail, offer);
        if (best == pool.size()) break;
        taken[best] = true;
        used.push_back(best);
        const geom::Segment& seg = pool[best];
        if (coincide(start_of(seg), tail)) {
            chain.push_back(seg);
        } else if (coincide(end_of(seg), tail)) {
            chain.push_back(reversed(seg));
        } else if (coincide(end_of(seg), head)) {
            chain.push_front(seg);
        } else {
            chain.push_front(reversed(seg));
        }
    }
    return {chain.begin(), chain.end()};
}


namespace {

constexpr double kTurn = 6.283185307179586;

// The points of the spline at the two ends of its domain; its first control
// point twice when it is not usable.
std::pair<doc::Vec2, doc::Vec2> spline_end_points(const geom::Spline& s) {
    if (!geom::nurbs::is_valid(s)) {
        const doc::Vec2 p = s.control.empty() ? doc::Vec2{0, 0} : s.control.front();
        return {p, p};
    }
    const auto [lo, hi] = geom::nurbs::domain(s);
    return {geom::nurbs::point_at(s, lo, lo, hi), geom::nurbs::point_at(s, hi, lo, hi)};
}

std::optional<geom::Spline> segment_spline(const geom::Segment& seg) {
    if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
        if ((line->end - line->start).length() <= 1e-12) return std::nullopt;
        return geom::line_to_nurbs(line->start, line->end, 1);
    }
    const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
    double sweep = norm_angle(arc.end_angle - arc.start_angle);
    if (sweep <= 1e-9) sweep = kTurn;
    const doc::Vec2 u{arc.radius, 0.0};
    const doc::Vec2 v{0.0, arc.radius};
    // Travelled clockwise, the spline runs back from the end angle.
    return arc.ccw ? geom::arc_to_nurbs(arc.centre, u, v, arc.start_angle, sweep)
                   : geom::arc_to_nurbs(arc.centre, u, v, arc.end_angle, -sweep);
}

// The arcs of one ellipse as one elliptical arc over their union, filling
// every gap but the largest; the full ellipse when nothing is left open.
doc::Ellipse merged_ellipse(const std::vector<doc::Ellipse>& arcs, const std::vector<double>& shifts) {
    struct Interval {
        double start;
        double sweep;
    };
    const double base = arcs.front().start;
    std::vector<Interval> spans;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        double sweep = norm_angle(arcs[i].end - arcs[i].start);
        if (sweep <= 1e-9) sweep = kTurn;
        spans.push_back({norm_angle(arcs[i].start + shifts[i] - base), sweep});
    }
    std::ranges::stable_sort(spans, {}, &Interval::start);
    std::vector<std::pair<double, double>> gaps;
    double run = spans.front().start + spans.front().sweep;
    if (spans.front().start > 1e-9) gaps.emplace_back(0.0, spans.front().start);
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].start > run + 1e-9) gaps.emplace_back(run, spans[i].start);
        run = std::max(run, spans[i].start + spans[i].sweep);
    }
    if (run < kTurn - 1e-9) gaps.emplace_back(run, kTurn);
    if (run > kTurn) {
        const double excess = run - kTurn;
        for (auto& gap : gaps) gap.first = std::max(gap.first, excess);
    }
    std::erase_if(gaps, [](const auto& g) { return g.second - g.first <= 1e-9; });
    doc::Ellipse out = arcs.front();
    if (gaps.empty()) {
        out.start = 0.0;
        out.end = doc::kFullTurn;
        return out;
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        if (gaps[i].second - gaps[i].first >= gaps[largest].second - gaps[largest].first) largest = i;
    }
    out.start = norm_angle(gaps[largest].second + base);
    out.end = norm_angle(gaps[largest].first + base);
    return out;
}

}  // namespace

std::vector<geom::Spline> curves_to_splines(const doc::EntityKind& kind) {
    std::vector<geom::Spline> out;
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        if ((line->b.xy() - line->a.xy()).length() > 1e-12)
            out.push_back(geom::line_to_nurbs(line->a.xy(), line->b.xy(), 1));
    } else if (const auto* arc = doc::get_if<doc::Arc>(&kind)) {
        double sweep = norm_angle(arc->end - arc->start);
        if (sweep <= 1e-9) sweep = kTurn;
        const double r = std::fabs(arc->radius);
        if (auto s = geom::arc_to_nurbs(arc->center.xy(), {r, 0.0}, {0.0, r}, norm_angle(arc->start), sweep))
            out.push_back(std::move(*s));
    } else if (const auto* e = doc::get_if<doc::Ellipse>(&kind)) {
        const double sweep = norm_angle(e->end - e->start);
        if (std::isfinite(sweep) && sweep > 1e-9 && sweep < kTurn && std::fabs(sweep - kTurn) > 1e-9) {
            const doc::Vec2 major = e->major.xy();
            const doc::Vec2 minor{-major.y * e->ratio, major.x * e->ratio};
            if (auto s = geom::arc_to_nurbs(e->center.xy(), major, minor, e->start, sweep)) {
                s->closed = false;
                out.push_back(std::move(*s));
            }
        }
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        if (pl->closed) return out;
        for (const geom::Segment& seg : geom::polyline_segments(geom::Polyline{pl->vertices, false})) {
            if (segment_length(seg) <= 1e-12) continue;
            if (auto s = segment_spline(seg)) out.push_back(std::move(*s));
        }
    } else if (const auto* spline = doc::get_if<doc::Spline>(&kind)) {
        if (spline->closed) return out;
        if (auto s = geom::spline::clamp(*spline)) out.push_back(std::move(*s));
    }
    return out;
}

std::optional<double> same_ellipse_shift(const doc::Ellipse& first, const doc::Ellipse& second) {
    const doc::Vec2 m1 = first.major.xy();
    const doc::Vec2 m2 = second.major.xy();
    const double tol = std::max(m1.length(), 1.0) * 1e-6;
    if ((first.center.xy() - second.center.xy()).length() > tol) return std::nullopt;
    if (std::fabs(first.ratio - second.ratio) > 1e-9) return std::nullopt;
    if (std::fabs(m1.length() - m2.length()) > tol) return std::nullopt;
    if (std::fabs(first.ratio - 1.0) <= 1e-9) return std::atan2(m2.y, m2.x) - std::atan2(m1.y, m1.x);
    if ((m1 - m2).length() <= tol) return 0.0;
    if ((m1 + m2).length() <= tol) return std::numbers::pi;
    return std::nullopt;
}

std::expected<std::optional<doc::Handle>, CommandError> join_into_spline(Session& session,
                                                                         const std::vector<doc::Handle>& handles) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    std::vector<doc::Entity> objects;
    std::optional<Holder> holder;
    for (const doc::Handle h : handles) {
        if (std::ranges::any_of(objects, [h](const doc::Entity& e) { return e.handle == h; })) continue;
        const doc::Entity* e = find_anywhere(document, h);
        if (e == nullptr) continue;
        // Only objects of the first object's space take part.
        const Holder here = *holder_of(document, h);
        if (!holder) holder = here;
        if (here != *holder) continue;
        objects.push_back(*e);
    }
    const bool applies = std::ranges::any_of(objects, [](const doc::Entity& e) {
        return doc::holds_alternative<doc::Spline>(e.kind) || doc::holds_alternative<doc::Ellipse>(e.kind);
    });
    if (!applies) return std::nullopt;
    for (const doc::Entity& e : objects) {
        if (entity_locked(session, e.handle))
            return std::unexpected(CommandError::plain("An object is on a locked layer."));
    }
    const auto finish = [&](doc::Handle keep, doc::EntityKind geometry,
                            const std::vector<doc::Handle>& erase) -> std::expected<std::optional<doc::Handle>, CommandError> {
        doc::Document& doc = doc::make_mut(entry->model);
        if (auto done = doc.replace_geometry(keep, std::move(geometry)); !done)
            return std::unexpected(CommandError::from_error(done.error()));
        for (const doc::Handle h : erase) {
            if (h != keep) remove_from_holder(doc, *holder, h);
        }
        session.set_selection({});
        return keep;
    };

    // Arcs of one ellipse merge into one elliptical arc.
    const bool all_ellipses = objects.size() >= 2 && std::ranges::all_of(objects, [](const doc::Entity& e) {
        return doc::holds_alternative<doc::Ellipse>(e.kind);
    });
    if (all_ellipses) {
        std::vector<doc::Ellipse> arcs;
        std::vector<double> shifts;
        for (const doc::Entity& e : objects) {
            arcs.push_back(doc::get<doc::Ellipse>(e.kind));
            const std::optional<double> shift = same_ellipse_shift(arcs.front(), arcs.back());
            if (!shift) break;
            shifts.push_back(*shift);
        }
        if (shifts.size() == objects.size()) {
            std::vector<doc::Handle> all;
            for (const doc::Entity& e : objects) all.push_back(e.handle);
            return finish(objects.front().handle, merged_ellipse(arcs, shifts), all);
        }
    }

    struct Fragment {
        doc::Handle owner;
        geom::Spline spline;
    };
    std::vector<Fragment> pool;
    for (const doc::Entity& e : objects) {
        for (geom::Spline& s : curves_to_splines(e.kind)) pool.push_back({e.handle, std::move(s)});
    }
    if (pool.empty()) return std::unexpected(CommandError::plain("Select at least two objects to join."));
    std::deque<geom::Spline> queue{pool.front().spline};
    std::vector<doc::Handle> recorded{pool.front().owner};
    std::vector<bool> taken(pool.size(), false);
    taken[0] = true;
    for (bool grew = true; grew;) {
        grew = false;
        const doc::Vec2 s = spline_end_points(queue.front()).first;
        const doc::Vec2 e = spline_end_points(queue.back()).second;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (taken[i]) continue;
            const auto [p, r] = spline_end_points(pool[i].spline);
            if (!coincide(p, e) && !coincide(r, e) && !coincide(p, s) && !coincide(r, s)) continue;
            if (coincide(p, e)) {
                queue.push_back(pool[i].spline);
            } else if (coincide(r, e)) {
                queue.push_back(geom::spline::reverse(pool[i].spline));
            } else if (coincide(r, s)) {
                queue.push_front(pool[i].spline);
            } else {
                queue.push_front(geom::spline::reverse(pool[i].spline));
            }
            taken[i] = true;
            recorded.push_back(pool[i].owner);
            grew = true;
            break;
        }
    }
    if (queue.size() < 2) return std::unexpected(CommandError::plain("Objects are not connected end to end."));
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (!taken[i] && std::ranges::find(recorded, pool[i].owner) != recorded.end())
            return std::unexpected(
                CommandError::plain("Only part of a polyline connects; join it whole or explode it first."));
    }
    const doc::Handle keep = recorded.front();
    std::ranges::sort(recorded);
    recorded.erase(std::ranges::unique(recorded).begin(), recorded.end());
    std::optional<geom::Spline> joined = queue.front();
    for (std::size_t i = 1; i < queue.size(); ++i) {
        joined = geom::spline::join(*joined, queue[i]);
        if (!joined) return std::unexpected(CommandError::plain("Cannot join these objects into a spline."));
    }
    const auto [start, end] = spline_end_points(*joined);
    joined->closed = coincide(start, end);
    return finish(keep, doc::EntityKind{std::move(*joined)}, recorded);
}

std::expected<doc::Handle, CommandError> join_objects(Session& session, const std::vector<doc::Handle>& handles) {
    auto as_spline = join_into_spline(session, handles);
    if (!as_spline) return std::unexpected(as_spline.error());
    if (*as_spline) return **as_spline;
    for (const doc::Handle h : handles) {
        if (entity_locked(session, h)) return std::unexpected(CommandError::plain("An object is on a locked layer."));
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    std::vector<geom::Segment> pool;
    std::vector<doc::Handle> owners;
    std::optional<doc::Common> common;
    std::optional<Holder> holder;
    for (const doc::Handle h : handles) {
        const doc::Entity* e = find_anywhere(document, h);
        if (e == nullptr) continue;
        // Only objects of the first object's space take part.
        const Holder here = *holder_of(document, h);
        if (!holder) {
            holder = here;
            common = e->common;
        } else if (here != *holder) {
            continue;
        }
        const std::size_t before = pool.size();
        gather(e->kind, pool);
        owners.insert(owners.end(), pool.size() - before, h);
    }
    if (pool.size() < 2) return std::unexpected(CommandError::plain("Select at least two objects to join."));
    std::vector<std::size_t> used;
    const std::vector<geom::Segment> chain = chain_segments(pool, used);
    if (chain.size() < 2) return std::unexpected(CommandError::plain("Objects are not connected."));
    // Erasing an object whose segments only partly entered the chain would
    // lose the rest of it.
    std::vector<bool> in_chain(pool.size(), false);
    for (const std::size_t i : used) in_chain[i] = true;
    std::vector<doc::Handle> joined;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (in_chain[i] && std::ranges::find(joined, owners[i]) == joined.end()) joined.push_back(owners[i]);
    }
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (!in_chain[i] && std::ranges::find(joined, owners[i]) != joined.end())
            return std::unexpected(
                CommandError::plain("Only part of a polyline connects; join it whole or explode it first."));
    }
    const bool closed = coincide(start_of(chain.front()), end_of(chain.back()));
    doc::LwPolyline result;
    result.closed = closed;
    for (const geom::Segment& seg : chain) {
        double bulge = 0.0;
        if (const auto* arc = std::get_if<geom::Segment::Arc>(&seg.shape)) {
            double sweep = norm_angle(arc->end_angle - arc->start_angle);
            if (sweep <= 1e-9) sweep = 6.283185307179586;
            bulge = std::tan(sweep / 4.0);
            if (!arc->ccw) bulge = -bulge;
        }
        result.vertices.push_back({start_of(seg), bulge, 0.0, 0.0});
    }
    if (!closed) result.vertices.push_back({end_of(chain.back()), 0.0, 0.0, 0.0});
    doc::Document& doc = doc::make_mut(entry->model);
    auto made = add_to_holder(doc, *holder, *common, std::move(result));
    if (!made) return std::unexpected(made.error());
    for (const doc::Handle h : handles) {
        if (std::ranges::find(joined, h) != joined.end()) remove_from_holder(doc, *holder, h);
    }
    session.set_selection({});
    return *made;
}

std::expected<nlohmann::json, CommandError> run_join(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    const nlohmann::json* close = param_value(params, "close");
    if (close != nullptr && close->is_boolean() && close->get<bool>()) {
        auto closed = transform::close_arc(session, *handles);
        if (!closed) return std::unexpected(closed.error());
        return nlohmann::json{{"handle", closed->to_hex()}};
    }
    auto joined = join_objects(session, *handles);
    if (!joined) return std::unexpected(joined.error());
    return nlohmann::json{{"handle", joined->to_hex()}};
}

}  // namespace plandrix::engine::cmd::modify::break_join
