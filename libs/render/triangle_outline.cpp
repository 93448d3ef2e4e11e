#include "render/triangle_outline.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace plandrix::render {

using doc::Vec2;

namespace {

// Points are told apart by the bit patterns of their coordinates.
struct PointKey {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    friend bool operator==(const PointKey&, const PointKey&) = default;
};

struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const {
        return std::hash<std::uint64_t>{}(k.x * 0x9E3779B97F4A7C15ull ^ (k.y + 0x632BE59BD9B4E019ull));
    }
};

PointKey key(Vec2 p) { return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)}; }

// The total order of 64-bit reals as a signed integer order.
std::int64_t total(double v) {
    const auto b = std::bit_cast<std::int64_t>(v);
    return b < 0 ? b ^ std::numeric_limits<std::int64_t>::max() : b;
}

bool less(Vec2 a, Vec2 b) { return std::pair(total(a.x), total(a.y)) < std::pair(total(b.x), total(b.y)); }

struct Edge {
    Vec2 a;
    Vec2 b;
};

Edge normalised(Vec2 a, Vec2 b) { return less(b, a) ? Edge{b, a} : Edge{a, b}; }

struct EdgeKey {
    PointKey a;
    PointKey b;
    friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& k) const {
        const PointKeyHash h;
        return h(k.a) * 31 + h(k.b);
    }
};

std::vector<std::vector<Vec2>> bounding_box(const std::vector<Vec2>& points) {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    for (Vec2 p : points) {
        if (!p.is_finite()) continue;
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
    }
    if (!(min_x <= max_x)) return {};
    return {{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}, {min_x, min_y}}};
}

// The parts of a horizontal line covered an odd number of times by the
// intervals, merged where they touch.
void horizontal_boundary(double y, const std::vector<std::pair<double, double>>& intervals, std::vector<Edge>& out) {
    std::vector<double> ends;
    ends.reserve(intervals.size() * 2);
    for (const auto& [lo, hi] : intervals) {
        ends.push_back(lo);
        ends.push_back(hi);
    }
    std::sort(ends.begin(), ends.end(), [](double a, double b) { return total(a) < total(b); });
    ends.erase(std::unique(ends.begin(), ends.end(), [](double a, double b) { return total(a) == total(b); }),
               ends.end());
    std::vector<int> delta(ends.size(), 0);
    const auto position = [&](double v) {
        return static_cast<std::size_t>(
            std::lower_bound(ends.begin(), ends.end(), v, [](double a, double b) { return total(a) < total(b); }) -
            ends.begin());
    };
    for (const auto& [lo, hi] : intervals) {
        ++delta[position(lo)];
        --delta[position(hi)];
    }
    int count = 0;
    std::optional<double> open;
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        count += delta[i];
        const bool boundary = (count & 1) != 0;
        if (boundary && !open) open = ends[i];
        if (!boundary && open) {
            out.push_back({{*open, y}, {ends[i], y}});
            open.reset();
        }
    }
    if (open) out.push_back({{*open, y}, {ends.back(), y}});
}

}  // namespace

std::vector<std::vector<Vec2>> triangle_outline(const std::vector<Vec2>& points) {
    if (points.size() > kMaxOutlinePoints) return bounding_box(points);

    std::unordered_map<EdgeKey, std::pair<Edge, std::size_t>, EdgeKeyHash> counts;
    std::map<std::int64_t, std::pair<double, std::vector<std::pair<double, double>>>> rows;
    for (std::size_t t = 0; t + 2 < points.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec2 a = points[t + k], b = points[t + (k + 1) % 3];
            if (!a.is_finite() || !b.is_finite() || key(a) == key(b)) continue;
            if (key(a).y == key(b).y) {
                auto& row = rows[total(a.y)];
                row.first = a.y;
                row.second.emplace_back(std::min(a.x, b.x), std::max(a.x, b.x));
                continue;
            }
            const Edge e = normalised(a, b);
            auto [it, added] = counts.try_emplace(EdgeKey{key(e.a), key(e.b)}, e, 0);
            ++it->second.second;
        }
    }

    std::vector<Edge> edges;
    for (const auto& [k, entry] : counts)
        if (entry.second % 2 == 1) edges.push_back(entry.first);
    for (const auto& [k, row] : rows) horizontal_boundary(row.first, row.second, edges);
    for (Edge& e : edges) e = normalised(e.a, e.b);
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) {
        return std::tuple(total(l.a.x), total(l.a.y), total(l.b.x), total(l.b.y)) <
               std::tuple(total(r.a.x), total(r.a.y), total(r.b.x), total(r.b.y));
    });

    // Edges at each end point, in sorted order, with a cursor past used ones.
    std::unordered_map<PointKey, std::pair<std::vector<std::size_t>, std::size_t>, PointKeyHash> at;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        at[key(edges[i].a)].first.push_back(i);
        at[key(edges[i].b)].first.push_back(i);
    }
    std::vector<bool> used(edges.size(), false);
    std::vector<std::vector<Vec2>> out;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<Vec2> line{edges[i].a, edges[i].b};
        for (;;) {
            auto& [list, cursor] = at[key(line.back())];
            while (cursor < list.size() && used[list[cursor]]) ++cursor;
            if (cursor == list.size()) break;
            const Edge& next = edges[list[cursor]];
            used[list[cursor]] = true;
            line.push_back(key(next.a) == key(line.back()) ? next.b : next.a);
        }
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace plandrix::render
