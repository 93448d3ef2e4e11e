#include "render/fill.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plandrix::render {

using doc::Vec2;

namespace {

// Heights closer than this are one height.
constexpr double kHeightMerge = 1e-12;
// Edges whose ends differ less than this in y are flat and skipped.
constexpr double kFlatEdge = 1e-15;

// One usable edge, lower end first (y0 < y1); `winding` is +1 when the ring
// runs upward along it, −1 when downward.
struct Edge {
    double x0, y0, x1, y1;
    int winding;
    double x_at(double y) const { return x0 + (x1 - x0) * ((y - y0) / (y1 - y0)); }
};

// An active edge inside one band: its x at the middle, bottom and top.
struct BandRecord {
    double mid, at_u, at_v;
    const Edge* edge;
};

// Band records in order of middle x; records with equal middle x keep the
// order in which their edges joined the active list, which is the order of
// the edges in their sorted array. Consecutive bands of one sweep order their
// edges almost alike, so an insertion sort from the last order is near
// linear; one that has to move too much hands over to a full sort.
void sort_records(std::vector<BandRecord>& r) {
    const auto before = [](const BandRecord& a, const BandRecord& b) {
        return a.mid < b.mid || (!(b.mid < a.mid) && a.edge < b.edge);
    };
    std::size_t moves_left = 4 * r.size() + 64;
    for (std::size_t i = 1; i < r.size(); ++i) {
        const BandRecord x = r[i];
        std::size_t j = i;
        while (j > 0 && before(x, r[j - 1])) {
            if (moves_left-- == 0) {
                r[j] = x;
                std::sort(r.begin(), r.end(), before);
                return;
            }
            r[j] = r[j - 1];
            --j;
        }
        r[j] = x;
    }
}

// Sorted values with neighbours closer than `kHeightMerge` merged; the first
// of each run of near-equal values is kept.
void sort_and_merge(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](double kept, double next) { return next - kept < kHeightMerge; }),
            v.end());
}

}  // namespace

// A scanline sweep: between consecutive edge-end heights the active edges,
// ordered by x, pair up by the even-odd rule into trapezoids. Where two edges
// swap order inside a band (self-intersecting rings, overlapping rings) the
// band is first cut at the crossing heights, so no trapezoid spans a crossing.
std::vector<Vec2> fill_rings(const std::vector<std::vector<Vec2>>& rings, FillRule rule) {
    std::vector<Vec2> out;
    std::vector<Edge> edges;
    for (const auto& ring : rings) {
        if (ring.size() < 3) continue;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            Vec2 a = ring[i];
            Vec2 b = ring[i + 1 == ring.size() ? 0 : i + 1];
            if (!a.is_finite() || !b.is_finite() || std::abs(a.y - b.y) <= kFlatEdge) continue;
            const int winding = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            edges.push_back({a.x, a.y, b.x, b.y, winding});
            if (edges.size() > kMaxFillEdges) return out;
        }
    }
    if (edges.empty()) return out;

    std::vector<double> heights;
    heights.reserve(edges.size() * 2);
    for (const Edge& e : edges) {
        heights.push_back(e.y0);
        heights.push_back(e.y1);
    }
    sort_and_merge(heights);
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    std::size_t crossing_budget = kMaxFillCrossings;
    std::vector<const Edge*> active;
    std::vector<BandRecord> records;
    std::vector<double> crossings;
    std::vector<std::pair<double, double>> stack;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const double band_u = heights[k], band_v = heights[k + 1];
        const double g = (band_u + band_v) / 2.0;
        while (next < edges.size() && edges[next].y0 <= g) active.push_back(&edges[next++]);
        std::erase_if(active, [g](const Edge* e) { return e->y1 <= g; });
        if (active.empty()) continue;

        stack.assign(1, {band_u, band_v});
        while (!stack.empty()) {
            const auto [u, v] = stack.back();
            stack.pop_back();
            const double mid = (u + v) / 2.0;
            records.clear();
            for (const Edge* e : active) records.push_back({e->x_at(mid), e->x_at(u), e->x_at(v), e});
            sort_records(records);
            // The next band starts from this order.
            for (std::size_t i = 0; i < records.size(); ++i) active[i] = records[i].edge;

            crossings.clear();
            if (crossing_budget > 0) {
                for (std::size_t i = 0; i + 1 < records.size(); ++i) {
                    const BandRecord& a = records[i];
                    const BandRecord& b = records[i + 1];
                    const double du = a.at_u - b.at_u;
                    const double dv = a.at_v - b.at_v;
                    if (du <= 0.0 && dv <= 0.0) continue;
                    const double ratio = du / (du - dv);
                    if (!std::isfinite(ratio)) continue;
                    const double h = u + (v - u) * ratio;
                    if (h - u > kHeightMerge && v - h > kHeightMerge) crossings.push_back(h);
                }
            }
            if (!crossings.empty()) {
                sort_and_merge(crossings);
                if (crossings.size() > crossing_budget) crossings.resize(crossing_budget);
                crossing_budget -= crossings.size();
                // The top sub-band goes on the stack first, so the lowest is worked first.
                stack.emplace_back(crossings.back(), v);
                for (std::size_t i = crossings.size() - 1; i > 0; --i) stack.emplace_back(crossings[i - 1], crossings[i]);
                stack.emplace_back(u, crossings.front());
                continue;
            }
            const auto trapezoid = [&](const BandRecord& a, const BandRecord& b) {
                for (Vec2 p : {Vec2{a.at_u, u}, Vec2{b.at_u, u}, Vec2{b.at_v, v}, Vec2{a.at_u, u}, Vec2{b.at_v, v},
                               Vec2{a.at_v, v}})
                    out.push_back(p);
            };
            if (rule == FillRule::EvenOdd) {
                for (std::size_t i = 0; i + 1 < records.size(); i += 2) trapezoid(records[i], records[i + 1]);
            } else {
                // Inside from the edge where the winding leaves 0 to the edge
                // where it comes back.
                int winding = 0;
                std::size_t start = 0;
                for (std::size_t i = 0; i < records.size(); ++i) {
                    const int before = winding;
                    winding += records[i].edge->winding;
                    if (before == 0 && winding != 0) start = i;
                    if (before != 0 && winding == 0) trapezoid(records[start], records[i]);
                }
            }
            if (out.size() > kMaxFillVertices) return out;
        }
    }
    return out;
}

}  // namespace plandrix::render
