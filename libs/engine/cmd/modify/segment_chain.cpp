#include "engine/cmd/modify/segment_chain.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/curve_query.hpp"
#include "engine/poly_segments.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A line between each pair of neighbouring points, leaving out pairs that
// (nearly) coincide.
void append_lines(const std::vector<doc::Vec2>& points, std::vector<geom::Segment>& out) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const doc::Vec2 a = points[i - 1];
        const doc::Vec2 b = points[i];
        if ((b - a).length() <= 1e-15) continue;
        out.push_back({geom::Segment::Line{a, b}});
    }
}

geom::Segment::Arc ccw_arc(doc::Vec2 centre, double radius, double start, double end) {
    return geom::Segment::Arc{true, centre, std::fabs(radius), norm_angle(start), norm_angle(end)};
}

}  // namespace

std::optional<SegmentChain> geometry_segments(const doc::EntityKind& kind) {
    SegmentChain chain;
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        chain.segments.push_back({geom::Segment::Line{line->a.xy(), line->b.xy()}});
    } else if (const auto* circle = doc::get_if<doc::Circle>(&kind)) {
        chain.segments.push_back({ccw_arc(circle->center.xy(), circle->radius, 0.0, std::numbers::pi)});
        chain.segments.push_back({ccw_arc(circle->center.xy(), circle->radius, std::numbers::pi, 0.0)});
        chain.closed = true;
    } else if (const auto* arc = doc::get_if<doc::Arc>(&kind)) {
        chain.segments.push_back({ccw_arc(arc->center.xy(), arc->radius, arc->start, arc->end)});
    } else if (const auto* ellipse = doc::get_if<doc::Ellipse>(&kind)) {
        const geom::Ellipse curve{ellipse->center.xy(), ellipse->major.xy(), ellipse->ratio, ellipse->start,
                                  ellipse->end};
        std::vector<doc::Vec2> points;
        geom::ellipse_points(curve, ellipse->major.xy().length() * 1e-4, points);
        append_lines(points, chain.segments);
        const double sweep = norm_angle(ellipse->end - ellipse->start);
        chain.closed = sweep <= 1e-9 || std::fabs(sweep - kTwoPi) < 1e-9;
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        chain.segments = geom::polyline_segments(geom::Polyline{pl->vertices, pl->closed});
        chain.closed = pl->closed;
    } else if (const auto* p3 = doc::get_if<doc::Polyline3d>(&kind)) {
        std::vector<doc::Vec2> points;
        for (const doc::Vec3& p : p3->points) points.push_back(p.xy());
        if (p3->closed && !points.empty()) points.push_back(points.front());
        append_lines(points, chain.segments);
        chain.closed = p3->closed;
    } else if (const auto* spline = doc::get_if<doc::Spline>(&kind)) {
        append_lines(geom::nurbs::tessellate(*spline, 1e-4), chain.segments);
        chain.closed = spline->closed;
    }
    if (chain.segments.empty()) return std::nullopt;
    return chain;
}

std::vector<geom::PolyVertex> segments_to_polyline(const SegmentChain& chain) {
    std::vector<geom::PolyVertex> vertices;
    append_piece_vertices(vertices, chain.segments);
    if (!chain.closed && !chain.segments.empty())
        vertices.push_back({chain.segments.back().point_at(1.0), 0.0, 0.0, 0.0});
    return vertices;
}

double segments_length(std::span<const geom::Segment> segments) {
    double total = 0.0;
    for (const geom::Segment& s : segments) total += segment_length(s);
    return total;
}

double segments_param_at(std::span<const geom::Segment> segments, doc::Vec2 point) {
    double best = std::numeric_limits<double>::infinity();
    double param = 0.0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const doc::Vec2 foot = nearest_point_on_piece(segments[i], point);
        const double d = (point - foot).length();
        if (d < best) {
            best = d;
            param = static_cast<double>(i) + piece_fraction_at(segments[i], foot);
        }
    }
    return param;
}

SegmentChain segments_reversed(const SegmentChain& chain) {
    SegmentChain out{{}, chain.closed};
    for (auto it = chain.segments.rbegin(); it != chain.segments.rend(); ++it) {
        geom::Segment s = *it;
        if (auto* line = std::get_if<geom::Segment::Line>(&s.shape)) {
            std::swap(line->start, line->end);
        } else {
            auto& arc = std::get<geom::Segment::Arc>(s.shape);
            arc.ccw = !arc.ccw;
        }
        out.segments.push_back(s);
    }
    return out;
}

}  // namespace plandrix::engine::cmd::modify
