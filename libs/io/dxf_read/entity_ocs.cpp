#include "io/dxf_read/entity_ocs.hpp"

#include <algorithm>
#include <cmath>

#include "geom/affine.hpp"
#include "geom/segment.hpp"
#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

namespace {
bool is_default(doc::Vec3 n) {
    return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && std::fabs(n.z - 1.0) < 1e-12;
}

doc::Vec3 map_point(const geom::OcsMatrix& m, doc::Vec3 p) {
    return doc::Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                     m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                     m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// The points of one bulged segment at the chord tolerance `factor` × the
// diagonal of its box (1e-6 when that is not positive and finite).
std::vector<geom::Vec2> arc_points(const doc::PolyVertex& v, geom::Vec2 next, double factor) {
    geom::Polyline pl;
    pl.vertices.push_back(v);
    pl.vertices.push_back(doc::PolyVertex{next, 0.0, 0.0, 0.0});
    const geom::Extents box = geom::polyline_bounds(pl);
    double tol = 1e-6;
    if (!box.is_empty()) {
        const double diag = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y);
        if (diag > 0.0 && std::isfinite(diag)) tol = factor * diag;
    }
    return geom::polyline_points(pl, tol);
}
}  // namespace

doc::Vec3 ocs_to_wcs(doc::Vec3 extrusion, doc::Vec3 p) {
    if (is_default(extrusion)) return p;
    return map_point(geom::ocs_axes(extrusion), p);
}

bool needs_ocs_transform(doc::Vec3 n, const std::vector<doc::Vec3>& points) {
    if (!n.is_finite() || n.length() < 1e-12) return false;
    const geom::OcsMatrix m = geom::ocs_axes(n);
    double deviation = 0.0;
    double magnitude = 1.0;
    for (const doc::Vec3& p : points) {
        if (!p.is_finite()) continue;
        const doc::Vec3 w = map_point(m, p);
        const double ex = n.z < 0.0 ? -p.x : p.x;
        deviation = std::max(deviation, std::hypot(w.x - ex, w.y - p.y));
        magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return deviation > 1e-9 * magnitude;
}

bool hatch_needs_ocs_transform(doc::Vec3 extrusion, const std::vector<doc::HatchLoop>& loops,
                               double elevation) {
    std::vector<doc::Vec3> points;
    for (const doc::HatchLoop& loop : loops) {
        std::vector<doc::Vec3> pts = flatten_lwpolyline(loop.vertices, elevation, true);
        points.insert(points.end(), pts.begin(), pts.end());
    }
    return needs_ocs_transform(extrusion, points);
}

std::vector<doc::Vec3> flatten_lwpolyline(const std::vector<doc::PolyVertex>& vertices, double elevation,
                                          bool closed) {
    std::vector<doc::Vec3> out;
    out.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const doc::PolyVertex& v = vertices[i];
        out.push_back(doc::Vec3{v.p.x, v.p.y, elevation});
        const bool has_next = i + 1 < vertices.size() || (closed && vertices.size() > 1);
        if (!has_next || v.bulge == 0.0) continue;
        const geom::Vec2 next = vertices[(i + 1) % vertices.size()].p;
        for (const geom::Vec2& p : arc_points(v, next, 0.05)) out.push_back(doc::Vec3{p.x, p.y, elevation});
    }
    return out;
}

WcsPolyline lwpolyline_to_wcs(doc::Vec3 extrusion, double elevation,
                              const std::vector<doc::PolyVertex>& vertices, bool closed) {
    constexpr std::size_t kMaxVertices = 999'999;
    const geom::OcsMatrix m = geom::ocs_axes(extrusion);
    std::vector<doc::PolyVertex> flat;
    flat.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const doc::PolyVertex& v = vertices[i];
        const bool has_next = i + 1 < vertices.size() || (closed && vertices.size() > 1);
        if (v.bulge != 0.0 && has_next && flat.size() <= kMaxVertices) {
            const geom::Vec2 next = vertices[(i + 1) % vertices.size()].p;
            const std::vector<geom::Vec2> pts = arc_points(v, next, 0.001);
            const std::size_t e = pts.size();
            if (e >= 2) {
                const double sw = v.start_width;
                const double ew = v.end_width;
                const double span = static_cast<double>(e - 1);
                for (std::size_t k = 0; k + 1 < e; ++k) {
                    flat.push_back(doc::PolyVertex{pts[k], 0.0, sw + (ew - sw) * static_cast<double>(k) / span,
                                                   sw + (ew - sw) * static_cast<double>(k + 1) / span});
                }
                continue;
            }
        }
        doc::PolyVertex copy = v;
        copy.bulge = 0.0;
        flat.push_back(copy);
    }
    WcsPolyline out;
    out.elevation = elevation;
    if (flat.empty()) return out;
    double zsum = 0.0;
    for (doc::PolyVertex& v : flat) {
        const doc::Vec3 w = map_point(m, doc::Vec3{v.p.x, v.p.y, elevation});
        v.p = geom::Vec2{w.x, w.y};
        zsum += w.z;
    }
    out.elevation = zsum / static_cast<double>(flat.size());
    out.vertices = std::move(flat);
    return out;
}

Transform4 ocs_matrix(doc::Vec3 extrusion) {
    const geom::OcsMatrix m = geom::ocs_axes(extrusion);
    Transform4 out{};
    std::copy(m.begin(), m.end(), out.begin());
    return out;
}

doc::Vec3 transform_point(const Transform4& m, doc::Vec3 p) {
    double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    if (std::fabs(w) < 1e-300) w = 1.0;
    return doc::Vec3{(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w,
                     (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w,
                     (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) / w};
}

double transform_angle(const Transform4& m, double a) {
    const doc::Vec3 p = transform_point(m, doc::Vec3{std::cos(a), std::sin(a), 0.0});
    if (!(std::hypot(p.x, p.y) > 1e-9)) return a;
    const double r = std::atan2(p.y, p.x);
    if (!std::isfinite(r)) return 0.0;
    return normalize_angle(r);
}

}  // namespace plandrix::io::dxf_read
