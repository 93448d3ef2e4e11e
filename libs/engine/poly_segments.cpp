#include "engine/poly_segments.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "geom/angle.hpp"
#include "geom/arc.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

// The shared walk of both vertex forms; `edge(i, j)` builds the edge from
// vertex i to vertex j.
template <class Edge>
std::vector<BulgeSegment> segments_in_range(std::size_t count, std::size_t first, std::size_t last, std::size_t n,
                                            Edge edge) {
    std::vector<BulgeSegment> out;
    if (n == 0) return out;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t j = (i + 1) % n;
        if (i < count && j < count) out.push_back(edge(i, j));
    }
    return out;
}

}  // namespace

std::vector<BulgeSegment> polyline_segments_in_range(std::span<const geom::PolyVertex> vertices, std::size_t first,
                                                     std::size_t last, std::size_t n) {
    return segments_in_range(vertices.size(), first, last, n, [&](std::size_t i, std::size_t j) {
        return BulgeSegment{vertices[i].p, vertices[j].p, vertices[i].bulge};
    });
}

std::vector<BulgeSegment> polyline_segments_in_range(std::span<const doc::Vec3> vertices, std::size_t first,
                                                     std::size_t last, std::size_t n) {
    return segments_in_range(vertices.size(), first, last, n, [&](std::size_t i, std::size_t j) {
        return BulgeSegment{vertices[i].xy(), vertices[j].xy(), 0.0};
    });
}

void append_piece_vertices(std::vector<geom::PolyVertex>& vertices, std::span<const geom::Segment> pieces) {
    for (const geom::Segment& piece : pieces) {
        if (const auto* line = std::get_if<geom::Segment::Line>(&piece.shape)) {
            vertices.push_back({line->start, 0.0, 0.0, 0.0});
            continue;
        }
        const auto& arc = std::get<geom::Segment::Arc>(piece.shape);
        const double sweep = geom::ccw_sweep(arc.start_angle, arc.end_angle);
        if (arc.ccw) {
            vertices.push_back({arc.circular().point_at_angle(arc.start_angle), std::tan(sweep / 4.0), 0.0, 0.0});
        } else {
            vertices.push_back({arc.circular().point_at_angle(arc.end_angle), std::tan(-sweep / 4.0), 0.0, 0.0});
        }
    }
}

std::vector<geom::PolyVertex> reverse_polyline_vertices(std::span<const geom::PolyVertex> vertices, std::size_t n,
                                                        bool closed) {
    n = std::min(n, vertices.size());
    if (n <= 1) return {vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(n)};
    std::vector<geom::PolyVertex> out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The edge that now leaves output vertex k is the one that arrived at
        // it: the edge of input vertex n - 2 - k, wrapping to the closing edge.
        const geom::PolyVertex& edge = vertices[(2 * n - 2 - k) % n];
        geom::PolyVertex v{vertices[n - 1 - k].p, -edge.bulge, edge.end_width, edge.start_width};
        if (!closed && k == n - 1) v.bulge = v.start_width = v.end_width = 0.0;
        out.push_back(v);
    }
    return out;
}

double segment_distance(Vec2 p, const geom::Segment& segment) {
    Vec2 nearest;
    if (const auto* line = std::get_if<geom::Segment::Line>(&segment.shape)) {
        const Vec2 d = line->end - line->start;
        const double len2 = d.dot(d);
        if (len2 <= 1e-18) {
            nearest = line->start;
        } else {
            const double t = std::clamp((p - line->start).dot(d) / len2, 0.0, 1.0);
            nearest = line->start + d * t;
        }
    } else {
        nearest = geom::arc_closest_point(std::get<geom::Segment::Arc>(segment.shape).circular(), p);
    }
    return (p - nearest).length();
}

std::strong_ordering compare_segment_distance(Vec2 p, const geom::Segment& a, const geom::Segment& b) {
    return std::strong_order(segment_distance(p, a), segment_distance(p, b));
}

std::optional<std::size_t> nearest_segment(Vec2 p, std::span<const geom::Segment> segments) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!best || compare_segment_distance(p, segments[*best], segments[i]) > 0) best = i;
    }
    return best;
}

}  // namespace plandrix::engine
