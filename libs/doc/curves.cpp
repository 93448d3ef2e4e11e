#include "doc/curves.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "doc/key_points.hpp"
#include "doc/mline.hpp"
#include "geom/angle.hpp"
#include "geom/spline_fit.hpp"

namespace plandrix::doc {

namespace {

Curve line(Vec2 p, Vec2 q) { return Curve{Curve::Segment{geom::Segment{geom::Segment::Line{p, q}}}}; }
Curve line(const Vec3& p, const Vec3& q) { return line(p.xy(), q.xy()); }
Curve point(const Vec3& p) { return Curve{Curve::Point{p.xy()}}; }

// A unit vector along d, or (0, 0) when d is no longer than 1e-9 (or its
// length is not a number); hypot keeps huge components from overflowing.
Vec2 unit(Vec2 d) {
    const double len = std::hypot(d.x, d.y);
    if (!(len > 1e-9)) return {};
    return {d.x / len, d.y / len};
}

void append_segments(std::vector<Curve>& out, std::vector<geom::Segment> segments) {
    for (geom::Segment& s : segments) out.push_back(Curve{Curve::Segment{std::move(s)}});
}

std::vector<geom::Segment> loop_segments(const HatchLoop& loop) {
    return geom::polyline_segments(geom::Polyline{loop.vertices, true});
}

void append_face_edges(std::vector<Curve>& out, const Face3d& face) {
    for (const auto& [a, b] : visible_edges(face)) out.push_back(line(a, b));
}

void append_open_path(std::vector<Curve>& out, const std::vector<Vec3>& points) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) out.push_back(line(points[i], points[i + 1]));
}

// The four sides of a viewport's rectangle, counter-clockwise from the lower
// left corner.
void append_viewport(std::vector<Curve>& out, const Viewport& vp) {
    const std::array<Vec2, 4> c = viewport_corners(vp);
    out.push_back(line(c[0], c[1]));
    out.push_back(line(c[1], c[2]));
    out.push_back(line(c[2], c[3]));
    out.push_back(line(c[3], c[0]));
}

}  // namespace

std::vector<Curve> curves(const EntityKind& kind) {
    std::vector<Curve> out;
    doc::visit(
        [&out](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Line>) {
                out.push_back(line(k.a, k.b));
            } else if constexpr (std::is_same_v<K, Point>) {
                out.push_back(point(k.p));
            } else if constexpr (std::is_same_v<K, Circle>) {
                out.push_back(Curve{Curve::Circle{k.center.xy(), std::abs(k.radius)}});
            } else if constexpr (std::is_same_v<K, Arc>) {
                out.push_back(Curve{Curve::Segment{geom::Segment{geom::Segment::Arc{
                    true, k.center.xy(), std::abs(k.radius), geom::normalize_angle(k.start),
                    geom::normalize_angle(k.end)}}}});
            } else if constexpr (std::is_same_v<K, Ellipse>) {
                out.push_back(Curve{Curve::Ellipse{k.center.xy(), k.major.xy(), k.ratio, k.start, k.end}});
            } else if constexpr (std::is_same_v<K, LwPolyline>) {
                append_segments(out, geom::polyline_segments(geom::Polyline{k.vertices, k.closed}));
            } else if constexpr (std::is_same_v<K, Polyline3d>) {
                append_open_path(out, k.points);
                if (k.closed && !k.points.empty()) out.push_back(line(k.points.back(), k.points.front()));
            } else if constexpr (std::is_same_v<K, Spline>) {
                out.push_back(Curve{Curve::Spline{k}});
            } else if constexpr (std::is_same_v<K, Helix>) {
                out.push_back(Curve{Curve::Spline{to_spline(k)}});
            } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
                out.push_back(Curve{Curve::Infinite{k.base.xy(), unit(k.dir.xy()), std::is_same_v<K, Ray>}});
            } else if constexpr (std::is_same_v<K, Text> || std::is_same_v<K, MText> ||
                                 std::is_same_v<K, Insert> || std::is_same_v<K, Image> ||
                                 std::is_same_v<K, Table> || std::is_same_v<K, Tolerance>) {
                out.push_back(point(k.insert));
            } else if constexpr (std::is_same_v<K, AttDef>) {
                out.push_back(point(k.text.insert));
            } else if constexpr (std::is_same_v<K, Dimension>) {
                out.push_back(point(k.defpt));
            } else if constexpr (std::is_same_v<K, MLine>) {
                out = mline_curves(k);
            } else if constexpr (std::is_same_v<K, Leader>) {
                append_open_path(out, k.vertices);
            } else if constexpr (std::is_same_v<K, MLeader>) {
                for (const std::vector<Vec3>& leader : k.leaders) append_open_path(out, leader);
                if (k.block) out.push_back(point(k.block->insert));
            } else if constexpr (std::is_same_v<K, Hatch>) {
                for (const HatchLoop& loop : k.loops) append_segments(out, loop_segments(loop));
            } else if constexpr (std::is_same_v<K, Solid> || std::is_same_v<K, Trace>) {
                const auto& c = k.corners;
                out.push_back(Curve{Curve::Polygon{{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy()}}});
            } else if constexpr (std::is_same_v<K, Face3d>) {
                append_face_edges(out, k);
            } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
                for (const auto& indices : k.faces)
                    if (const std::optional<Face3d> face = face3d(k, indices)) append_face_edges(out, *face);
            } else if constexpr (std::is_same_v<K, Region>) {
                append_segments(out, segments(k));
            } else if constexpr (std::is_same_v<K, Viewport>) {
                append_viewport(out, k);
            } else if constexpr (std::is_same_v<K, Wipeout>) {
                const ClosedBoundary w = closed_boundary(k);
                for (std::size_t i = 0; i + 1 < w.size(); ++i) out.push_back(line(w[i], w[i + 1]));
            } else {
                static_assert(std::is_same_v<K, Unknown>, "every kind needs its curve rule");
            }
        },
        kind);
    return out;
}

std::vector<std::pair<Vec3, Vec3>> visible_edges(const Face3d& face) {
    std::vector<std::pair<Vec3, Vec3>> out;
    for (std::size_t i = 0; i < 4; ++i) {
        if ((face.hidden_edges >> i) & 1u) continue;
        const Vec3& a = face.corners[i];
        const Vec3& b = face.corners[(i + 1) % 4];
        if (a == b) continue;  // NaN compares unequal, so such an edge stays
        out.emplace_back(a, b);
    }
    return out;
}

std::vector<Vec2> ClosedBoundary::to_vector() const {
    std::vector<Vec2> out;
    out.reserve(size());
    out.assign(stored.begin(), stored.end());
    if (repeats_first) out.push_back(stored.front());
    return out;
}

ClosedBoundary closed_boundary(const Wipeout& wipeout) {
    const std::vector<Vec2>& b = wipeout.boundary;
    // Exact comparison: a NaN coordinate makes the points differ.
    const bool open = b.size() >= 2 && !(b.back().x == b.front().x && b.back().y == b.front().y);
    return ClosedBoundary{b, open};
}

std::vector<geom::Segment> segments(const Region& region) {
    std::vector<geom::Segment> out;
    for (const HatchLoop& loop : region.loops) {
        std::vector<geom::Segment> part = loop_segments(loop);
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

geom::Spline to_spline(const Helix& helix) {
    std::size_t n = 8;
    if (std::isfinite(helix.turns)) {
        const double intervals = std::ceil(8.0 * std::clamp(helix.turns, 0.001, 500.0));
        n = std::max<std::size_t>(4, static_cast<std::size_t>(intervals));
    }
    const double sweep = helix.turns * (helix.ccw ? geom::kTwoPi : -geom::kTwoPi);
    std::vector<Vec2> samples;
    samples.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double r = helix.base_radius + t * (helix.top_radius - helix.base_radius);
        const double alpha = helix.start_angle + t * sweep;
        samples.push_back({helix.center.x + r * std::cos(alpha), helix.center.y + r * std::sin(alpha)});
    }
    return geom::spline_fit::fit(samples, false, geom::FitOptions{geom::KnotParam::Uniform, {}, {}, 0.0});
}

std::optional<Face3d> face3d(const PolyfaceMesh& mesh, const std::array<std::int32_t, 4>& face) {
    const std::int64_t count = static_cast<std::int64_t>(mesh.vertices.size());
    // Widened so that the magnitude of the most negative index does not overflow.
    const auto magnitude = [](std::int32_t k) { return std::llabs(static_cast<std::int64_t>(k)); };
    for (std::size_t i = 0; i < 3; ++i)
        if (face[i] == 0 || magnitude(face[i]) > count) return std::nullopt;
    if (magnitude(face[3]) > count) return std::nullopt;

    Face3d out;
    for (std::size_t i = 0; i < 3; ++i) {
        out.corners[i] = mesh.vertices[static_cast<std::size_t>(magnitude(face[i]) - 1)];
        if (face[i] < 0) out.hidden_edges |= static_cast<std::uint8_t>(1u << i);
    }
    if (face[3] == 0) {
        out.corners[3] = out.corners[2];
        if (face[2] < 0) out.hidden_edges |= 0b1000;
    } else {
        out.corners[3] = mesh.vertices[static_cast<std::size_t>(magnitude(face[3]) - 1)];
        if (face[3] < 0) out.hidden_edges |= 0b1000;
    }
    return out;
}

}  // namespace plandrix::doc
