#include "engine/tracking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/snap.hpp"
#include "engine/spatial.hpp"
#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

constexpr std::size_t kNearPathLimit = 64;
constexpr std::size_t kObjectCurveLimit = 200;
// Chords an elliptical path is cut into for intersections.
constexpr int kEllipseChords = 256;

bool finite(double v) { return std::isfinite(v); }

bool coincide(Vec2 a, Vec2 b) { return (a - b).length() <= (std::max(a.length(), b.length()) + 1.0) * 1e-9; }

bool suspended(OsnapMode modes) { return (modes & kOsnapSuspended) != 0; }

bool mode_on(OsnapMode modes, OsnapMode bit) { return (modes & bit) != 0 && !suspended(modes); }

Vec2 unit(Vec2 v) {
    const double l = v.length();
    return l > 0.0 ? v * (1.0 / l) : Vec2{};
}

Vec2 on_circle(Vec2 c, double r, double a) { return c + Vec2{std::cos(a), std::sin(a)} * r; }

// Whether two lines (point, unit direction) are the same line.
bool same_line(Vec2 p, Vec2 d, Vec2 q, Vec2 e) {
    if (std::abs(d.cross(e)) >= 1e-9) return false;
    return std::abs(d.cross(q - p)) <= (p.length() + 1.0) * 1e-9;
}

// The ellipse point at parameter t, and its derivative.
Vec2 ellipse_at(const Curve::Ellipse& e, double t) {
    const Vec2 minor{-e.major.y * e.ratio, e.major.x * e.ratio};
    return e.center + e.major * std::cos(t) + minor * std::sin(t);
}
Vec2 ellipse_d(const Curve::Ellipse& e, double t) {
    const Vec2 minor{-e.major.y * e.ratio, e.major.x * e.ratio};
    return e.major * -std::sin(t) + minor * std::cos(t);
}
// The parameter angle of a point about the ellipse.
double ellipse_parameter(const Curve::Ellipse& e, Vec2 p) {
    const double a = e.major.length();
    const Vec2 u = e.major * (1.0 / a);
    const Vec2 off = p - e.center;
    const double x = off.dot(u) / a;
    const double y = (u.x * off.y - u.y * off.x) / (a * e.ratio);
    return geom::normalize_angle(std::atan2(y, x));
}

// Whether angle `a` lies outside the counter-clockwise arc from start to end.
bool outside_arc(double a, double start, double end) {
    const double sweep = geom::normalize_angle(end - start);
    if (sweep <= 1e-9) return false;
    const double rel = geom::normalize_angle(a - start);
    return rel > sweep + 1e-12 && rel <= geom::kTwoPi - 1e-12;
}

// The pieces used to intersect a path: lines and rays as lines, circles and
// arcs as full circles, ellipses as chords.
struct PathPiece {
    geom::Segment segment;
    // Set for an ellipse chord: an intersection must lie on the chord.
    bool bounded = false;
};

std::vector<PathPiece> path_pieces(const PathGeometry& path) {
    std::vector<PathPiece> out;
    auto full_circle = [&](Vec2 c, double r) {
        out.push_back({geom::Segment{geom::Segment::Arc{true, c, r, 0.0, 0.0}}, false});
    };
    std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, PathGeometry::Ray>) {
                out.push_back({geom::Segment{geom::Segment::Line{g.origin, g.origin + g.direction}}, false});
            } else if constexpr (std::is_same_v<T, PathGeometry::Line>) {
                out.push_back({geom::Segment{geom::Segment::Line{g.point, g.point + g.direction}}, false});
            } else if constexpr (std::is_same_v<T, PathGeometry::Circle>) {
                full_circle(g.centre, g.radius);
            } else if constexpr (std::is_same_v<T, PathGeometry::ArcPath>) {
                full_circle(g.centre, g.radius);
            } else {
                Vec2 prev = ellipse_at(g.shape, 0.0);
                for (int i = 1; i <= kEllipseChords; ++i) {
                    const Vec2 next = ellipse_at(g.shape, geom::kTwoPi * i / kEllipseChords);
                    out.push_back({geom::Segment{geom::Segment::Line{prev, next}}, true});
                    prev = next;
                }
            }
        },
        path.value);
    return out;
}

// Distance from q to a piece (a bounded line or an arc of a circle).
double piece_distance(const geom::Segment& piece, Vec2 q) {
    if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) {
        return geom::segment_point_distance(l->start, l->end, q);
    }
    const auto& a = std::get<geom::Segment::Arc>(piece.shape);
    if (std::abs(a.end_angle - a.start_angle) < 1e-15) return std::abs((q - a.centre).length() - a.radius);
    return (q - geom::arc_closest_point(a.circular(), q)).length();
}

// Intersections of two pieces taken as whole lines and circles; a bounded
// piece keeps only the points on itself.
std::vector<Vec2> piece_crossings(const PathPiece& a, const geom::Segment& b, bool b_bounded) {
    std::vector<Vec2> out;
    for (const Vec2& q : geom::segment_intersections(a.segment, b, true)) {
        if (!q.is_finite()) continue;
        const double tol = (q.length() + 1.0) * 1e-9;
        if (a.bounded && piece_distance(a.segment, q) > tol) continue;
        if (b_bounded && piece_distance(b, q) > tol) continue;
        out.push_back(q);
    }
    return out;
}

bool path_is_line_like(const PathGeometry& g) {
    return std::holds_alternative<PathGeometry::Ray>(g.value) || std::holds_alternative<PathGeometry::Line>(g.value);
}

// The open ends of a curve with their extension geometry.
void curve_ends(const Curve& curve, std::vector<std::pair<Vec2, PathGeometry>>& ends) {
    if (const auto* s = std::get_if<Curve::Segment>(&curve.value)) {
        if (const auto* l = std::get_if<geom::Segment::Line>(&s->segment.shape)) {
            const Vec2 d = unit(l->end - l->start);
            ends.push_back({l->start, PathGeometry{PathGeometry::Ray{l->start, -d}}});
            ends.push_back({l->end, PathGeometry{PathGeometry::Ray{l->end, d}}});
        } else {
            const auto& a = std::get<geom::Segment::Arc>(s->segment.shape);
            const PathGeometry g{PathGeometry::ArcPath{a.centre, a.radius, a.start_angle, a.end_angle}};
            ends.push_back({on_circle(a.centre, a.radius, a.start_angle), g});
            ends.push_back({on_circle(a.centre, a.radius, a.end_angle), g});
        }
    } else if (const auto* e = std::get_if<Curve::Ellipse>(&curve.value)) {
        const double sweep = geom::normalize_angle(e->end - e->start);
        if (sweep <= 1e-9 || sweep >= geom::kTwoPi - 1e-9) return;
        const PathGeometry g{PathGeometry::Ellipse{*e, false}};
        ends.push_back({ellipse_at(*e, e->start), g});
        ends.push_back({ellipse_at(*e, e->end), g});
    } else if (const auto* sp = std::get_if<Curve::Spline>(&curve.value)) {
        const geom::Spline& s = sp->spline;
        const std::size_t p = s.degree;
        const std::size_t n = s.control.size();
        if (s.closed || p < 1 || p > 64 || p >= n || s.knots.size() != p + n + 1) return;
        if (!std::is_sorted(s.knots.begin(), s.knots.end())) return;
        const double lo = s.knots[p];
        const double hi = s.knots[n];
        if (!(hi > lo)) return;
        const double eps = (hi - lo) * 1e-6;
        auto clamped = [&](bool at_start) {
            for (std::size_t i = 1; i <= p; ++i) {
                const double a = at_start ? s.knots[0] : s.knots[s.knots.size() - 1];
                const double b = at_start ? s.knots[i] : s.knots[s.knots.size() - 1 - i];
                if (a != b) return false;
            }
            return true;
        };
        auto end = [&](bool at_start) {
            const Vec2 at = geom::nurbs::point_at(s, at_start ? lo : hi, lo, hi);
            Vec2 dir;
            const Vec2 leg = at_start ? s.control[0] - s.control[1] : s.control[n - 1] - s.control[n - 2];
            if (clamped(at_start) && leg.length() > 1e-9) {
                dir = unit(leg);
            } else {
                const Vec2 inside = geom::nurbs::point_at(s, at_start ? lo + eps : hi - eps, lo, hi);
                dir = unit(at - inside);
            }
            ends.push_back({at, PathGeometry{PathGeometry::Ray{at, dir}}});
        };
        end(true);
        end(false);
    }
}

// The nearest point of a segment, arc, circle or infinite line, and its
// direction (none for arcs and circles); none for other curves.
std::optional<std::pair<Vec2, std::optional<Vec2>>> simple_nearest(const Curve& curve, Vec2 p) {
    if (const auto* s = std::get_if<Curve::Segment>(&curve.value)) {
        if (const auto* l = std::get_if<geom::Segment::Line>(&s->segment.shape)) {
            std::optional<Vec2> dir;
            if ((l->end - l->start).length() > 1e-9) dir = unit(l->end - l->start);
            return std::pair{geom::segment_closest_point(l->start, l->end, p), dir};
        }
        const auto& a = std::get<geom::Segment::Arc>(s->segment.shape);
        return std::pair{geom::arc_closest_point(a.circular(), p), std::optional<Vec2>{}};
    }
    if (const auto* c = std::get_if<Curve::Circle>(&curve.value)) {
        return std::pair{geom::circle_closest_point(geom::Circle{c->center, c->radius}, p), std::optional<Vec2>{}};
    }
    if (const auto* i = std::get_if<Curve::Infinite>(&curve.value)) {
        double t = (p - i->base).dot(i->dir);
        if (i->ray) t = std::max(t, 0.0);
        std::optional<Vec2> dir;
        if (i->dir.length() > 1e-9) dir = unit(i->dir);
        return std::pair{i->base + i->dir * t, dir};
    }
    return std::nullopt;
}

// The full circle of an arc or circle curve.
std::optional<PathGeometry> curve_circle(const Curve& curve) {
    if (const auto* c = std::get_if<Curve::Circle>(&curve.value)) {
        return PathGeometry{PathGeometry::Circle{c->center, c->radius}};
    }
    if (const auto* s = std::get_if<Curve::Segment>(&curve.value)) {
        if (const auto* a = std::get_if<geom::Segment::Arc>(&s->segment.shape)) {
            return PathGeometry{PathGeometry::Circle{a->centre, a->radius}};
        }
    }
    return std::nullopt;
}

bool gives_apparent(const Curve& curve) {
    return std::holds_alternative<Curve::Segment>(curve.value) || std::holds_alternative<Curve::Circle>(curve.value) ||
           std::holds_alternative<Curve::Infinite>(curve.value);
}

// The curves of the space near the cursor, as the nearest-point snap sees
// them.
std::vector<Curve> curves_near(const doc::Document& document, const doc::Space& space, Vec2 cursor, double aperture) {
    const SpaceIndex index = space_index(SpatialIndex::for_space(document, space));
    auto found = gather_snap_geometry(document, space, index, cursor, aperture, kOsnapNearest, {});
    return found ? std::move(found->curves) : std::vector<Curve>{};
}

}  // namespace

// --- geometry -------------------------------------------------------------

bool PathGeometry::valid() const {
    return std::visit(
        [](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, Ray>) {
                return g.origin.is_finite() && g.direction.is_finite() && g.direction.length() > 0.0;
            } else if constexpr (std::is_same_v<T, Line>) {
                return g.point.is_finite() && g.direction.is_finite() && g.direction.length() > 0.0;
            } else if constexpr (std::is_same_v<T, Circle>) {
                return g.centre.is_finite() && finite(g.radius) && g.radius > 1e-9;
            } else if constexpr (std::is_same_v<T, ArcPath>) {
                return g.centre.is_finite() && finite(g.radius) && g.radius > 1e-9 && finite(g.start) &&
                       finite(g.end);
            } else {
                const Curve::Ellipse& e = g.shape;
                const double a = e.major.length();
                return e.center.is_finite() && e.major.is_finite() && finite(e.ratio) && finite(e.start) &&
                       finite(e.end) && a > 1e-9 && a * std::abs(e.ratio) > 1e-9 && e.ratio > 1e-9 &&
                       e.ratio <= 1e9;
            }
        },
        value);
}

std::optional<Vec2> path_projection(const PathGeometry& path, Vec2 point) {
    std::optional<Vec2> out = std::visit(
        [&](const auto& g) -> std::optional<Vec2> {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, PathGeometry::Ray>) {
                const double t = (point - g.origin).dot(g.direction);
                if (!(t > 0.0)) return std::nullopt;
                return g.origin + g.direction * t;
            } else if constexpr (std::is_same_v<T, PathGeometry::Line>) {
                return g.point + g.direction * (point - g.point).dot(g.direction);
            } else if constexpr (std::is_same_v<T, PathGeometry::Ellipse>) {
                const Curve::Ellipse& e = g.shape;
                double t = ellipse_parameter(e, point);
                for (int i = 0; i < 8; ++i) {
                    const Vec2 q = ellipse_at(e, t);
                    const Vec2 d1 = ellipse_d(e, t);
                    const Vec2 d2 = (q - e.center) * -1.0;  // second derivative of centre + M·(cos, sin)
                    const double f = (q - point).dot(d1);
                    const double fp = d1.dot(d1) + (q - point).dot(d2);
                    if (!(std::abs(fp) > 0.0) || !finite(fp)) break;
                    const double step = f / fp;
                    t -= step;
                    if (std::abs(step) < 1e-15) break;
                }
                return ellipse_at(e, t);
            } else {
                const Vec2 off = point - g.centre;
                if (off.length() <= 1e-9) return std::nullopt;
                return g.centre + unit(off) * g.radius;
            }
        },
        path.value);
    if (!out || !out->is_finite() || !point_on_path(path, *out)) return std::nullopt;
    return out;
}

bool point_on_path(const PathGeometry& path, Vec2 point) {
    return std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, PathGeometry::Ray>) {
                return (point - g.origin).dot(g.direction) >= -1e-9;
            } else if constexpr (std::is_same_v<T, PathGeometry::ArcPath>) {
                const Vec2 off = point - g.centre;
                return outside_arc(geom::direction_angle(off.x, off.y), g.start, g.end);
            } else if constexpr (std::is_same_v<T, PathGeometry::Ellipse>) {
                return g.whole || outside_arc(ellipse_parameter(g.shape, point), g.shape.start, g.shape.end);
            } else {
                return true;
            }
        },
        path.value);
}

doc::Vec2 piece_start_point(const CurvePiece& piece) {
    if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) return l->start;
    const auto& a = std::get<geom::Segment::Arc>(piece.shape);
    return on_circle(a.centre, a.radius, a.ccw ? a.start_angle : a.end_angle);
}

doc::Vec2 piece_end_point(const CurvePiece& piece) {
    if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) return l->end;
    const auto& a = std::get<geom::Segment::Arc>(piece.shape);
    return on_circle(a.centre, a.radius, a.ccw ? a.end_angle : a.start_angle);
}

// --- track points ---------------------------------------------------------

doc::Vec2 TrackPoint::point() const {
    return std::visit([](const auto& v) { return v.point; }, value);
}

bool TrackPoint::same_as(const TrackPoint& other) const {
    auto group = [](const TrackPoint& t) {
        const std::size_t i = t.value.index();
        return i == 1 ? std::size_t{0} : i;  // snap points and end points form one group
    };
    if (group(*this) != group(other)) return false;
    if (const auto* a = std::get_if<Parallel>(&value)) {
        const auto& b = std::get<Parallel>(other.value);
        return same_line(a->point, a->direction, b.point, b.direction);
    }
    if (const auto* a = std::get_if<Apparent>(&value)) {
        const auto& b = std::get<Apparent>(other.value);
        const auto* la = std::get_if<PathGeometry::Line>(&a->shape.value);
        const auto* lb = std::get_if<PathGeometry::Line>(&b.shape.value);
        if (la && lb) return same_line(la->point, la->direction, lb->point, lb->direction);
        const auto* ca = std::get_if<PathGeometry::Circle>(&a->shape.value);
        const auto* cb = std::get_if<PathGeometry::Circle>(&b.shape.value);
        if (ca && cb) {
            return (ca->centre - cb->centre).length() <= (ca->centre.length() + 1.0) * 1e-9 &&
                   std::abs(ca->radius - cb->radius) <= (ca->radius + 1.0) * 1e-9;
        }
        return false;
    }
    return coincide(point(), other.point());
}

// --- state ----------------------------------------------------------------

namespace {

void append_limited(std::vector<TrackPoint>& list, TrackPoint p) {
    list.push_back(std::move(p));
    if (list.size() > kMaxAcquired) list.erase(list.begin());
}

}  // namespace

void Tracking::acquire(doc::Vec2 point) {
    if (!point.is_finite()) return;
    const TrackPoint t{TrackPoint::Temporary{point}};
    if (std::any_of(acquired.begin(), acquired.end(), [&](const TrackPoint& a) { return a.same_as(t); })) return;
    append_limited(acquired, t);
}

void Tracking::toggle(const TrackPoint& point) {
    const auto it = std::find_if(acquired.begin(), acquired.end(), [&](const TrackPoint& a) { return a.same_as(point); });
    if (it != acquired.end()) {
        acquired.erase(it);
        return;
    }
    append_limited(acquired, point);
}

bool Tracking::update(const std::optional<TrackPoint>& candidate, double now, bool shift_mode, bool shift_down) {
    if (!candidate) {
        hover.reset();
        last_toggled.reset();
        return false;
    }
    if (last_toggled && last_toggled->same_as(*candidate)) return false;
    last_toggled.reset();
    if (!shift_mode) {
        if (hover && finite(now) && hover->same_as(*candidate) && finite(hover_since)) {
            if (now - hover_since < kHoverSeconds) return true;
            hover.reset();
            toggle(*candidate);
            last_toggled = candidate;
            return false;
        }
        hover = candidate;
        hover_since = now;
        return true;
    }
    hover.reset();
    if (!shift_down) return false;
    toggle(*candidate);
    last_toggled = candidate;
    return false;
}

void Tracking::clear() {
    hover.reset();
    hover_since = 0.0;
    last_toggled.reset();
    acquired.clear();
    current.reset();
}

void Tracking::drop_temporary() {
    std::erase_if(acquired, [](const TrackPoint& t) { return std::holds_alternative<TrackPoint::Temporary>(t.value); });
}

// --- candidates -----------------------------------------------------------

std::optional<TrackPoint> tracking_candidate(doc::Vec2 cursor, const std::optional<SnapResult>& snap, double aperture,
                                             OsnapMode modes, bool otrack, bool has_base,
                                             const std::vector<Curve>& curves) {
    std::optional<SnapResult> hit;
    if (snap && snap->found() && !snap->deferred && snap->kind != kOsnapNearest && snap->point.is_finite()) hit = snap;

    if (mode_on(modes, kOsnapExtension)) {
        const Vec2 reference = hit ? hit->point : cursor;
        std::vector<std::pair<Vec2, PathGeometry>> ends;
        for (const Curve& c : curves) curve_ends(c, ends);
        std::optional<std::pair<Vec2, PathGeometry>> best;
        double best_d = std::numeric_limits<double>::infinity();
        for (auto& end : ends) {
            if (!end.second.valid() || !end.first.is_finite()) continue;
            const double d = (end.first - reference).length();
            if (d <= aperture && d < best_d) {
                best = end;
                best_d = d;
            }
        }
        if (best && !(hit && !coincide(hit->point, best->first))) {
            return TrackPoint{TrackPoint::End{best->first, best->second, hit ? hit->label : "Endpoint"}};
        }
    }
    if (hit) {
        if (otrack) return TrackPoint{TrackPoint::Snap{hit->point, hit->label}};
        return std::nullopt;
    }
    std::optional<std::pair<const Curve*, std::pair<Vec2, std::optional<Vec2>>>> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (const Curve& c : curves) {
        const auto near = simple_nearest(c, cursor);
        if (!near || !near->first.is_finite()) continue;
        const double d = (near->first - cursor).length();
        if (d <= aperture && d < best_d) {
            best = std::pair{&c, *near};
            best_d = d;
        }
    }
    if (!best || suspended(modes)) return std::nullopt;
    const Vec2 at = best->second.first;
    const std::optional<Vec2> dir = best->second.second;
    if ((modes & kOsnapParallel) != 0 && dir && has_base) return TrackPoint{TrackPoint::Parallel{at, *dir}};
    if ((modes & kOsnapApparent) != 0) {
        std::optional<PathGeometry> shape = curve_circle(*best->first);
        if (!shape && dir) shape = PathGeometry{PathGeometry::Line{at, *dir}};
        if (!shape || !shape->valid()) return std::nullopt;
        return TrackPoint{TrackPoint::Apparent{at, *shape}};
    }
    return std::nullopt;
}

std::optional<TrackPoint> tracking_candidate_near(const doc::Document& document, const doc::Space& space,
                                                  doc::Vec2 cursor, double aperture,
                                                  const std::optional<SnapResult>& snap, const TrackingAngles& angles,
                                                  bool has_base) {
    const OsnapMode modes = angles.modes;
    const bool wanted = angles.otrack || mode_on(modes, kOsnapApparent | kOsnapExtension | kOsnapParallel);
    if (!wanted || !(aperture > 0.0) || !finite(aperture) || !cursor.is_finite()) return std::nullopt;
    const std::vector<Curve> curves = curves_near(document, space, cursor, aperture);
    return tracking_candidate(cursor, snap, aperture, modes, angles.otrack, has_base, curves);
}

// --- paths ----------------------------------------------------------------

std::vector<AlignmentPath> tracking_paths(const Tracking& tracking, const TrackingAngles& angles,
                                          std::optional<doc::Vec2> base) {
    std::vector<AlignmentPath> out;
    const OsnapMode modes = angles.modes;
    const bool has_base = base && base->is_finite();
    auto rays = [&](Vec2 from, const std::vector<double>& list, const std::string& label, PathRole role) {
        for (double a : list) {
            out.push_back({PathGeometry{PathGeometry::Ray{from, {std::cos(a), std::sin(a)}}}, label, from, role});
        }
    };
    if (has_base) rays(*base, angles.polar, "Polar", PathRole::Polar);
    for (const TrackPoint& t : tracking.acquired) {
        if (const auto* s = std::get_if<TrackPoint::Snap>(&t.value)) {
            if (angles.otrack) rays(s->point, angles.tracking, s->label, PathRole::Tracking);
        } else if (const auto* e = std::get_if<TrackPoint::End>(&t.value)) {
            if (angles.otrack) rays(e->point, angles.tracking, e->label, PathRole::Tracking);
            if (mode_on(modes, kOsnapExtension)) out.push_back({e->extension, "Extension", e->point, PathRole::Extension});
        } else if (const auto* p = std::get_if<TrackPoint::Parallel>(&t.value)) {
            if (has_base && mode_on(modes, kOsnapParallel)) {
                for (const Vec2 d : {p->direction, -p->direction}) {
                    out.push_back({PathGeometry{PathGeometry::Ray{*base, d}}, "Parallel", *base, PathRole::Parallel});
                }
            }
        } else if (const auto* a = std::get_if<TrackPoint::Apparent>(&t.value)) {
            if (mode_on(modes, kOsnapApparent)) {
                out.push_back({a->shape, "Apparent Intersection", a->point, PathRole::Apparent});
            }
        } else if (const auto* tt = std::get_if<TrackPoint::Temporary>(&t.value)) {
            rays(tt->point, angles.tracking, "Temporary track point", PathRole::Tracking);
        }
    }
    std::erase_if(out, [](const AlignmentPath& p) { return !p.geometry.valid() || !p.point.is_finite(); });
    return out;
}

// --- matching -------------------------------------------------------------

std::optional<TrackMatch> track(Tracking& tracking, const doc::Document& document, const doc::Space& space,
                                doc::Vec2 cursor, double aperture, double capture, const TrackingAngles& angles,
                                std::optional<doc::Vec2> base) {
    auto finish = [&](std::optional<TrackMatch> m) {
        tracking.current = m;
        return m;
    };
    const double c = aperture;
    const double d = capture;
    if (!cursor.is_finite() || !(c > 0.0) || !finite(c) || !(d > 0.0) || !finite(d)) return finish(std::nullopt);
    const double tolerance = std::max(c, d);

    struct Near {
        const AlignmentPath* path;
        Vec2 projection;
    };
    const std::vector<AlignmentPath> paths = tracking_paths(tracking, angles, base);
    std::vector<Near> near;
    for (const AlignmentPath& p : paths) {
        if (near.size() >= kNearPathLimit) break;
        const auto proj = path_projection(p.geometry, cursor);
        if (!proj || (*proj - cursor).length() > tolerance || !((*proj - p.point).length() > d)) continue;
        near.push_back({&p, *proj});
    }

    // Two paths crossing.
    std::optional<TrackMatch> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < near.size(); ++i) {
        for (std::size_t j = i + 1; j < near.size(); ++j) {
            const AlignmentPath& a = *near[i].path;
            const AlignmentPath& b = *near[j].path;
            if (!((a.point - b.point).length() > 1e-9)) continue;
            for (const PathPiece& pa : path_pieces(a.geometry)) {
                for (const PathPiece& pb : path_pieces(b.geometry)) {
                    for (const Vec2& q : piece_crossings(pa, pb.segment, pb.bounded)) {
                        const double dq = (q - cursor).length();
                        if (dq > c || !point_on_path(a.geometry, q) || !point_on_path(b.geometry, q)) continue;
                        if (dq < best_d) {
                            best_d = dq;
                            std::optional<std::string> label;
                            if (a.role == PathRole::Apparent && b.role == PathRole::Apparent) {
                                label = "Apparent Intersection";
                            }
                            best = TrackMatch{{a, b}, q, label};
                        }
                    }
                }
            }
        }
    }
    if (best) return finish(best);

    // A path crossing an object.
    const OsnapMode modes = angles.modes;
    if (!near.empty() && mode_on(modes, kOsnapIntersection | kOsnapApparent)) {
        std::vector<Curve> curves = curves_near(document, space, cursor, c);
        if (curves.size() > kObjectCurveLimit) curves.resize(kObjectCurveLimit);
        const bool apparent_on = (modes & kOsnapApparent) != 0;
        for (const Curve& curve : curves) {
            const bool can_apparent = apparent_on && gives_apparent(curve);
            for (const CurvePiece& piece : curve_pieces(curve)) {
                for (const Near& n : near) {
                    const AlignmentPath& p = *n.path;
                    for (const PathPiece& pp : path_pieces(p.geometry)) {
                        for (const Vec2& q : piece_crossings(pp, piece, false)) {
                            const bool apparent = piece_distance(piece, q) > (q.length() + 1.0) * 1e-9 ||
                                                  p.role == PathRole::Apparent;
                            const double dq = (q - cursor).length();
                            if (dq > c || !point_on_path(p.geometry, q)) continue;
                            if (apparent && !can_apparent) continue;
                            if ((q - p.point).length() <= d) continue;
                            if ((modes & (apparent ? kOsnapApparent : kOsnapIntersection)) == 0) continue;
                            if (dq < best_d) {
                                best_d = dq;
                                best = TrackMatch{{p}, q,
                                                  std::string(apparent ? "Apparent Intersection" : "Intersection")};
                            }
                        }
                    }
                }
            }
        }
    }
    if (best) return finish(best);

    // One path.
    for (const Near& n : near) {
        if (n.path->role == PathRole::Apparent) continue;
        const double dq = (n.projection - cursor).length();
        if (dq <= d && dq < best_d) {
            best_d = dq;
            best = TrackMatch{{*n.path}, n.projection, std::nullopt};
        }
    }
    return finish(best);
}

namespace {

// The origin and unit direction of a single ray or line path.
std::optional<std::pair<Vec2, Vec2>> line_of(const PathGeometry& g) {
    if (const auto* r = std::get_if<PathGeometry::Ray>(&g.value)) return std::pair{r->origin, r->direction};
    if (const auto* l = std::get_if<PathGeometry::Line>(&g.value)) return std::pair{l->point, l->direction};
    return std::nullopt;
}

bool single_path(const TrackMatch& m) { return m.paths.size() == 1 && !m.label; }

}  // namespace

std::optional<TrackMatch> polar_snap(const TrackMatch& match, double distance) {
    if (!single_path(match) || !(distance > 1e-9) || !finite(distance)) return std::nullopt;
    const AlignmentPath& p = match.paths.front();
    if (p.role == PathRole::Apparent || !path_is_line_like(p.geometry)) return std::nullopt;
    const auto [origin, dir] = *line_of(p.geometry);
    double n = std::round((match.point - origin).dot(dir) / distance);
    if (std::holds_alternative<PathGeometry::Ray>(p.geometry.value)) n = std::max(n, 1.0);
    const Vec2 q = origin + dir * (distance * n);
    if (!q.is_finite()) return std::nullopt;
    TrackMatch out = match;
    out.point = q;
    return out;
}

std::optional<std::pair<doc::Vec2, doc::Vec2>> tracking_direction(const TrackMatch& match) {
    if (!single_path(match)) return std::nullopt;
    const AlignmentPath& p = match.paths.front();
    if (!path_is_line_like(p.geometry)) return std::nullopt;
    const Vec2 v = match.point - p.point;
    const double l = v.length();
    if (!(l > 1e-9)) return std::nullopt;
    const Vec2 u = v * (1.0 / l);
    if (!u.is_finite() || (u.x == 0.0 && u.y == 0.0)) return std::nullopt;
    return std::pair{p.point, u};
}

}  // namespace plandrix::engine
