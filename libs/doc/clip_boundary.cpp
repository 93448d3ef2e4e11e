#include "doc/clip_boundary.hpp"

#include <algorithm>

namespace plandrix::doc {

namespace {

// Whether the points make a polygon at all: two (a rectangle) to 4096, all
// finite. Every usable boundary has at least three corners.
bool usable(const std::vector<Vec2>& points) {
    return points.size() >= 2 && points.size() <= kMaxClipPoints &&
           std::all_of(points.begin(), points.end(), [](Vec2 p) { return p.is_finite(); });
}

}  // namespace

std::vector<Vec2> ClipBoundary::polygon() const {
    if (!usable(points)) return {};
    if (points.size() > 2) return points;
    const Vec2 p = points[0];
    const Vec2 q = points[1];
    const double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

bool ClipBoundary::is_active() const { return enabled && usable(points); }

}  // namespace plandrix::doc
