#include "render/wide_polyline.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geom/segment.hpp"
#include "render/linetype.hpp"

namespace plandrix::render {

using doc::Vec2;

namespace {

// Unit vector from a to b; zero when they are 1e-9 or less apart.
Vec2 unit_between(Vec2 a, Vec2 b) {
    const Vec2 v = b - a;
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : Vec2{};
}

Vec2 left_normal(Vec2 direction) { return {-direction.y, direction.x}; }

// One segment of a polyline with the widths it is drawn with.
struct WideSegment {
    geom::Segment segment;
    double start_width = 0.0;
    double end_width = 0.0;
};

// The segments in order, each with the widths of the vertex it starts from:
// the constant width when that is above 0, else the vertex's own widths. A
// zero-length span is dropped without shifting the widths of the spans
// after it onto the wrong segments.
std::vector<WideSegment> wide_segments(const doc::LwPolyline& pl) {
    const auto& vs = pl.vertices;
    const std::size_t n = vs.size();
    const std::size_t spans = n < 2 ? 0 : (pl.closed ? n : n - 1);
    std::vector<WideSegment> out;
    out.reserve(spans);
    for (std::size_t i = 0; i < spans; ++i) {
        const geom::PolyVertex& v = vs[i];
        const std::vector<geom::Segment> seg = geom::polyline_segments({{v, vs[(i + 1) % n]}, false});
        if (seg.empty()) continue;
        const bool constant = pl.const_width > 0.0;
        out.push_back({seg.front(), constant ? pl.const_width : v.start_width, constant ? pl.const_width : v.end_width});
    }
    return out;
}

// The centre line of one segment as samples: direction towards the next
// point (from the previous one at the last point), half width linear by
// point index, distance from the segment's first point. Empty when the
// segment yields fewer than two points.
WidthPath segment_samples(const WideSegment& s, double tolerance) {
    std::vector<Vec2> pts;
    geom::segment_points(s.segment, tolerance, pts);
    WidthPath path;
    const std::size_t n = pts.size();
    if (n < 2) return path;
    path.reserve(n);
    double distance = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        if (j > 0) distance += (pts[j] - pts[j - 1]).length();
        const Vec2 dir = j + 1 < n ? unit_between(pts[j], pts[j + 1]) : unit_between(pts[j - 1], pts[j]);
        const double t = static_cast<double>(j) / static_cast<double>(n - 1);
        path.push_back({pts[j], dir, (s.start_width + t * (s.end_width - s.start_width)) * 0.5, distance});
    }
    return path;
}

// Two triangles per pair of consecutive samples, spanning the band between
// their left and right edge points.
void band_quads(const WidthSample* first, const WidthSample* last, std::vector<Vec2>& out) {
    for (const WidthSample* p = first; p + 1 <= last; ++p) {
        const WidthSample& q = p[1];
        const Vec2 po = left_normal(p->direction) * p->half_width;
        const Vec2 qo = left_normal(q.direction) * q.half_width;
        const Vec2 pl = p->position + po, pr = p->position - po;
        const Vec2 ql = q.position + qo, qr = q.position - qo;
        out.insert(out.end(), {pl, pr, qr, pl, qr, ql});
    }
}

}  // namespace

std::vector<Vec2> polyline_width_strips(const doc::LwPolyline& polyline, double tolerance) {
    std::vector<Vec2> out;
    for (const WideSegment& s : wide_segments(polyline)) {
        const WidthPath path = segment_samples(s, tolerance);
        if (!path.empty()) band_quads(path.data(), path.data() + path.size() - 1, out);
    }
    return out;
}

std::optional<WidthSample> sample_width_path(const WidthPath& path, double d) {
    if (path.empty()) return std::nullopt;
    const auto after = std::upper_bound(path.begin(), path.end(), d,
                                        [](double v, const WidthSample& s) { return v < s.distance; });
    const std::size_t i = after == path.begin() ? 0 : static_cast<std::size_t>(after - path.begin()) - 1;
    if (i + 1 < path.size() && path[i + 1].distance - path[i].distance > 1e-15) {
        const WidthSample& a = path[i];
        const WidthSample& b = path[i + 1];
        const double t = std::clamp((d - a.distance) / (b.distance - a.distance), 0.0, 1.0);
        return WidthSample{a.position + (b.position - a.position) * t, unit_between(a.position, b.position),
                           a.half_width + (b.half_width - a.half_width) * t, d};
    }
    return path[i];
}

DashedWidePolyline dashed_wide_polyline(const doc::LwPolyline& polyline, double tolerance,
                                        const doc::Linetype& pattern, double linetype_scale,
                                        double dash_tolerance) {
    std::vector<WidthPath> paths;
    for (const WideSegment& s : wide_segments(polyline)) {
        WidthPath path = segment_samples(s, tolerance);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    if (polyline.plinegen && paths.size() > 1) {
        // One path for the whole polyline, so the pattern runs on over the
        // vertices.
        WidthPath joined = std::move(paths.front());
        for (std::size_t k = 1; k < paths.size(); ++k) {
            const double offset = joined.back().distance;
            for (WidthSample s : paths[k]) {
                s.distance += offset;
                joined.push_back(s);
            }
        }
        paths.assign(1, std::move(joined));
    }

    DashedWidePolyline out;
    std::vector<WidthSample> dash;
    for (const WidthPath& path : paths) {
        const double length = path.back().distance;
        const std::vector<std::pair<double, double>> intervals =
            linetype_dash_spans(length, pattern, linetype_scale, dash_tolerance)
                .value_or(std::vector<std::pair<double, double>>{{0.0, length}});
        for (const auto& [s, e] : intervals) {
            if (e - s <= 1e-12) {
                const std::optional<WidthSample> at = sample_width_path(path, s);
                if (!at) continue;
                if (at->half_width > 0.0) {
                    const Vec2 o = left_normal(at->direction) * at->half_width;
                    out.dots.push_back({at->position + o, at->position - o});
                } else {
                    out.dots.push_back({at->position});
                }
                continue;
            }
            const std::optional<WidthSample> a = sample_width_path(path, s);
            const std::optional<WidthSample> b = sample_width_path(path, e);
            if (!a || !b) continue;
            dash.assign(1, *a);
            auto m = std::upper_bound(path.begin(), path.end(), s,
                                      [](double v, const WidthSample& w) { return v < w.distance; });
            for (; m != path.end() && m->distance < e; ++m) dash.push_back(*m);
            dash.push_back(*b);
            band_quads(dash.data(), dash.data() + dash.size() - 1, out.triangles);
            std::vector<Vec2> centre;
            centre.reserve(dash.size());
            for (const WidthSample& m : dash) centre.push_back(m.position);
            out.centre_lines.push_back(std::move(centre));
            if (out.triangles.size() > kMaxDashedBandPoints) return out;
        }
    }
    return out;
}

}  // namespace plandrix::render
