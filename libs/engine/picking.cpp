#include "engine/picking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/area_query_hooks.hpp"
#include "engine/spatial.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;
using geom::Extents;

bool is_unbounded(const doc::Entity& e) {
    return std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
}

// Touching counts.
bool boxes_meet(const Extents& a, const Extents& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

Extents grown(const Extents& e, double g) { return Extents{{e.min.x - g, e.min.y - g}, {e.max.x + g, e.max.y + g}}; }

double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }

// The stored box of a candidate, or its measured one after a scan.
Extents candidate_box(const doc::Document& document, const IndexCandidate& c) {
    return c.box ? *c.box : document.entity_extents(*c.entity);
}

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Whether fence segment p→q and outline segment a→b cross; parallel pairs
// never do, and the ends count with a hair of slack.
bool segments_cross(Vec2 p, Vec2 q, Vec2 a, Vec2 b) {
    const Vec2 r{q.x - p.x, q.y - p.y};
    const Vec2 s{b.x - a.x, b.y - a.y};
    const double denom = cross(r, s);
    const double scale = std::max(std::hypot(r.x, r.y) * std::hypot(s.x, s.y), 1e-300);
    if (!(std::abs(denom) >= scale * 1e-14)) return false;
    const Vec2 ap{a.x - p.x, a.y - p.y};
    const double t = cross(ap, s) / denom;
    const double u = cross(ap, r) / denom;
    auto within = [](double v) { return v >= -1e-9 && v <= 1.000000001; };
    return within(t) && within(u);
}

}  // namespace

std::optional<doc::Handle> pick_entity_near(const doc::Document& document, const doc::Space& space, double x, double y,
                                            double tolerance) {
    const auto index = SpatialIndex::for_space(document, space);
    const double t = tolerance;
    Extents rect{{x, y}, {x, y}};
    if (!std::isnan(x) && !std::isnan(y)) rect = grown(rect, 2.0 * t);
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), rect, true, true)) {
        const doc::Entity& e = *c.entity;
        if (!document.is_shown(e)) continue;
        if (!is_unbounded(e)) {
            const Extents box = candidate_box(document, c);
            if (box.is_empty() || !boxes_meet(grown(box, t), rect)) continue;
        }
        if (entity_distance(document, e, x, y, t * 0.25) <= t) return e.handle;
    }
    return std::nullopt;
}

std::vector<doc::Handle> objects_crossing_fence(const doc::Document& document, const doc::Space& space,
                                                const std::vector<Vec2>& points) {
    std::vector<doc::Handle> out;
    if (points.size() < 2) return out;
    Extents fence;
    for (const Vec2& p : points) fence.add(p);
    double g = 5e-13;
    if (!fence.is_empty()) {
        const double w = finite_or_max(fence.max.x - fence.min.x);
        const double h = finite_or_max(fence.max.y - fence.min.y);
        g = std::max(finite_or_max(w + h), 1e-9) / 2000.0;
        fence = grown(fence, g);
    }
    const auto index = SpatialIndex::for_space(document, space);
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), fence, true, false)) {
        const doc::Entity& e = *c.entity;
        if (!document.is_shown(e)) continue;
        if (!is_unbounded(e)) {
            const Extents box = candidate_box(document, c);
            if (box.is_empty() || !boxes_meet(box, fence)) continue;
        }
        const auto outline = entity_outline(document, e, g);
        auto crosses = [&] {
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                for (const auto& path : outline)
                    for (std::size_t k = 0; k + 1 < path.size(); ++k)
                        if (segments_cross(points[i], points[i + 1], path[k], path[k + 1])) return true;
            return false;
        };
        if (crosses()) out.push_back(e.handle);
    }
    return out;
}

std::optional<std::vector<doc::Handle>> selection_region_objects(const SelectionRegion& region,
                                                                 const doc::Document& document,
                                                                 const doc::Space& space) {
    const auto& pts = region.points;
    if (pts.size() < 2 || region.kind >= SelectionRegionKind::Group) return std::nullopt;
    switch (region.kind) {
        case SelectionRegionKind::Fence: return objects_crossing_fence(document, space, pts);
        case SelectionRegionKind::WindowPolygon:
        case SelectionRegionKind::CrossingPolygon:
            if (pts.size() == 2) return std::nullopt;
            return entities_in_polygon(document, space, pts, region.kind == SelectionRegionKind::CrossingPolygon);
        default: break;
    }
    const Vec2 a = pts[0];
    const Vec2 b{std::isnan(pts[1].x) ? a.x : pts[1].x, std::isnan(pts[1].y) ? a.y : pts[1].y};
    const Extents rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    const bool crossing = region.kind == SelectionRegionKind::Crossing ||
                          (region.kind == SelectionRegionKind::Box && a.x > b.x);
    return entities_in_rect(document, space, rect, crossing);
}

}  // namespace plandrix::engine
