#include "render/ring_simplify.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

namespace plandrix::render {

using doc::Vec2;

namespace {

// Bounds the work spent on one pathological ring.
constexpr std::size_t kMaxSteps = 1'000'000;

double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len2 = d.dot(d);
    double t = 0.0;
    if (len2 > 0.0) {
        t = (p - a).dot(d) / len2;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    const Vec2 q = a + d * t;
    return std::hypot(p.x - q.x, p.y - q.y);
}

}  // namespace

std::vector<Vec2> simplify_ring(const std::vector<Vec2>& points, double tolerance) {
    if (points.size() <= 4) return points;

    std::vector<Vec2> work = points;
    // NaN compares unequal, so a ring ending in NaN gains its closing point.
    if (!(work.back() == work.front())) work.push_back(work.front());
    const std::size_t m = work.size();
    std::vector<bool> keep(m, false);
    keep.front() = true;
    keep.back() = true;

    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, m - 1}};
    std::size_t steps = 0;
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (a >= m || b >= m) continue;
        double best = tolerance;
        std::size_t farthest = 0;
        bool found = false;
        for (std::size_t i = a + 1; i < b; ++i) {
            if (++steps > kMaxSteps) return points;
            const double dist = distance_to_segment(work[i], work[a], work[b]);
            if (dist > best) {
                best = dist;
                farthest = i;
                found = true;
            }
        }
        if (found) {
            keep[farthest] = true;
            stack.emplace_back(a, farthest);
            stack.emplace_back(farthest, b);
        }
    }

    std::vector<Vec2> out;
    for (std::size_t i = 0; i < m; ++i)
        if (keep[i]) out.push_back(work[i]);
    if (out.size() <= 3) return points;
    return out;
}

}  // namespace plandrix::render
