#include "geom/segment.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/angle.hpp"

namespace plandrix::geom {

namespace {

// Per-coordinate box of two points; a NaN coordinate of one yields the other's.
Extents line_box(Vec2 a, Vec2 b) {
    return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

// Union of two boxes that keeps infinite corners (a segment box may reach
// further than the finite vertices do).
Extents unite(const Extents& a, const Extents& b) {
    return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
            {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
}

// Signed sweep of a bulge arc in the polyline's direction of travel.
double signed_sweep(const BulgeArc& b) {
    const double s = ccw_sweep(b.arc.start_angle, b.arc.end_angle);
    return b.ccw ? s : -s;
}

}  // namespace

Vec2 Segment::point_at(double t) const {
    if (const Line* line = std::get_if<Line>(&shape)) return line->start + (line->end - line->start) * t;
    const Arc& arc = std::get<Arc>(shape);
    const double s = ccw_sweep(arc.start_angle, arc.end_angle);
    const double a = arc.ccw ? arc.start_angle + t * s : arc.start_angle + (1.0 - t) * s;
    return arc.circular().point_at_angle(a);
}

std::optional<BulgeArc> arc_from_bulge(Vec2 p, Vec2 q, double bulge) {
    if (!std::isfinite(bulge) || std::abs(bulge) < 1e-12) return std::nullopt;
    const double chord = (p - q).length();
    if (chord <= 1e-9) return std::nullopt;
    const double theta = 4.0 * std::atan(bulge);
    if (std::abs(theta) <= 1e-9) return std::nullopt;
    const double r = chord / (2.0 * std::abs(std::sin(theta / 2.0)));
    const Vec2 m = midpoint(p, q);
    const Vec2 v = q - p;
    const double len = v.length();
    const Vec2 u = len > 1e-9 ? v * (1.0 / len) : Vec2{};
    const Vec2 n{-u.y, u.x};  // left normal of the chord
    double h = r * std::abs(std::cos(theta / 2.0));
    if (bulge <= 0.0) h = -h;
    // The minor arc has its centre on the side the bulge turns to; the major
    // arc (|bulge| > 1) on the other.
    const Vec2 centre = std::abs(theta) < std::numbers::pi ? m + n * h : m - n * h;
    const double a_p = direction_angle(p.x - centre.x, p.y - centre.y);
    const double a_q = direction_angle(q.x - centre.x, q.y - centre.y);
    const double radius = std::abs(r);
    if (bulge > 0.0) return BulgeArc{{centre, radius, a_p, a_q}, true};
    return BulgeArc{{centre, radius, a_q, a_p}, false};
}

std::vector<Segment> polyline_segments(const Polyline& polyline) {
    const auto& vs = polyline.vertices;
    const std::size_t n = vs.size();
    const std::size_t k = n == 0 ? 0 : (polyline.closed ? n : n - 1);
    std::vector<Segment> out;
    out.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
        const Vec2 p = vs[i].p;
        const Vec2 q = vs[(i + 1) % n].p;
        const double b = vs[i].bulge;
        if ((p - q).length() <= 1e-9 && std::abs(b) < 1e-12) continue;
        if (const std::optional<BulgeArc> arc = arc_from_bulge(p, q, b)) {
            const CircularArc& c = arc->arc;
            out.push_back({Segment::Arc{arc->ccw, c.centre, c.radius, c.start_angle, c.end_angle}});
        } else {
            out.push_back({Segment::Line{p, q}});
        }
    }
    return out;
}

void segment_points(const Segment& segment, double tolerance, std::vector<Vec2>& out) {
    if (const Segment::Line* line = std::get_if<Segment::Line>(&segment.shape)) {
        out.push_back(line->start);
        out.push_back(line->end);
        return;
    }
    const Segment::Arc& arc = std::get<Segment::Arc>(segment.shape);
    const std::size_t first = out.size();
    arc_points(arc.circular(), tolerance, out);
    if (!arc.ccw) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

std::vector<Vec2> polyline_points(const Polyline& polyline, double tolerance) {
    std::vector<Vec2> out;
    std::vector<Vec2> piece;
    for (const Segment& s : polyline_segments(polyline)) {
        piece.clear();
        segment_points(s, tolerance, piece);
        auto from = piece.begin();
        if (!out.empty() && !piece.empty() && (piece.front() - out.back()).length() <= 1e-9) ++from;
        out.insert(out.end(), from, piece.end());
    }
    if (out.empty() && !polyline.vertices.empty()) out.push_back(polyline.vertices.front().p);
    return out;
}

double polyline_length(const Polyline& polyline) {
    double total = 0.0;
    for (const Segment& s : polyline_segments(polyline)) {
        if (const Segment::Line* line = std::get_if<Segment::Line>(&s.shape)) {
            total += (line->end - line->start).length();
        } else {
            const Segment::Arc& arc = std::get<Segment::Arc>(s.shape);
            total += arc.radius * ccw_sweep(arc.start_angle, arc.end_angle);
        }
    }
    return total;
}

double polyline_area(const Polyline& polyline) {
    const auto& vs = polyline.vertices;
    const std::size_t n = vs.size();
    if (n == 0) return 0.0;
    const Vec2 o = vs[0].p;
    double twice = 0.0;
    // Triangles fanned from vertex 0, plus the circular segment between each
    // bulge arc and its chord (signed by the direction of travel).
    const auto add_bulge = [&](std::size_t i, std::size_t j) {
        if (const std::optional<BulgeArc> arc = arc_from_bulge(vs[i].p, vs[j].p, vs[i].bulge)) {
            const double theta = signed_sweep(*arc);
            twice += arc->arc.radius * arc->arc.radius * (theta - std::sin(theta));
        }
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        twice += (vs[i].p - o).cross(vs[i + 1].p - o);
        add_bulge(i, i + 1);
    }
    if (polyline.closed) add_bulge(n - 1, 0);
    return twice / 2.0;
}

std::optional<Vec2> polyline_centroid(const Polyline& polyline) {
    const auto& vs = polyline.vertices;
    const std::size_t n = vs.size();
    if (n == 0) return std::nullopt;
    const Vec2 o = vs[0].p;
    double area = 0.0;
    Vec2 moment;
    const auto add_pair = [&](std::size_t i, std::size_t j, bool with_bulge) {
        const Vec2 p = vs[i].p - o;
        const Vec2 q = vs[j].p - o;
        const double tri = p.cross(q) / 2.0;
        area += tri;
        moment = moment + (p + q) * (tri / 3.0);
        if (!with_bulge) return;
        const std::optional<BulgeArc> bulge = arc_from_bulge(vs[i].p, vs[j].p, vs[i].bulge);
        if (!bulge) return;
        const CircularArc& arc = bulge->arc;
        const double theta = ccw_sweep(arc.start_angle, arc.end_angle);
        double s = arc.radius * arc.radius * (theta - std::sin(theta)) / 2.0;
        if (!(s > 0.0)) return;
        // Centroid of a circular segment: on the mid-radius of the arc at
        // 4 r sin³(θ/2) / (3 (θ − sin θ)) from the centre.
        const double half_sin = std::sin(theta / 2.0);
        const double d = 4.0 * arc.radius * half_sin * half_sin * half_sin / (3.0 * (theta - std::sin(theta)));
        const double raw = normalize_angle(arc.end_angle - arc.start_angle);
        const double phi = raw > 1e-9 ? arc.start_angle + raw / 2.0 : arc.start_angle + std::numbers::pi;
        const Vec2 w = Vec2{std::cos(phi), std::sin(phi)} * arc.radius;
        const double w_len = w.length();
        const Vec2 w_unit = w_len > 1e-9 ? w * (1.0 / w_len) : Vec2{};
        if (!bulge->ccw) s = -s;
        area += s;
        moment = moment + ((arc.centre - o) + w_unit * d) * s;
    };
    for (std::size_t i = 0; i + 1 < n; ++i) add_pair(i, i + 1, true);
    add_pair(n - 1, 0, polyline.closed);

    double rho = 0.0;
    for (const PolyVertex& v : vs) rho = std::fmax(rho, (v.p - o).length());
    if (!std::isfinite(area) || !(std::abs(area) > 1e-12 * rho * rho)) return std::nullopt;
    return o + moment * (1.0 / area);
}

Extents polyline_bounds(const Polyline& polyline) {
    Extents box;
    for (const PolyVertex& v : polyline.vertices) box.add(v.p);
    for (const Segment& s : polyline_segments(polyline)) {
        const Extents part = std::visit(
            [](const auto& shape) -> Extents {
                if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, Segment::Line>) {
                    return line_box(shape.start, shape.end);
                } else {
                    return arc_bounds(shape.circular());
                }
            },
            s.shape);
        if (part.is_empty()) continue;
        box = box.is_empty() ? part : unite(box, part);
    }
    return box;
}

}  // namespace plandrix::geom
