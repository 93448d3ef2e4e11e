#include "engine/picking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/select_geometry.hpp"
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

// The stored box of a candidate, or its measured one after a scan.
Extents candidate_box(const doc::Document& document, const IndexCandidate& c) {
    return c.box ? *c.box : document.entity_extents(*c.entity);
}

}  // namespace

namespace {

// Walks the shown objects within `tolerance` of (x, y), topmost first, until
// `take` answers false.
template <class F>
void visit_near(const doc::Document& document, const doc::Space& space, double x, double y, double tolerance,
                F&& take) {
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
        if (pick_distance(document, e, x, y, t * 0.25) <= t && !take(e.handle)) return;
    }
}

}  // namespace

std::optional<doc::Handle> pick_entity_near(const doc::Document& document, const doc::Space& space, double x, double y,
                                            double tolerance) {
    std::optional<doc::Handle> found;
    visit_near(document, space, x, y, tolerance, [&](doc::Handle h) {
        found = h;
        return false;
    });
    return found;
}

std::vector<doc::Handle> entities_near_point(const doc::Document& document, const doc::Space& space, Vec2 point,
                                             double tolerance) {
    std::vector<doc::Handle> out;
    if (std::isnan(point.x) || std::isnan(point.y)) return out;
    visit_near(document, space, point.x, point.y, tolerance, [&](doc::Handle h) {
        out.push_back(h);
        return true;
    });
    return out;
}

std::vector<doc::Handle> objects_crossing_fence(const doc::Document& document, const doc::Space& space,
                                                const std::vector<Vec2>& points) {
    std::vector<doc::Handle> out;
    if (points.size() < 2) return out;
    Extents fence;
    for (const Vec2& p : points) fence.add(p);
    double g = 5e-13;
    if (!fence.is_empty()) {
        g = area_tolerance(fence);
        fence = grown(fence, g);
    }
    // The box of each fence segment: most candidates of a long fence lie
    // near none of its segments and are passed over without an outline.
    std::vector<Extents> legs;
    legs.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Extents leg;
        leg.add(points[i]);
        leg.add(points[i + 1]);
        legs.push_back(leg.is_empty() ? fence : grown(leg, g));
    }
    const auto index = SpatialIndex::for_space(document, space);
    std::vector<std::size_t> near;
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), fence, true, false)) {
        const doc::Entity& e = *c.entity;
        near.clear();
        if (is_unbounded(e)) {
            for (std::size_t i = 0; i < legs.size(); ++i) near.push_back(i);
        } else {
            const Extents box = candidate_box(document, c);
            if (box.is_empty() || !boxes_meet(box, fence)) continue;
            for (std::size_t i = 0; i < legs.size(); ++i) {
                if (boxes_meet(box, legs[i])) near.push_back(i);
            }
            if (near.empty()) continue;
        }
        if (!document.is_shown(e)) continue;
        const auto outline = entity_outline(document, e, g);
        auto crosses = [&] {
            for (const std::size_t i : near)
                for (const auto& path : outline)
                    for (std::size_t k = 0; k + 1 < path.size(); ++k)
                        if (segments_meet(path[k], path[k + 1], points[i], points[i + 1])) return true;
            return false;
        };
        if (crosses()) out.push_back(e.handle);
    }
    return out;
}

}  // namespace plandrix::engine
