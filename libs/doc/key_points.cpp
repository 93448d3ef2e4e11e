// The characteristic points of each kind of entity: what grips are drawn at
// and what grip numbers index.

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <type_traits>
#include <vector>

#include "doc/key_points.hpp"
#include "doc/table_fragments.hpp"
#include "geom/angle.hpp"
#include "geom/extents.hpp"
#include "geom/segment.hpp"

namespace plandrix::doc {

namespace {

constexpr double kPi = std::numbers::pi;

// The centre of a box without overflow: the span when both ends share a
// sign, the halves otherwise.
double box_mid(double lo, double hi) {
    if (std::signbit(lo) == std::signbit(hi)) return lo + (hi - lo) * 0.5;
    return lo * 0.5 + hi * 0.5;
}

Vec2 box_centre(const geom::Extents& box) {
    if (box.is_empty()) return {0.0, 0.0};
    return {box_mid(box.min.x, box.max.x), box_mid(box.min.y, box.max.y)};
}

Vec2 circle_point(Vec2 c, double r, double angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// The angle halfway along the counter-clockwise sweep from `start` to `end`;
// ends that coincide are taken as a full turn.
double middle_angle(double start, double end) {
    const double sweep = geom::normalize_angle(end - start);
    return start + (sweep > 1e-9 ? sweep * 0.5 : kPi);
}

// The point a text is gripped at: its insertion point for left-baseline,
// aligned and fit texts, else the second alignment point when it has one.
Vec2 text_anchor(const Text& t) {
    const bool at_insert = (t.halign == TextHAlign::Left && t.valign == TextVAlign::Baseline) ||
                           t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit;
    if (at_insert || !t.align_pt) return t.insert.xy();
    return t.align_pt->xy();
}

void append_xy(std::vector<Vec2>& out, const std::vector<Vec3>& points) {
    for (const Vec3& p : points) out.push_back(p.xy());
}

// Each vertex followed by the middle of the segment of the same position.
// Dropped zero-length spans are not skipped in the pairing: each moves the
// later midpoints one vertex earlier.
void append_polyline(std::vector<Vec2>& out, const LwPolyline& pl) {
    const std::vector<geom::Segment> segs = geom::polyline_segments(geom::Polyline{pl.vertices, pl.closed});
    for (std::size_t j = 0; j < pl.vertices.size(); ++j) {
        out.push_back(pl.vertices[j].p);
        if (j >= segs.size()) continue;
        if (const auto* line = std::get_if<geom::Segment::Line>(&segs[j].shape)) {
            out.push_back(geom::midpoint(line->start, line->end));
        } else {
            const auto& arc = std::get<geom::Segment::Arc>(segs[j].shape);
            out.push_back(circle_point(arc.centre, arc.radius, middle_angle(arc.start_angle, arc.end_angle)));
        }
    }
}

Vec2 helix_point(const Helix& h, double t) {
    const double r = h.base_radius + t * (h.top_radius - h.base_radius);
    const double turn = h.ccw ? 2.0 * kPi : -2.0 * kPi;
    return circle_point(h.center.xy(), r, h.start_angle + t * h.turns * turn);
}

geom::Extents hatch_vertex_box(const Hatch& hatch) {
    geom::Extents box;
    for (const HatchLoop& loop : hatch.loops)
        for (const PolyVertex& v : loop.vertices) box.add(v.p);
    return box;
}

geom::Extents region_bounds(const Region& region) {
    geom::Extents box;
    for (const HatchLoop& loop : region.loops) box.add(geom::polyline_bounds(geom::Polyline{loop.vertices, true}));
    return box;
}

}  // namespace

// fmin/fmax take the other value when one is not a number.
std::array<Vec2, 4> viewport_corners(const Viewport& vp) {
    const Vec2 c = vp.center.xy();
    const Vec2 half{vp.width * 0.5, vp.height * 0.5};
    const Vec2 lo = c - half;
    const Vec2 hi = c + half;
    const Vec2 mn{std::fmin(lo.x, hi.x), std::fmin(lo.y, hi.y)};
    const Vec2 mx{std::fmax(lo.x, hi.x), std::fmax(lo.y, hi.y)};
    return {Vec2{mn.x, mn.y}, Vec2{mx.x, mn.y}, Vec2{mx.x, mx.y}, Vec2{mn.x, mx.y}};
}

std::vector<Vec2> key_points(const EntityKind& kind) {
    std::vector<Vec2> out;
    doc::visit(
        [&out](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Line>) {
                out = {k.a.xy(), geom::midpoint(k.a.xy(), k.b.xy()), k.b.xy()};
            } else if constexpr (std::is_same_v<K, Point>) {
                out = {k.p.xy()};
            } else if constexpr (std::is_same_v<K, Circle>) {
                // The radius as stored: a negative one mirrors the quadrants.
                const Vec2 c = k.center.xy();
                const double r = k.radius;
                out = {c, c + Vec2{r, 0.0}, c + Vec2{0.0, r}, c - Vec2{r, 0.0}, c - Vec2{0.0, r}};
            } else if constexpr (std::is_same_v<K, Arc>) {
                const Vec2 c = k.center.xy();
                const double r = std::abs(k.radius);
                const double s = geom::normalize_angle(k.start);
                const double e = geom::normalize_angle(k.end);
                out = {circle_point(c, r, s), circle_point(c, r, middle_angle(s, e)), circle_point(c, r, e), c};
            } else if constexpr (std::is_same_v<K, Ellipse>) {
                const Vec2 c = k.center.xy();
                const Vec2 major = k.major.xy();
                const Vec2 minor = Vec2{-major.y, major.x} * k.ratio;
                out = {c, c + major, c + minor, c - major, c - minor};
            } else if constexpr (std::is_same_v<K, LwPolyline>) {
                append_polyline(out, k);
            } else if constexpr (std::is_same_v<K, Polyline3d>) {
                append_xy(out, k.points);
            } else if constexpr (std::is_same_v<K, Spline>) {
                out = k.fit.empty() ? k.control : k.fit;
            } else if constexpr (std::is_same_v<K, Helix>) {
                out = {k.center.xy(), helix_point(k, 0.0), helix_point(k, 1.0)};
            } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
                out = {k.base.xy(), k.base.xy() + k.dir.xy()};
            } else if constexpr (std::is_same_v<K, Text>) {
                out = {text_anchor(k)};
            } else if constexpr (std::is_same_v<K, MText> || std::is_same_v<K, Image> ||
                                 std::is_same_v<K, Tolerance>) {
                out = {k.insert.xy()};
            } else if constexpr (std::is_same_v<K, AttDef>) {
                out = {text_anchor(k.text)};
            } else if constexpr (std::is_same_v<K, Insert>) {
                out.push_back(k.insert.xy());
                for (const Attrib& a : k.attribs) out.push_back(text_anchor(a.text));
            } else if constexpr (std::is_same_v<K, Dimension>) {
                out = {k.p13.xy(), k.p14.xy(), k.defpt.xy(), k.text_mid.xy()};
            } else if constexpr (std::is_same_v<K, MLine>) {
                for (const MLineVertex& v : k.vertices) out.push_back(v.p.xy());
            } else if constexpr (std::is_same_v<K, Leader>) {
                append_xy(out, k.vertices);
            } else if constexpr (std::is_same_v<K, MLeader>) {
                for (const std::vector<Vec3>& leader : k.leaders) append_xy(out, leader);
                out.push_back(k.landing.xy());
            } else if constexpr (std::is_same_v<K, Hatch>) {
                out = {box_centre(hatch_vertex_box(k))};
            } else if constexpr (std::is_same_v<K, Solid> || std::is_same_v<K, Trace> || std::is_same_v<K, Face3d>) {
                // Stored order, not the outline order.
                for (const Vec3& c : k.corners) out.push_back(c.xy());
            } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
                append_xy(out, k.vertices);
            } else if constexpr (std::is_same_v<K, Region>) {
                out = {box_centre(region_bounds(k))};
            } else if constexpr (std::is_same_v<K, Viewport>) {
                const std::array<Vec2, 4> c = viewport_corners(k);
                out.assign(c.begin(), c.end());
            } else if constexpr (std::is_same_v<K, Wipeout>) {
                // A repeated closing point is the first vertex, not a grip of
                // its own.
                const std::vector<Vec2>& b = k.boundary;
                std::size_t n = b.size();
                if (n >= 2 && b.back().x == b.front().x && b.back().y == b.front().y) --n;
                out.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
            } else if constexpr (std::is_same_v<K, Table>) {
                out = table_fragment_origins(k);
            } else {
                static_assert(std::is_same_v<K, Unknown>, "every kind needs its key point rule");
            }
        },
        kind);
    return out;
}

}  // namespace plandrix::doc
