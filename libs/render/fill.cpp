#include "render/fill.hpp"

#include <algorithm>
#include <cmath>

namespace plandrix::render {

using doc::Vec2;

namespace {

struct Edge {
    Vec2 lo;  // lower end
    Vec2 hi;  // higher end
    double x_at(double y) const {
        if (y <= lo.y) return lo.x;
        if (y >= hi.y) return hi.x;
        return lo.x + (hi.x - lo.x) * ((y - lo.y) / (hi.y - lo.y));
    }
};

}  // namespace

// A sweep over the horizontal slabs between consecutive vertex heights:
// inside a slab no edge ends, so the edges crossing it, ordered by x, pair
// up by the even-odd rule into trapezoids of two triangles each.
std::vector<Vec2> fill_rings(const std::vector<std::vector<Vec2>>& rings) {
    std::vector<Edge> edges;
    std::vector<double> ys;
    for (const auto& ring : rings) {
        std::vector<Vec2> pts;
        pts.reserve(ring.size());
        for (Vec2 p : ring)
            if (p.is_finite()) pts.push_back(p);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            edges.push_back({a, b});
            ys.push_back(a.y);
            ys.push_back(b.y);
        }
    }
    std::vector<Vec2> out;
    if (edges.size() < 2) return out;
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

    std::vector<const Edge*> active;
    std::vector<std::pair<double, const Edge*>> order;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const double y0 = ys[k], y1 = ys[k + 1];
        std::erase_if(active, [&](const Edge* e) { return e->hi.y <= y0; });
        while (next < edges.size() && edges[next].lo.y <= y0) {
            if (edges[next].hi.y > y0) active.push_back(&edges[next]);
            ++next;
        }
        const double ym = 0.5 * (y0 + y1);
        order.clear();
        for (const Edge* e : active) order.emplace_back(e->x_at(ym), e);
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
            const Edge* l = order[i].second;
            const Edge* r = order[i + 1].second;
            const Vec2 l0{l->x_at(y0), y0}, l1{l->x_at(y1), y1};
            const Vec2 r0{r->x_at(y0), y0}, r1{r->x_at(y1), y1};
            if (out.size() + 6 > kMaxFillVertices) return out;
            if (r0.x != l0.x) out.insert(out.end(), {l0, r0, r1});
            if (r1.x != l1.x) out.insert(out.end(), {l0, r1, l1});
        }
    }
    return out;
}

}  // namespace plandrix::render
