#include "render/clip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"
#include "render/element_routines.hpp"
#include "render/fill.hpp"
#include "render/point_symbol.hpp"

namespace plandrix::render {

namespace {

constexpr double kMaxFinite = std::numeric_limits<double>::max();

// hi - lo, or the largest finite value when finite bounds overflow.
double span(double lo, double hi) {
    const double d = hi - lo;
    return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? kMaxFinite : d;
}

// Midpoint without overflow when the bounds have opposite signs.
double midpoint(double lo, double hi) {
    return (lo < 0.0) != (hi < 0.0) ? (lo + hi) * 0.5 : lo + (hi - lo) * 0.5;
}

std::size_t band_index(double c) {
    if (c > 0.0 && std::isfinite(c)) return static_cast<std::size_t>(std::min(c, 63.0));
    return 0;
}

void flush(std::vector<Polyline2>& out, Polyline2& chain) {
    if (chain.size() >= 2) out.push_back(std::move(chain));
    chain.clear();
}

// Appends the interval [g, f] to the chain, or starts a new chain.
void extend(std::vector<Polyline2>& out, Polyline2& chain, Vec2 g, Vec2 f) {
    if (!chain.empty() && (chain.back() - g).length() <= 1e-12) {
        chain.push_back(f);
    } else {
        flush(out, chain);
        chain = {g, f};
    }
}

struct Box {
    Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    void add(Vec2 p) {
        if (!p.is_finite()) return;
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    bool empty() const { return !(min.x <= max.x && min.y <= max.y); }
    bool overlaps(Vec2 omin, Vec2 omax) const {
        return min.x <= omax.x && omin.x <= max.x && min.y <= omax.y && omin.y <= max.y;
    }
};

// The record of one entity kind, or null. Written once here so that the
// boxed form of the larger kinds changes only this line.
template <class T>
const T* kind_if(const doc::EntityKind& kind) {
    return doc::get_if<T>(&kind);
}

void fan(const std::vector<Vec2>& poly, std::vector<Vec2>& out) {
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) out.insert(out.end(), {poly[0], poly[k], poly[k + 1]});
}

}  // namespace

std::optional<std::vector<Vec2>> clean_boundary(const std::vector<Vec2>& points) {
    const std::size_t n = points.size();
    const std::size_t stride = std::max<std::size_t>(1, (n + ClipRegion::kMaxVertices - 1) / ClipRegion::kMaxVertices);
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < n; i += stride) {
        const Vec2 p = points[i];
        if (!p.is_finite()) continue;
        if (!out.empty() && std::hypot(p.x - out.back().x, p.y - out.back().y) <= 1e-12) continue;
        out.push_back(p);
    }
    while (out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= 1e-12)
        out.pop_back();
    if (out.size() < 3) return std::nullopt;
    Box box;
    for (Vec2 p : out) box.add(p);
    if (!(span(box.min.x, box.max.x) > 1e-12) || !(span(box.min.y, box.max.y) > 1e-12)) return std::nullopt;
    double area = 0.0;
    const Vec2 o = out[0];
    for (std::size_t i = 1; i + 1 < out.size(); ++i) area += (out[i] - o).cross(out[i + 1] - o);
    if (!(std::abs(area) * 0.5 > 1e-18)) return std::nullopt;
    return out;
}

std::optional<ClipRegion> ClipRegion::create(const std::vector<Vec2>& points) {
    auto cleaned = clean_boundary(points);
    if (!cleaned) return std::nullopt;
    ClipRegion r;
    r.boundary_ = std::move(*cleaned);
    Box box;
    for (Vec2 p : r.boundary_) box.add(p);
    r.min_ = box.min;
    r.max_ = box.max;
    r.band_height_ = span(r.min_.y, r.max_.y) / static_cast<double>(kBands);
    const std::size_t n = r.boundary_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = r.boundary_[i], b = r.boundary_[(i + 1) % n];
        auto [first, last] = r.band_range(std::min(a.y, b.y), std::max(a.y, b.y));
        for (std::size_t k = first; k < last; ++k) r.bands_[k].push_back(static_cast<std::uint32_t>(i));
    }
    r.build_grid();
    r.triangles_ = triangles_with_bounds(fill_rings({r.boundary_}));
    return r;
}

std::pair<std::size_t, std::size_t> ClipRegion::band_range(double lo_y, double hi_y) const {
    const double lo = (lo_y - min_.y) / band_height_;
    const double hi = (hi_y - min_.y) / band_height_;
    const std::size_t first = band_index(lo);
    const std::size_t last = hi > 0.0 && std::isfinite(hi) ? band_index(hi) + 1 : 1;
    return {first, last};
}

namespace {

// The cell of a coordinate along one axis: never decreasing as the
// coordinate grows, saturating at both ends.
std::size_t cell_index(double v, double lo, double size, std::size_t cells) {
    const double c = (v - lo) / size;
    if (!(c > 0.0)) return 0;
    if (!(c < static_cast<double>(cells - 1))) return cells - 1;
    return static_cast<std::size_t>(c);
}

constexpr std::uint32_t kFirstColumn = 1u << 31;
constexpr std::uint32_t kFirstRow = 1u << 30;
constexpr std::uint32_t kEdgeIndex = kFirstRow - 1;

}  // namespace

std::size_t ClipRegion::column_of(double x) const { return cell_index(x, min_.x, cell_width_, grid_); }
std::size_t ClipRegion::row_of(double y) const { return cell_index(y, min_.y, cell_height_, grid_); }

void ClipRegion::build_grid() {
    const std::size_t n = boundary_.size();
    grid_edges_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = boundary_[i], b = boundary_[(i + 1) % n];
        const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
        const auto [first, last] = band_range(lo.y, hi.y);
        grid_edges_[i] = {a, b, lo, hi, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last)};
    }
    x_margin_ = 1e-12 * std::max(std::abs(min_.x), std::abs(max_.x));
    // Coordinates so large that products of differences may overflow keep
    // to the bands alone (no grid).
    const double magnitude = std::max({std::abs(min_.x), std::abs(max_.x), std::abs(min_.y), std::abs(max_.y)});
    if (!(magnitude <= 1e150)) {
        grid_ = 0;
        return;
    }

    // About two cells per edge along each axis, fewer while the listings
    // would grow past a few entries per edge (long edges touch many cells).
    grid_ = 1;
    while (grid_ * grid_ < 4 * n && grid_ < 256) grid_ *= 2;
    const std::size_t budget = 32 * n + 4 * grid_;
    for (;; grid_ /= 2) {
        cell_width_ = span(min_.x, max_.x) / static_cast<double>(grid_);
        cell_height_ = span(min_.y, max_.y) / static_cast<double>(grid_);
        if (grid_ == 1) break;
        std::size_t total = 0;
        for (std::size_t i = 0; i < n && total <= budget; ++i) {
            const GridEdge& e = grid_edges_[i];
            total += (column_of(e.hi.x) - column_of(e.lo.x) + 1) * (row_of(e.hi.y) - row_of(e.lo.y) + 1);
        }
        if (total <= budget) break;
    }

    std::vector<std::uint32_t> fill(grid_ * grid_ + 1, 0);
    // Each listing carries two marks: the edge's first column in this row,
    // its first row in this column. A search counts an edge in the first
    // cell it visits of the edge's cells, so once.
    auto each_cell = [&](const GridEdge& e, auto&& f) {
        const std::size_t c0 = column_of(e.lo.x), c1 = column_of(e.hi.x), r0 = row_of(e.lo.y);
        for (std::size_t r = r0, r1 = row_of(e.hi.y); r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c)
                f(r * grid_ + c, (c == c0 ? kFirstColumn : 0u) | (r == r0 ? kFirstRow : 0u));
    };
    for (const GridEdge& e : grid_edges_) each_cell(e, [&](std::size_t cell, std::uint32_t) { ++fill[cell + 1]; });
    for (std::size_t k = 0; k + 1 < fill.size(); ++k) fill[k + 1] += fill[k];
    cell_start_ = fill;
    cell_edges_.resize(fill.back());
    for (std::size_t i = 0; i < n; ++i)
        each_cell(grid_edges_[i], [&](std::size_t cell, std::uint32_t marks) {
            cell_edges_[fill[cell]++] = static_cast<std::uint32_t>(i) | marks;
        });
    // The same listings, each edge only in its first column of each row.
    std::vector<std::uint32_t> first(grid_ * grid_ + 1, 0);
    for (std::size_t cell = 0; cell < grid_ * grid_; ++cell)
        for (std::uint32_t i = cell_start_[cell]; i < cell_start_[cell + 1]; ++i)
            if (cell_edges_[i] & kFirstColumn) ++first[cell + 1];
    for (std::size_t k = 0; k + 1 < first.size(); ++k) first[k + 1] += first[k];
    row_first_start_ = first;
    row_first_edges_.resize(first.back());
    for (std::size_t cell = 0; cell < grid_ * grid_; ++cell)
        for (std::uint32_t i = cell_start_[cell]; i < cell_start_[cell + 1]; ++i)
            if (cell_edges_[i] & kFirstColumn) row_first_edges_[first[cell]++] = cell_edges_[i] & kEdgeIndex;
}

namespace {

// Even-odd step of the inside test for one edge.
bool counts_for(Vec2 a, Vec2 b, double x, double y) {
    if ((a.y > y) == (b.y > y)) return false;
    const double cx = (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    return cx > x;
}

// The crossing parameter of the segment a + t·ab with the edge (e0, e1), when
// the edge is accepted.
std::optional<double> crossing_with(Vec2 a, Vec2 ab, Vec2 e0, Vec2 e1) {
    const double d = ab.cross(e1 - e0);
    if (!(std::abs(d) >= 1e-300)) return std::nullopt;
    const double tn = (e1.y - e0.y) * (e0.x - a.x) - (e1.x - e0.x) * (e0.y - a.y);
    // 0 < tn / d < 1 needs tn of d's sign and no larger: most edges fail
    // this without a division.
    if (tn == 0.0 || (tn > 0.0) != (d > 0.0) || !(std::abs(tn) <= std::abs(d))) return std::nullopt;
    const double t = tn / d;
    if (!(t > 0.0 && t < 1.0)) return std::nullopt;
    const double u = ((e0.x - a.x) * ab.y - (e0.y - a.y) * ab.x) / d;
    if (u >= -1e-12 && u <= 1.000000000001) return t;
    return std::nullopt;
}

// Sorted, each value within 1e-12 of the last one kept dropped (an edge
// found in several bands or cells gives the same value each time).
void sort_and_merge(std::vector<double>& ts) {
    std::sort(ts.begin(), ts.end());
    std::size_t kept = 0;
    for (double t : ts)
        if (kept == 0 || std::abs(t - ts[kept - 1]) > 1e-12) ts[kept++] = t;
    ts.resize(kept);
}

}  // namespace

bool ClipRegion::contains(double x, double y) const {
    if (grid_ == 0) return band_contains(x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (x < min_.x || x > max_.x || y < min_.y || y > max_.y) return false;
    // An edge whose box ends more than the margin short of x on one side has
    // its crossing on that side: the margin covers the rounding of that x.
    const std::size_t row = row_of(y) * grid_;
    const double left_to = x + x_margin_, right_from = x - x_margin_;
    const std::size_t left_end = column_of(left_to) + 1;    // columns [0, left_end)
    const std::size_t right_begin = column_of(right_from);  // columns [right_begin, grid_)
    bool odd = false;
    auto count = [&](std::uint32_t from, std::uint32_t to, bool right) {
        for (std::uint32_t i = from; i < to; ++i) {
            const GridEdge& e = grid_edges_[row_first_edges_[i]];
            if ((e.a.y > y) == (e.b.y > y) || (right ? e.hi.x < right_from : e.lo.x > left_to)) continue;
            if (counts_for(e.a, e.b, x, y) == right) odd = !odd;
        }
    };
    const std::uint32_t left_count = row_first_start_[row + left_end] - row_first_start_[row];
    const std::uint32_t right_count = row_first_start_[row + grid_] - row_first_start_[row + right_begin] +
                                      (cell_start_[row + right_begin + 1] - cell_start_[row + right_begin]);
    if (left_count <= right_count) {
        // Straddling edges whose crossing is not right of x, each read in its
        // first column.
        count(row_first_start_[row], row_first_start_[row + left_end], false);
    } else {
        // Edges that begin in the first column visited or after it, then
        // those that begin before it and reach into it.
        count(row_first_start_[row + right_begin], row_first_start_[row + grid_], true);
        for (std::uint32_t i = cell_start_[row + right_begin]; i < cell_start_[row + right_begin + 1]; ++i) {
            const std::uint32_t entry = cell_edges_[i];
            if (entry & kFirstColumn) continue;
            const GridEdge& e = grid_edges_[entry & kEdgeIndex];
            if ((e.a.y > y) == (e.b.y > y) || e.hi.x < right_from) continue;
            if (counts_for(e.a, e.b, x, y)) odd = !odd;
        }
    }
    return odd;
}

bool ClipRegion::band_contains(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (x < min_.x || x > max_.x || y < min_.y || y > max_.y) return false;
    const std::size_t n = boundary_.size();
    bool inside = false;
    for (std::uint32_t i : bands_[band_index((y - min_.y) / band_height_)])
        if (counts_for(boundary_[i], boundary_[(i + 1) % n], x, y)) inside = !inside;
    return inside;
}

std::vector<double> ClipRegion::crossings(Vec2 a, Vec2 b) const {
    std::vector<double> out;
    crossings_into(a, b, out);
    return out;
}

void ClipRegion::band_crossings_into(Vec2 a, Vec2 b, std::vector<double>& ts) const {
    ts.clear();
    const auto [first, last] = band_range(std::min(a.y, b.y), std::max(a.y, b.y));
    const std::size_t n = boundary_.size();
    for (std::size_t k = first; k < last; ++k)
        for (std::uint32_t i : bands_[k])
            if (auto t = crossing_with(a, b - a, boundary_[i], boundary_[(i + 1) % n])) ts.push_back(*t);
    sort_and_merge(ts);
}

void ClipRegion::crossings_into(Vec2 a, Vec2 b, std::vector<double>& ts) const {
    if (grid_ == 0) {
        band_crossings_into(a, b, ts);
        return;
    }
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    // Rounding can accept an edge that ends a hair short of the segment's
    // box; the box searched is widened by far more than that.
    const double margin = 1e-9 * ((hi.x - lo.x) + (hi.y - lo.y) + std::abs(lo.x) + std::abs(hi.x) + std::abs(lo.y) +
                                  std::abs(hi.y) + std::abs(min_.x) + std::abs(max_.x) + std::abs(min_.y) +
                                  std::abs(max_.y) + span(min_.x, max_.x) + span(min_.y, max_.y));
    const Vec2 qlo{lo.x - margin, lo.y - margin}, qhi{hi.x + margin, hi.y + margin};
    const std::size_t c0 = column_of(qlo.x), c1 = column_of(qhi.x);
    const std::size_t r0 = row_of(qlo.y), r1 = row_of(qhi.y);
    // A long segment over many cells reads the bands instead.
    if (!a.is_finite() || !b.is_finite() || !std::isfinite(margin) || (c1 - c0 + 1) * (r1 - r0 + 1) > 4 * grid_) {
        band_crossings_into(a, b, ts);
        return;
    }
    ts.clear();
    const auto [first, last] = band_range(lo.y, hi.y);
    const Vec2 ab = b - a;
    for (std::size_t r = r0; r <= r1; ++r) {
        for (std::size_t c = c0; c <= c1; ++c) {
            const std::size_t cell = r * grid_ + c;
            // Tested once: in the first visited cell of the edge's cells.
            const std::uint32_t need = (c == c0 ? 0u : kFirstColumn) | (r == r0 ? 0u : kFirstRow);
            for (std::uint32_t i = cell_start_[cell]; i < cell_start_[cell + 1]; ++i) {
                const std::uint32_t entry = cell_edges_[i];
                if ((entry & need) != need) continue;
                const GridEdge& e = grid_edges_[entry & kEdgeIndex];
                if (e.hi.x < qlo.x || e.lo.x > qhi.x || e.hi.y < qlo.y || e.lo.y > qhi.y) continue;
                if (e.first_band >= last || first >= e.end_band) continue;
                if (auto t = crossing_with(a, ab, e.a, e.b)) ts.push_back(*t);
            }
        }
    }
    sort_and_merge(ts);
}

std::vector<Polyline2> ClipRegion::clip_chain(const std::vector<Vec2>& points, bool keep_inside) const {
    std::vector<Polyline2> out;
    Polyline2 chain;
    thread_local std::vector<double> ts;
    const Rect box{min_.x, min_.y, max_.x, max_.y};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1], b = points[i];
        if (!a.is_finite() || !b.is_finite()) {
            flush(out, chain);
            continue;
        }
        auto point_at = [&](double t) { return t == 0.0 ? a : t == 1.0 ? b : a + (b - a) * t; };
        const bool misses = !box_valid() || !clip_segment(a, b - a, box, 0.0, 1.0);
        if (misses) {
            if (keep_inside)
                flush(out, chain);
            else
                extend(out, chain, a, b);
            continue;
        }
        crossings_into(a, b, ts);
        bool any = false;
        double prev = 0.0;
        for (std::size_t k = 0; k <= ts.size(); ++k) {
            const double t = k < ts.size() ? ts[k] : 1.0;
            const double t0 = prev;
            prev = t;
            if (!(t - t0 > 1e-12)) continue;
            const Vec2 m = a + (b - a) * (0.5 * (t0 + t));
            if (contains(m.x, m.y) != keep_inside) continue;
            any = true;
            extend(out, chain, point_at(t0), point_at(t));
        }
        if (!any) flush(out, chain);
    }
    flush(out, chain);
    return out;
}

std::vector<Polyline2> ClipRegion::clip_polyline(const std::vector<Vec2>& points) const {
    return clip_chain(points, true);
}

std::vector<Polyline2> ClipRegion::clip_polyline_outside(const std::vector<Vec2>& points) const {
    return clip_chain(points, false);
}

std::vector<Polyline2> ClipRegion::clip_line_outside(Vec2 start, Vec2 direction, bool ray) const {
    const double len = direction.length();
    if (!start.is_finite() || !direction.is_finite() || !(len >= 1e-300)) return {};
    const Vec2 u = direction * (1.0 / len);
    Vec2 centre{0.0, 0.0};
    double size = 0.0;
    if (box_valid()) {
        centre = {midpoint(min_.x, max_.x), midpoint(min_.y, max_.y)};
        size = span(min_.x, max_.x) + span(min_.y, max_.y);
    }
    const double l = 4.0 * ((start - centre).length() + size) + 1'000'000.0;
    return clip_polyline_outside({ray ? start : start - u * l, start + u * l});
}

bool ClipRegion::whole_inside(const Vec2* t) const {
    for (int k = 0; k < 3; ++k)
        if (!contains(t[k].x, t[k].y)) return false;
    thread_local std::vector<double> ts;
    for (int k = 0; k < 3; ++k) {
        crossings_into(t[k], t[(k + 1) % 3], ts);
        if (!ts.empty()) return false;
    }
    return true;
}

std::vector<Vec2> ClipRegion::clip_triangles(const std::vector<Vec2>& tris) const {
    std::vector<Vec2> out;
    std::vector<Vec2> poly, next;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2* t = &tris[i];
        Box tb;
        for (int k = 0; k < 3; ++k) tb.add(t[k]);
        if (tb.empty() || !box_valid() || !tb.overlaps(min_, max_)) continue;
        if (whole_inside(t)) {
            out.insert(out.end(), t, t + 3);
            continue;
        }
        for (const RegionTriangle& rt : triangles_) {
            if (!tb.overlaps(rt.min, rt.max)) continue;
            std::array<Vec2, 3> c = rt.corners;
            if ((c[1] - c[0]).cross(c[2] - c[0]) < 0.0) std::reverse(c.begin(), c.end());
            poly.assign(t, t + 3);
            bool alive = true;
            for (int e = 0; e < 3 && alive; ++e) {
                const Vec2 o = c[e];
                const Vec2 dir = c[(e + 1) % 3] - o;
                next.clear();
                for (std::size_t v = 0; v < poly.size(); ++v) {
                    const Vec2 pv = poly[v], pw = poly[(v + 1) % poly.size()];
                    const double sv = dir.cross(pv - o), sw = dir.cross(pw - o);
                    if (sv >= 0.0) next.push_back(pv);
                    if ((sv >= 0.0) != (sw >= 0.0)) {
                        const double k = sv / (sv - sw);
                        if (std::isfinite(k)) next.push_back(pv + (pw - pv) * k);
                    }
                }
                poly.swap(next);
                alive = poly.size() > 2;
            }
            if (alive) fan(poly, out);
            if (out.size() > kMaxOutputVertices) return out;
        }
    }
    return out;
}

std::vector<Vec2> ClipRegion::triangles_outside(const std::vector<Vec2>& tris) const {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        if (!whole_inside(&tris[i])) out.insert(out.end(), tris.begin() + i, tris.begin() + i + 3);
    return out;
}

std::optional<std::pair<double, double>> clip_segment(Vec2 start, Vec2 direction, const Rect& rect, double t0,
                                                      double t1) {
    const double d[2] = {direction.x, direction.y};
    const double p[2] = {start.x, start.y};
    const double lo[2] = {rect.min_x, rect.min_y};
    const double hi[2] = {rect.max_x, rect.max_y};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] != 0.0) {
            const double a = (lo[axis] - p[axis]) / d[axis];
            const double b = (hi[axis] - p[axis]) / d[axis];
            const double enter = d[axis] > 0.0 ? a : b;
            const double leave = d[axis] > 0.0 ? b : a;
            if (enter > t1 || leave < t0) return std::nullopt;
            t0 = std::max(t0, enter);
            t1 = std::min(t1, leave);
            // A not-a-number component leaves the limits not finite.
            if (std::isnan(enter) || std::isnan(leave)) return std::nullopt;
        } else if (p[axis] < lo[axis] || p[axis] > hi[axis]) {
            return std::nullopt;
        }
    }
    if (!std::isfinite(t0) || !std::isfinite(t1) || t1 < t0) return std::nullopt;
    return std::make_pair(t0, t1);
}

std::optional<std::pair<Vec2, Vec2>> clip_line_to_rect(Vec2 start, Vec2 direction, bool ray, const Rect& rect) {
    if (!rect.valid() || !start.is_finite() || !direction.is_finite() || (direction.x == 0.0 && direction.y == 0.0))
        return std::nullopt;
    const Vec2 centre{midpoint(rect.min_x, rect.max_x), midpoint(rect.min_y, rect.max_y)};
    const double w = span(rect.min_x, rect.max_x), h = span(rect.min_y, rect.max_y);
    const double bound = 2.0 * (w + h + (start - centre).length()) / std::max(direction.length(), 1e-300);
    auto t = clip_segment(start, direction, rect, ray ? 0.0 : -bound, bound);
    if (!t) return std::nullopt;
    return std::make_pair(start + direction * t->first, start + direction * t->second);
}

std::vector<Polyline2> clip_polyline_to_rect(const std::vector<Vec2>& points, const Rect& rect) {
    if (!rect.valid()) return {};
    if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return rect.contains(p); })) {
        if (points.size() < 2) return {};
        return {points};
    }
    std::vector<Polyline2> out;
    Polyline2 chain;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1], b = points[i];
        std::optional<std::pair<double, double>> t;
        if (a.is_finite() && b.is_finite()) t = clip_segment(a, b - a, rect, 0.0, 1.0);
        if (!t) {
            flush(out, chain);
            continue;
        }
        const Vec2 e = t->first == 0.0 ? a : a + (b - a) * t->first;
        const Vec2 x = t->second == 1.0 ? b : a + (b - a) * t->second;
        extend(out, chain, e, x);
        if ((x - b).length() > 1e-12) flush(out, chain);
    }
    flush(out, chain);
    return out;
}

std::vector<Vec2> clip_polygon_to_rect(const std::vector<Vec2>& points, const Rect& rect) {
    if (!rect.valid()) return {};
    std::vector<Vec2> poly = points, next;
    for (int pass = 0; pass < 4; ++pass) {
        const bool is_x = pass < 2;
        const double bound = pass == 0 ? rect.min_x : pass == 1 ? rect.max_x : pass == 2 ? rect.min_y : rect.max_y;
        const bool keep_above = pass == 0 || pass == 2;
        auto inside = [&](Vec2 p) {
            const double v = is_x ? p.x : p.y;
            return keep_above ? v >= bound : v <= bound;
        };
        auto cross = [&](Vec2 v, Vec2 w) {
            const double a = is_x ? v.x : v.y, b = is_x ? w.x : w.y;
            double t = (bound - a) / (b - a);
            t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
            return v + (w - v) * t;
        };
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 v = poly[i], w = poly[(i + 1) % poly.size()];
            const bool vi = inside(v), wi = inside(w);
            if (vi && wi) {
                next.push_back(w);
            } else if (vi) {
                next.push_back(cross(v, w));
            } else if (wi) {
                next.push_back(cross(v, w));
                next.push_back(w);
            }
        }
        poly.swap(next);
        if (poly.empty()) return {};
    }
    return poly;
}

std::vector<Vec2> clip_triangles_to_rect(const std::vector<Vec2>& tris, const Rect& rect) {
    std::vector<Vec2> out;
    if (!rect.valid()) return out;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        if (rect.contains(tris[i]) && rect.contains(tris[i + 1]) && rect.contains(tris[i + 2])) {
            out.insert(out.end(), tris.begin() + i, tris.begin() + i + 3);
            continue;
        }
        const auto poly = clip_polygon_to_rect({tris[i], tris[i + 1], tris[i + 2]}, rect);
        if (poly.size() >= 3) fan(poly, out);
    }
    return out;
}

std::optional<std::vector<Vec2>> clip_boundary_polygon(const doc::EntityKind& kind) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    std::vector<Vec2> pts;
    if (const auto* c = kind_if<doc::Circle>(kind)) {
        const double r = c->radius;
        if (!(std::isfinite(r) && r > 0.0)) return std::nullopt;
        const std::size_t n = circle_segments(r, std::max(0.002 * r, 1e-6 * r));
        for (std::size_t j = 0; j <= n; ++j) {
            const double th = static_cast<double>(j) * kTwoPi / static_cast<double>(n);
            pts.push_back({c->center.x + r * std::cos(th), c->center.y + r * std::sin(th)});
        }
    } else if (const auto* e = kind_if<doc::Ellipse>(kind)) {
        const double major = std::hypot(e->major.x, e->major.y);
        if (!(std::isfinite(major) && major > 0.0) || !(std::isfinite(e->ratio) && e->ratio > 0.0))
            return std::nullopt;
        double sweep = std::fmod(e->end - e->start, kTwoPi);
        if (!std::isfinite(sweep)) sweep = 0.0;
        if (sweep < 0.0) sweep += kTwoPi;
        if (!(sweep <= 1e-9 || std::abs(sweep - kTwoPi) <= 1e-9)) return std::nullopt;
        geom::Ellipse g{e->center.xy(), e->major.xy(), e->ratio, 0.0, kTwoPi};
        geom::ellipse_points(g, std::min(e->ratio, 1.0) * major * 0.002, pts);
    } else if (const auto* p = kind_if<doc::LwPolyline>(kind)) {
        const auto& v = p->vertices;
        if (v.size() > 1'000'000 || v.empty()) return std::nullopt;
        if (!p->closed && (v.front().p - v.back().p).length() > 1e-9) return std::nullopt;
        geom::Polyline poly{v, true};
        const auto bounds = geom::polyline_bounds(poly);
        const double side = std::max(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
        const double tol = std::max(0.001 * (std::isfinite(side) ? side : 0.0), 1e-9);
        pts = geom::polyline_points(poly, tol);
    } else if (const auto* p3 = kind_if<doc::Polyline3d>(kind)) {
        const auto& v = p3->points;
        const std::size_t n = std::min<std::size_t>(v.size(), 1'000'000);
        if (!p3->closed && (v.empty() || std::abs(v.front().x - v.back().x) > 1e-9 ||
                            std::abs(v.front().y - v.back().y) > 1e-9))
            return std::nullopt;
        for (std::size_t i = 0; i < n; ++i) pts.push_back(v[i].xy());
    } else if (const auto* s = kind_if<doc::Spline>(kind)) {
        if (s->control.size() > 100'000 || s->knots.size() > 100'000 || s->degree > 64) return std::nullopt;
        Box b;
        for (Vec2 q : s->control) b.add(q);
        const double side = b.empty() ? 0.0 : std::max(b.max.x - b.min.x, b.max.y - b.min.y);
        const double tol = std::max(0.001 * (std::isfinite(side) ? side : 0.0), 1e-9);
        pts = geom::nurbs::tessellate(*s, tol);
        if (!s->closed && (pts.empty() || (pts.front() - pts.back()).length() > 1e-9)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return clean_boundary(pts);
}

}  // namespace plandrix::render
