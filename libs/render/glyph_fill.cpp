#include "render/glyph_fill.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "fonts/outline.hpp"
#include "render/fill.hpp"
#include "render/ring_simplify.hpp"

namespace plandrix::render {

using doc::Vec2;

namespace {

// Rings larger or wider than this are not handed to the non-zero sweep,
// and glyph outlines beyond them are not drawn at all.
constexpr std::size_t kMaxRingPoints = 16384;
constexpr double kMaxCoordinate = 1'000'000.0;

// ---------------------------------------------------------------------------
// Non-zero fill: a sweep over the horizontal bands between edge end heights.
// Inside a band no edge ends; bands where edges cross are cut at the crossing
// heights, so the edges of each piece keep their order across it and can be
// paired by their winding into trapezoids.

struct Edge {
    Vec2 lo, hi;
    int winding;  // +1 when the ring runs upward along it, -1 downward
    double x_at(double y) const {
        if (y <= lo.y) return lo.x;
        if (y >= hi.y) return hi.x;
        return lo.x + (hi.x - lo.x) * ((y - lo.y) / (hi.y - lo.y));
    }
};

constexpr std::size_t kMaxEdges = 200'000;
constexpr std::size_t kCrossingBudget = 100'000;
constexpr double kMergeHeights = 1e-12;

void merge_sorted(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double y : v)
        if (out.empty() || y - out.back() >= kMergeHeights) out.push_back(y);
    v = std::move(out);
}

// Empty when the rings give no usable edge or too many.
std::vector<Vec2> fill_nonzero(const std::vector<std::vector<Vec2>>& rings) {
    std::vector<Edge> edges;
    for (const auto& ring : rings) {
        if (ring.size() < 3) continue;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
            if (!a.is_finite() || !b.is_finite() || std::abs(a.y - b.y) <= 1e-15) continue;
            edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
        }
    }
    std::vector<Vec2> out;
    if (edges.empty() || edges.size() > kMaxEdges) return out;
    std::vector<double> heights;
    heights.reserve(2 * edges.size());
    for (const Edge& e : edges) {
        heights.push_back(e.lo.y);
        heights.push_back(e.hi.y);
    }
    merge_sorted(heights);
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

    struct Record {
        double mid, at_u, at_v;
        int winding;
    };
    std::vector<const Edge*> active;
    std::vector<Record> records;
    std::vector<std::pair<double, double>> stack;
    std::vector<double> cuts;
    std::size_t budget = kCrossingBudget;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const double g = 0.5 * (heights[k] + heights[k + 1]);
        while (next < edges.size() && edges[next].lo.y <= g) active.push_back(&edges[next++]);
        std::erase_if(active, [&](const Edge* e) { return e->hi.y <= g; });
        stack.assign(1, {heights[k], heights[k + 1]});
        while (!stack.empty()) {
            const auto [u, v] = stack.back();
            stack.pop_back();
            if (active.empty()) continue;
            const double m = 0.5 * (u + v);
            records.clear();
            for (const Edge* e : active) records.push_back({e->x_at(m), e->x_at(u), e->x_at(v), e->winding});
            std::stable_sort(records.begin(), records.end(),
                             [](const Record& a, const Record& b) { return a.mid < b.mid; });
            cuts.clear();
            if (budget > 0) {
                for (std::size_t i = 0; i + 1 < records.size(); ++i) {
                    const double du = records[i].at_u - records[i + 1].at_u;
                    const double dv = records[i].at_v - records[i + 1].at_v;
                    if (du <= 0.0 && dv <= 0.0) continue;
                    const double ratio = du / (du - dv);
                    const double h = u + (v - u) * ratio;
                    if (std::isfinite(ratio) && h - u > kMergeHeights && v - h > kMergeHeights) cuts.push_back(h);
                }
            }
            if (!cuts.empty()) {
                merge_sorted(cuts);
                if (cuts.size() > budget) cuts.resize(budget);
                budget -= cuts.size();
                // Highest piece pushed first, so the lowest is worked first.
                double top = v;
                for (std::size_t i = cuts.size(); i-- > 0;) {
                    stack.emplace_back(cuts[i], top);
                    top = cuts[i];
                }
                stack.emplace_back(u, top);
                continue;
            }
            int winding = 0;
            const Record* left = nullptr;
            for (const Record& r : records) {
                const int before = winding;
                winding += r.winding;
                if (before == 0 && winding != 0) {
                    left = &r;
                } else if (before != 0 && winding == 0 && left) {
                    out.insert(out.end(), {Vec2{left->at_u, u}, Vec2{r.at_u, u}, Vec2{r.at_v, v}});
                    out.insert(out.end(), {Vec2{left->at_u, u}, Vec2{r.at_v, v}, Vec2{left->at_v, v}});
                }
            }
            if (out.size() > kMaxFillVertices) return out;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The cache.

struct Key {
    std::shared_ptr<const fonts::FontData> data;  // held, so its address is never reused
    std::uint32_t face_index = 0;
    std::uint16_t glyph_id = 0;
    std::uint8_t quality = 0;
    std::int16_t level = 0;
    friend bool operator==(const Key& a, const Key& b) {
        return a.data == b.data && a.face_index == b.face_index && a.glyph_id == b.glyph_id &&
               a.quality == b.quality && a.level == b.level;
    }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<const void*>{}(k.data.get());
        const std::uint64_t rest = (std::uint64_t{k.face_index} << 32) ^ (std::uint64_t{k.glyph_id} << 16) ^
                                   (std::uint64_t{k.quality} << 8) ^ static_cast<std::uint16_t>(k.level);
        return h ^ (std::hash<std::uint64_t>{}(rest) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

struct Cache {
    std::shared_mutex mutex;
    std::unordered_map<Key, TriangulatedGlyphPtr, KeyHash> map;
    std::size_t bytes = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

const TriangulatedGlyphPtr& empty_glyph() {
    static const TriangulatedGlyphPtr empty = std::make_shared<const TriangulatedGlyph>();
    return empty;
}

struct Quality {
    std::uint8_t quality = 0;
    std::int16_t level = 0;
};

Quality quality_for(const std::array<double, 6>& g, double tolerance) {
    const double e = std::hypot(std::hypot(g[0], g[1]), std::hypot(g[2], g[3]));
    if (!(tolerance > 0.0) || !std::isfinite(tolerance) || !(e > 0.0) || !std::isfinite(e)) return {};
    if (1000.0 * e <= 2.0 * tolerance) return {2, 0};
    const double r = 0.25 * tolerance / e;
    if (r >= 0.0625 && std::isfinite(r)) {
        const double level = std::clamp(std::floor(std::log2(r)), -4.0, 16.0);
        return {1, static_cast<std::int16_t>(level)};
    }
    return {};
}

std::vector<std::vector<Vec2>> usable_rings(const fonts::Contours& contours) {
    std::size_t count = 0;
    for (const auto& c : contours) count += c.size();
    if (count > kMaxRingPoints) return {};
    std::vector<std::vector<Vec2>> rings;
    rings.reserve(contours.size());
    for (const auto& c : contours) {
        std::vector<Vec2> ring;
        ring.reserve(c.size());
        for (const fonts::Point p : c) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate ||
                std::abs(p.y) > kMaxCoordinate)
                return {};
            ring.push_back({p.x, p.y});
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

std::vector<Vec2> bounding_rectangle(const std::vector<std::vector<Vec2>>& rings) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const auto& ring : rings)
        for (const Vec2 p : ring) {
            if (!p.is_finite()) continue;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    if (!(x0 <= x1)) return {};
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

std::size_t triangulated_glyph_size(const TriangulatedGlyph& glyph) {
    std::size_t ring_points = 0;
    for (const auto& r : glyph.rings) ring_points += r.size();
    return 16 * (ring_points + glyph.triangles.size()) + 24 * glyph.rings.size() + 96;
}

std::vector<Vec2> triangulate_rings(const std::vector<std::vector<Vec2>>& rings) {
    std::size_t count = 0;
    std::optional<Vec2> first;
    bool usable = true;
    for (const auto& ring : rings) {
        count += ring.size();
        for (const Vec2 p : ring) {
            if (!first) first = p;
            if (!p.is_finite() || std::abs(p.x - first->x) > kMaxCoordinate ||
                std::abs(p.y - first->y) > kMaxCoordinate)
                usable = false;
        }
    }
    if (usable && first && count <= kMaxRingPoints) {
        // Around the first point, at single precision, as the sweep works.
        const Vec2 origin = *first;
        std::vector<std::vector<Vec2>> moved;
        moved.reserve(rings.size());
        for (const auto& ring : rings) {
            std::vector<Vec2> r;
            r.reserve(ring.size());
            for (const Vec2 p : ring)
                r.push_back({static_cast<float>(p.x - origin.x), static_cast<float>(p.y - origin.y)});
            moved.push_back(std::move(r));
        }
        std::vector<Vec2> triangles = fill_nonzero(moved);
        if (!triangles.empty()) {
            for (Vec2& p : triangles) p = p + origin;
            return triangles;
        }
    }
    return fill_rings(rings);
}

TriangulatedGlyphPtr glyph_fill(const fonts::GlyphRecord& record, const std::array<double, 6>& g, double tolerance) {
    const Quality q = quality_for(g, tolerance);
    Key key{record.face.data, record.face.index, record.glyph_id, q.quality, q.level};
    Cache& c = cache();
    {
        std::shared_lock lock(c.mutex);
        if (auto it = c.map.find(key); it != c.map.end()) return it->second;
    }

    const fonts::GlyphOutlinePtr outline = fonts::glyph_outline(record.face, true, record.glyph_id);
    if (!outline) return empty_glyph();
    std::vector<std::vector<Vec2>> rings = usable_rings(outline->contours);
    if (rings.empty() && !outline->contours.empty()) return empty_glyph();

    auto glyph = std::make_shared<TriangulatedGlyph>();
    if (q.quality == 1) {
        const double t = std::ldexp(1.0, q.level);
        for (auto& ring : rings) ring = simplify_ring(ring, t);
    } else if (q.quality == 2) {
        std::vector<Vec2> box = bounding_rectangle(rings);
        rings.clear();
        if (!box.empty()) rings.push_back(std::move(box));
    }
    glyph->triangles = triangulate_rings(rings);
    glyph->rings = std::move(rings);
    const std::size_t size = triangulated_glyph_size(*glyph);
    TriangulatedGlyphPtr shared = std::move(glyph);
    if (size > kGlyphFillCacheMaxBytes) return shared;

    std::unique_lock lock(c.mutex);
    if (c.map.size() >= kGlyphFillCacheMaxEntries || c.bytes + size > kGlyphFillCacheMaxBytes) {
        c.map.clear();
        c.bytes = 0;
    }
    auto [it, inserted] = c.map.try_emplace(std::move(key), shared);
    if (inserted) c.bytes += size;
    return it->second;
}

std::size_t glyph_fill_cache_entries() {
    std::shared_lock lock(cache().mutex);
    return cache().map.size();
}

std::size_t glyph_fill_cache_bytes() {
    std::shared_lock lock(cache().mutex);
    return cache().bytes;
}

void clear_glyph_fill_cache() {
    std::unique_lock lock(cache().mutex);
    cache().map.clear();
    cache().bytes = 0;
}

}  // namespace plandrix::render
