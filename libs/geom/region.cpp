#include "geom/region.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "geom/angle.hpp"
#include "geom/circle.hpp"
#include "geom/extents.hpp"

namespace plandrix::geom::region {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Limits and budgets that keep every search bounded on degenerate input.
constexpr std::size_t kMaxGridSide = 512;
constexpr std::size_t kLongSpanCells = 4096;
constexpr std::uint64_t kMaxExaminedPairs = 60'000'000;
constexpr std::uint64_t kMaxCrossingTests = 20'000'000;
constexpr std::size_t kMaxDanglingEnds = 50'000;
constexpr std::uint64_t kMaxBridgeExamined = 5'000'000;
constexpr std::size_t kMaxRayCrossings = 64;
constexpr std::uint64_t kMaxSnapExamined = 5'000'000;

// Total order of doubles as a signed integer key (negative zero before zero,
// NaNs at the ends), so sorts stay well defined whatever the values.
std::int64_t total_order_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// Ascending in the total order; a lambda so that the sort inlines it.
void sort_total(std::vector<double>& values) {
    std::sort(values.begin(), values.end(), [](double a, double b) { return total_less(a, b); });
}

std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

std::uint64_t pair_hash(std::uint64_t a, std::uint64_t b) { return mix64(a * 0x9e3779b97f4a7c15ULL ^ mix64(b)); }

// Rounds halves away from zero into a signed 64-bit integer, saturating at
// either end; NaN becomes 0.
std::int64_t saturating_round(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r >= 9.223372036854775807e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.223372036854775807e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// A grid index: floor(offset / cell), clamped to 0 … n − 1 (NaN to 0).
std::size_t grid_index(double offset, double cell, std::size_t n) {
    const double c = std::floor(offset / cell);
    if (!(c >= 0.0)) return 0;
    if (c >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<std::size_t>(c);
}

// A box extent (max − min); one that overflows while its ends are finite
// counts as the largest finite double.
double extent_size(double lo, double hi) {
    const double s = hi - lo;
    return std::isinf(s) && std::isfinite(lo) && std::isfinite(hi) ? kLargest : s;
}

// Snap-cell key → vertex index: open addressing with linear probing over
// small vertex indices, the keys kept per vertex in creation order. Sized once
// for every split point, so it never grows; the span and crossing budgets keep
// the split points far below 2^32.
class VertexIndex {
public:
    explicit VertexIndex(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap *= 2;
        slots_.assign(cap, kEmpty);
        mask_ = cap - 1;
        keys_.reserve(expected);
    }

    // A snap key with its hash; making one starts fetching its table slot.
    struct Key {
        std::int64_t kx, ky;
        std::size_t slot;
    };

    Key key(std::int64_t kx, std::int64_t ky) const {
        const std::size_t slot =
            static_cast<std::size_t>(pair_hash(static_cast<std::uint64_t>(kx), static_cast<std::uint64_t>(ky))) &
            mask_;
        __builtin_prefetch(&slots_[slot]);
        return {kx, ky, slot};
    }

    // The vertex of the key, entering it as the next vertex when it is new.
    std::size_t find_or_insert(const Key& key) {
        std::size_t i = key.slot;
        while (true) {
            const std::uint32_t v = slots_[i];
            if (v == kEmpty) {
                slots_[i] = static_cast<std::uint32_t>(keys_.size());
                keys_.push_back({key.kx, key.ky});
                return keys_.size() - 1;
            }
            if (keys_[v].first == key.kx && keys_[v].second == key.ky) return v;
            i = (i + 1) & mask_;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);

    std::vector<std::uint32_t> slots_;
    std::vector<std::pair<std::int64_t, std::int64_t>> keys_;
    std::size_t mask_ = 0;
};

// The cells a box covers in a grid: columns c0 … c1, rows r0 … r1.
struct CellCover {
    std::size_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;

    std::size_t cells() const { return (c1 - c0 + 1) * (r1 - r0 + 1); }
};

// A uniform grid of n × n cells from an origin, n = ceil(sqrt(items))
// within 1 … 512; cells are numbered column × n + row. Positions outside
// fall into the border cells.
struct GridFrame {
    Vec2 origin;
    std::size_t n = 1;
    double cell_w = 1e-12;
    double cell_h = 1e-12;

    GridFrame(Vec2 lo, Vec2 hi, std::size_t items)
        : origin(lo),
          n(std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(items)))), 1,
                                    kMaxGridSide)),
          cell_w(std::max(extent_size(lo.x, hi.x) / static_cast<double>(n), 1e-12)),
          cell_h(std::max(extent_size(lo.y, hi.y) / static_cast<double>(n), 1e-12)) {}

    std::size_t column(double x) const { return grid_index(x - origin.x, cell_w, n); }
    std::size_t row(double y) const { return grid_index(y - origin.y, cell_h, n); }
    CellCover cover(Vec2 lo, Vec2 hi) const { return {column(lo.x), column(hi.x), row(lo.y), row(hi.y)}; }
};

// Items entered in the cells a visitor names for each, each cell's list in
// item order and the lists laid out one after another; items deemed wide are
// listed apart instead, in item order.
struct CellLists {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> members;
    std::vector<std::uint32_t> wide;

    // `is_wide(i)` tells the wide items; `visit(i, f)` calls f(cell number)
    // for every cell of item i.
    template <class IsWide, class Visit>
    CellLists(std::size_t cells, std::size_t items, IsWide is_wide, Visit visit) : start(cells + 1, 0) {
        for (std::size_t i = 0; i < items; ++i) {
            if (is_wide(i))
                wide.push_back(static_cast<std::uint32_t>(i));
            else
                visit(i, [&](std::size_t k) { ++start[k + 1]; });
        }
        for (std::size_t k = 0; k < cells; ++k) start[k + 1] += start[k];
        members.resize(start.back());
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0, w = 0; i < items; ++i) {
            if (w < wide.size() && wide[w] == i) {
                ++w;
                continue;
            }
            visit(i, [&](std::size_t k) { members[fill[k]++] = static_cast<std::uint32_t>(i); });
        }
    }

    std::span<const std::uint32_t> cell(std::size_t k) const {
        return {members.data() + start[k], members.data() + start[k + 1]};
    }
};

// The cells of a grid that the spans pass through. A span is entered only in
// the cells along its path, widened by a small margin (the crossing test's
// slack past the span's ends and rounding), not in every cell of its box:
// two long diagonals then share a handful of cells instead of hundreds. Any
// crossing the test can record lies within the margin of both spans, so its
// cell holds both.
class SpanCells {
public:
    struct Range {
        std::size_t lo, hi;
    };

    SpanCells(const GridFrame& grid, const std::vector<Span>& spans) : grid_(grid), spans_(spans) {
        // Ten times the slack of 1e-9 span lengths, and room for the rounding
        // of coordinates and cell borders.
        const double grid_scale = 1e-12 * (std::abs(grid.origin.x) + std::abs(grid.origin.y)) +
                                  1e-9 * (grid.cell_w + grid.cell_h);
        margins_.reserve(spans.size());
        for (const Span& s : spans) {
            const double coords = std::abs(s.a.x) + std::abs(s.a.y) + std::abs(s.b.x) + std::abs(s.b.y);
            margins_.push_back(1e-8 * (s.b - s.a).length() + 1e-12 * coords + grid_scale);
        }
    }

    Range columns(std::size_t i) const {
        const Span& s = spans_[i];
        const double m = margins_[i];
        return {grid_.column(std::min(s.a.x, s.b.x) - m), grid_.column(std::max(s.a.x, s.b.x) + m)};
    }

    // The rows the span passes through within column c.
    Range rows(std::size_t i, std::size_t c) const {
        const Span& s = spans_[i];
        const double m = margins_[i];
        const double lo_x = std::min(s.a.x, s.b.x);
        const double hi_x = std::max(s.a.x, s.b.x);
        double lo_y = std::min(s.a.y, s.b.y);
        double hi_y = std::max(s.a.y, s.b.y);
        const double dx = s.b.x - s.a.x;
        if (dx != 0.0) {
            // The column's slab, the border columns reaching on without end.
            const double cw = grid_.cell_w;
            const double left = c == 0 ? lo_x : grid_.origin.x + static_cast<double>(c) * cw - m;
            const double right = c + 1 == grid_.n ? hi_x : grid_.origin.x + static_cast<double>(c + 1) * cw + m;
            const double x0 = std::clamp(left, lo_x, hi_x);
            const double x1 = std::clamp(right, lo_x, hi_x);
            const double slope = (s.b.y - s.a.y) / dx;
            const double y0 = s.a.y + (x0 - s.a.x) * slope;
            const double y1 = s.a.y + (x1 - s.a.x) * slope;
            // Kept within the span's own height, which bounds any rounding.
            lo_y = std::max(lo_y, std::min(y0, y1));
            hi_y = std::min(hi_y, std::max(y0, y1));
            if (!(lo_y <= hi_y)) {
                lo_y = std::min(s.a.y, s.b.y);
                hi_y = std::max(s.a.y, s.b.y);
            }
        }
        return {grid_.row(lo_y - m), grid_.row(hi_y + m)};
    }

    std::size_t path_cells(std::size_t i) const {
        std::size_t total = 0;
        const Range cols = columns(i);
        for (std::size_t c = cols.lo; c <= cols.hi; ++c) {
            const Range r = rows(i, c);
            total += r.hi - r.lo + 1;
        }
        return total;
    }

    // Works out once the columns and rows of every span not marked, for the
    // visits and pair tests below, which read only these.
    void tabulate(const std::vector<bool>& skip) {
        first_.assign(spans_.size(), 0);
        cols_.assign(spans_.size(), Range{1, 0});
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            if (skip[i]) continue;
            cols_[i] = columns(i);
            first_[i] = table_.size();
            for (std::size_t c = cols_[i].lo; c <= cols_[i].hi; ++c) {
                const Range r = rows(i, c);
                table_.push_back({static_cast<std::uint16_t>(r.lo), static_cast<std::uint16_t>(r.hi)});
            }
        }
    }

    template <class F>
    void visit(std::size_t i, F f) const {
        for (std::size_t c = cols_[i].lo; c <= cols_[i].hi; ++c) {
            const auto r = row_range(i, c);
            for (std::size_t row = r.lo; row <= r.hi; ++row) f(c * grid_.n + row);
        }
    }

    // Whether cell (c, r) is the first, in the order the cells are visited,
    // that spans i and j share: no shared row lower in this column and no
    // shared cell in the column before. Where the shared cells of two spans
    // are not one run of columns the pair is met again; the repeated crossing
    // parameters are thinned away later.
    bool first_shared(std::size_t i, std::size_t j, std::size_t c, std::size_t r) const {
        if (r != std::max(row_range(i, c).lo, row_range(j, c).lo)) return false;
        if (c == 0 || c - 1 < std::max(cols_[i].lo, cols_[j].lo)) return true;
        const auto pi = row_range(i, c - 1);
        const auto pj = row_range(j, c - 1);
        return pi.hi < pj.lo || pj.hi < pi.lo;
    }

private:
    // Rows of one column; the grid has at most 512 of them.
    struct Rows {
        std::uint16_t lo, hi;
    };
    static_assert(kMaxGridSide <= 65536);

    Rows row_range(std::size_t i, std::size_t c) const { return table_[first_[i] + (c - cols_[i].lo)]; }

    const GridFrame& grid_;
    const std::vector<Span>& spans_;
    std::vector<double> margins_;
    std::vector<Range> cols_;
    std::vector<std::size_t> first_;
    std::vector<Rows> table_;
};

// Collects the spans of every polyline; none past the span limit or without
// a single usable span.
std::optional<std::vector<Span>> collect_spans(std::span<const std::vector<Vec2>> polylines, double t) {
    std::vector<Span> spans;
    const bool drop_short = std::isnormal(t) && t > 0.0;
    for (std::size_t source = 0; source < polylines.size(); ++source) {
        const auto& pts = polylines[source];
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec2 a = pts[i];
            const Vec2 b = pts[i + 1];
            if (!a.is_finite() || !b.is_finite()) continue;
            if (drop_short && std::hypot(b.x - a.x, b.y - a.y) <= t) continue;
            spans.push_back(Span{a, b, source, {0.0, 1.0}});
        }
        if (spans.size() > kMaxSpans) return std::nullopt;
    }
    if (spans.empty()) return std::nullopt;
    return spans;
}

// Finds every crossing among the spans with a uniform bucket grid; spans
// along very many cells are tested against all others separately. False when
// a budget is exceeded.
bool split_at_crossings(std::vector<Span>& spans, Vec2 origin, Vec2 top) {
    const std::size_t count = spans.size();
    const GridFrame grid(origin, top, count);
    const std::size_t n = grid.n;
    SpanCells paths(grid, spans);
    // Spans along too many cells are tested against all others instead of
    // filling the grid.
    std::vector<bool> is_long(count, false);
    double entries = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t cells = paths.path_cells(i);
        is_long[i] = cells > kLongSpanCells;
        if (!is_long[i]) entries += static_cast<double>(cells);
    }
    // Every pair in a cell is examined, so whatever the spread of the entries
    // the cells hold at least E·(E/cells − 1)/2 pairs: past the budget the
    // build is bound to fail, and fails before filling a huge grid.
    const double cells = static_cast<double>(n * n);
    if (entries * (entries / cells - 1.0) / 2.0 > static_cast<double>(kMaxExaminedPairs)) return false;
    paths.tabulate(is_long);
    const CellLists lists(
        n * n, count, [&](std::size_t i) { return is_long[i]; },
        [&](std::size_t i, auto f) { paths.visit(i, f); });

    std::uint64_t examined = 0;
    std::uint64_t tested = 0;
    for (std::size_t col = 0; col < n; ++col) {
        for (std::size_t row = 0; row < n; ++row) {
            const auto members = lists.cell(col * n + row);
            for (std::size_t p = 0; p < members.size(); ++p) {
                const std::uint32_t a = members[p];
                for (std::size_t q = p + 1; q < members.size(); ++q) {
                    const std::uint32_t b = members[q];
                    if (++examined > kMaxExaminedPairs) return false;
                    // Each pair is tested in one cell only.
                    if (!paths.first_shared(a, b, col, row)) continue;
                    if (++tested > kMaxCrossingTests) return false;
                    intersect_segments(spans[a], spans[b]);
                }
            }
        }
    }

    for (const auto l : lists.wide) {
        for (std::size_t s = 0; s < count; ++s) {
            if (s == l || (is_long[s] && s < l)) continue;
            if (++tested > kMaxCrossingTests) return false;
            intersect_segments(spans[l], spans[s]);
        }
    }
    return true;
}

// Sorts a span's split parameters and drops values within 1e-12 of the last
// one kept.
void thin_params(std::vector<double>& params) {
    sort_total(params);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (kept > 0 && params[i] - params[kept - 1] < 1e-12) continue;
        params[kept++] = params[i];
    }
    params.resize(kept);
}

// Joins dangling ends to the nearest other dangling end within g, each end
// taking part in at most one bridge.
void bridge_gaps(Graph& g, double gap) {
    struct End {
        double x;
        std::size_t vertex;
    };
    std::vector<End> ends;
    for (std::size_t v = 0; v < g.neighbours.size() && ends.size() < kMaxDanglingEnds; ++v)
        if (g.neighbours[v].size() == 1) ends.push_back({g.points[v].x, v});
    if (ends.empty()) return;
    std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return total_less(a.x, b.x); });

    std::vector<bool> joined(g.points.size(), false);
    std::uint64_t examined = 0;
    for (const End& d : ends) {
        if (joined[d.vertex]) continue;
        const Vec2 dp = g.points[d.vertex];
        auto it = std::lower_bound(ends.begin(), ends.end(), d.x - gap,
                                   [](const End& e, double x) { return total_less(e.x, x); });
        std::optional<std::size_t> best;
        double best_dist = 0.0;
        for (; it != ends.end() && it->x <= d.x + gap; ++it) {
            if (examined >= kMaxBridgeExamined) break;
            ++examined;
            const std::size_t w = it->vertex;
            if (w == d.vertex || joined[w]) continue;
            const auto& adj = g.neighbours[d.vertex];
            if (std::find(adj.begin(), adj.end(), w) != adj.end()) continue;
            const double dist = (g.points[w] - dp).length();
            if (dist <= gap && (!best || dist < best_dist)) {
                best = w;
                best_dist = dist;
            }
        }
        if (!best) continue;
        const std::size_t w = *best;
        const std::size_t first = g.neighbours[d.vertex].front();
        g.neighbours[d.vertex].push_back(w);
        g.neighbours[w].push_back(d.vertex);
        if (const auto source = g.edge_sources.find(d.vertex, first)) g.edge_sources.insert(d.vertex, w, *source);
        joined[d.vertex] = true;
        joined[w] = true;
    }
}

// Bounding box of the finite points.
Extents bounds_of(std::span<const Vec2> pts) {
    Extents box;
    for (const Vec2 p : pts) box.add(p);
    return box;
}

bool box_contains(const Extents& box, Vec2 p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

std::vector<Vec2> face_points(const Graph& g, const std::vector<std::size_t>& face) {
    std::vector<Vec2> pts;
    pts.reserve(face.size());
    for (const auto v : face) pts.push_back(g.points[v]);
    return pts;
}

void sort_unique(std::vector<std::size_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Smaller x, or on equal x smaller y.
bool further_left(Vec2 p, Vec2 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

bool in_graph(const Graph& g, std::size_t v) { return v < g.points.size() && v < g.neighbours.size(); }

// The finite segments of a list of polylines in a uniform grid, each entered
// in every cell its box grown by the reach overlaps, so that the segments
// that can lie within reach of a point are those of the point's cell.
// Segments whose grown box covers many cells are offered to every point.
class SegmentGrid {
public:
    struct Segment {
        std::size_t polyline;
        std::size_t index;  // joins points index and index + 1
        Vec2 a;
        Vec2 b;
    };

    SegmentGrid(std::span<const std::vector<Vec2>> polylines, double reach)
        : segments_(finite_segments(polylines)),
          grid_(frame(segments_, reach)),
          lists_(grid_.n * grid_.n, segments_.size(), [this, reach](std::size_t i) {
              return cover(i, reach).cells() > kWideCells;
          }, [this, reach](std::size_t i, auto f) {
              const CellCover cv = cover(i, reach);
              for (std::size_t col = cv.c0; col <= cv.c1; ++col)
                  for (std::size_t row = cv.r0; row <= cv.r1; ++row) f(col * grid_.n + row);
          }) {}

    const Segment& segment(std::uint32_t id) const { return segments_[id]; }

    // The segments that may lie within reach of p, ascending (the order of
    // the polylines and of their segments).
    void candidates(Vec2 p, std::vector<std::uint32_t>& out) const {
        out.clear();
        const auto cell = lists_.cell(grid_.column(p.x) * grid_.n + grid_.row(p.y));
        std::merge(cell.begin(), cell.end(), lists_.wide.begin(), lists_.wide.end(), std::back_inserter(out));
    }

private:
    // More cells than this and a segment is offered to every point instead.
    static constexpr std::size_t kWideCells = 128;

    static std::vector<Segment> finite_segments(std::span<const std::vector<Vec2>> polylines) {
        std::vector<Segment> out;
        for (std::size_t j = 0; j < polylines.size(); ++j) {
            const auto& pl = polylines[j];
            for (std::size_t k = 0; k + 1 < pl.size(); ++k)
                if (pl[k].is_finite() && pl[k + 1].is_finite()) out.push_back({j, k, pl[k], pl[k + 1]});
        }
        return out;
    }

    // The box of the segments grown by the reach; a single cell when that
    // box overflows.
    static GridFrame frame(const std::vector<Segment>& segments, double reach) {
        Extents box;
        for (const Segment& s : segments) {
            box.add(s.a);
            box.add(s.b);
        }
        const Vec2 lo{box.min.x - reach, box.min.y - reach};
        const Vec2 hi{box.max.x + reach, box.max.y + reach};
        return GridFrame(lo, hi, lo.is_finite() && hi.is_finite() ? segments.size() : 1);
    }

    // The cells of the segment's box grown by the reach.
    CellCover cover(std::size_t i, double reach) const {
        const Segment& s = segments_[i];
        return grid_.cover({std::min(s.a.x, s.b.x) - reach, std::min(s.a.y, s.b.y) - reach},
                           {std::max(s.a.x, s.b.x) + reach, std::max(s.a.y, s.b.y) + reach});
    }

    std::vector<Segment> segments_;
    GridFrame grid_;
    CellLists lists_;
};

// Removes dangling edges over and over until none is left.
void prune_neighbours(std::vector<std::vector<std::size_t>>& adj);

}  // namespace

void EdgeSourceMap::reserve(std::size_t vertices, std::size_t count) {
    if (head_.size() < vertices) head_.resize(vertices, kEnd);
    entries_.reserve(count);
}

void EdgeSourceMap::append(std::size_t u, std::size_t v, std::size_t source) {
    const std::size_t low = std::min(u, v);
    if (head_.size() <= low) head_.resize(std::max(low + 1, head_.size() * 2), kEnd);
    entries_.push_back({std::max(u, v), source, head_[low]});
    head_[low] = static_cast<std::uint32_t>(entries_.size() - 1);
}

bool EdgeSourceMap::insert(std::size_t u, std::size_t v, std::size_t source) {
    if (find(u, v)) return false;
    append(u, v, source);
    return true;
}

std::optional<std::size_t> EdgeSourceMap::find(std::size_t u, std::size_t v) const {
    const std::size_t low = std::min(u, v);
    const std::size_t high = std::max(u, v);
    if (low >= head_.size()) return std::nullopt;
    for (std::uint32_t e = head_[low]; e != kEnd; e = entries_[e].next)
        if (entries_[e].high == high) return entries_[e].source;
    return std::nullopt;
}

void intersect_segments(Span& first, Span& second) {
    const Vec2 d1 = first.b - first.a;
    const Vec2 d2 = second.b - second.a;
    const double cross = d1.cross(d2);
    // Parallel, including collinear overlaps, which split nothing here.
    if (std::abs(cross) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) return;
    const Vec2 w = second.a - first.a;
    const double s = w.cross(d2) / cross;
    const double u = w.cross(d1) / cross;
    // A small slack on both ends keeps T junctions that stop just short.
    constexpr double kLow = -1e-9;
    constexpr double kHigh = 1.000000001;
    if (!(s >= kLow && s <= kHigh) || !(u >= kLow && u <= kHigh)) return;
    const Vec2 x = first.a + d1 * s;
    first.params.push_back(segment_closest_parameter(first.a, first.b, x));
    second.params.push_back(segment_closest_parameter(second.a, second.b, x));
}

std::optional<Graph> build_graph(std::span<const std::vector<Vec2>> polylines, double snap_tolerance,
                                 double gap_tolerance) {
    // fmax passes over a NaN tolerance.
    const double t = std::fmax(snap_tolerance, 1e-12);
    auto collected = collect_spans(polylines, t);
    if (!collected) return std::nullopt;
    std::vector<Span>& spans = *collected;

    Extents box;
    for (const Span& s : spans) {
        box.add(s.a);
        box.add(s.b);
    }
    const Vec2 origin = box.min;
    if (!split_at_crossings(spans, origin, box.max)) return std::nullopt;

    std::size_t split_points = 0;
    for (Span& s : spans) {
        thin_params(s.params);
        split_points += s.params.size();
    }

    Graph g;
    g.vertex_sources.reserve(spans.size());
    g.edge_sources.reserve(split_points, split_points);
    VertexIndex index(split_points);
    std::vector<std::size_t> ids;
    std::vector<VertexIndex::Key> keys;
    for (const Span& s : spans) {
        const Vec2 d = s.b - s.a;
        // All keys of the span first, so that their table slots are fetched
        // together rather than one miss after another.
        keys.clear();
        for (const double p : s.params) {
            const Vec2 pt = s.a + d * p;
            keys.push_back(index.key(saturating_round((pt.x - origin.x) / t), saturating_round((pt.y - origin.y) / t)));
        }
        ids.clear();
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::size_t v = index.find_or_insert(keys[k]);
            if (v == g.points.size()) {
                const Vec2 pt = s.a + d * s.params[k];
                g.points.push_back(pt);
                // Most vertices of a drawing's graph meet two to four edges.
                g.neighbours.emplace_back().reserve(4);
            }
            ids.push_back(v);
        }
        g.vertex_sources.emplace_back(ids.front(), s.source);
        for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
            const std::size_t u = ids[i];
            const std::size_t v = ids[i + 1];
            if (u == v) continue;
            // The edge is present exactly when the two are already adjacent:
            // both are only ever written together here.
            auto& around = g.neighbours[u];
            if (std::find(around.begin(), around.end(), v) != around.end()) continue;
            g.edge_sources.append(u, v, s.source);
            around.push_back(v);
            g.neighbours[v].push_back(u);
        }
    }

    if (std::isfinite(gap_tolerance) && gap_tolerance > snap_tolerance) bridge_gaps(g, gap_tolerance);
    return g;
}

double signed_area(std::span<const Vec2> polygon) {
    double sum = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % polygon.size()];
        sum += p.cross(q);
    }
    return sum / 2.0;
}

bool point_in_polygon(std::span<const Vec2> polygon, Vec2 pt) {
    bool inside = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % polygon.size()];
        if ((pt.y < p.y) != (pt.y < q.y) && pt.x < (pt.y - p.y) * (q.x - p.x) / (q.y - p.y) + p.x) inside = !inside;
    }
    return inside;
}

std::vector<std::size_t> components(const Graph& graph) {
    // Union by joining roots over the edges, read in vertex order (the lists
    // one after another, rather than a search hopping across the graph), then
    // numbering the roots as their lowest vertices come up: the numbers a
    // search started from each lowest unnumbered vertex would give.
    const std::size_t count = graph.neighbours.size();
    std::vector<std::size_t> parent(count);
    for (std::size_t v = 0; v < count; ++v) parent[v] = v;
    const auto root = [&](std::size_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (std::size_t v = 0; v < count; ++v) {
        for (const auto w : graph.neighbours[v]) {
            if (w >= count) continue;
            const std::size_t a = root(v);
            const std::size_t b = root(w);
            // The smaller index as the root keeps every root the lowest vertex
            // of its set.
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
    constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> number(count, kUnset);
    std::vector<std::size_t> comp(count);
    std::size_t next = 0;
    for (std::size_t v = 0; v < count; ++v) {
        std::size_t& n = number[root(v)];
        if (n == kUnset) n = next++;
        comp[v] = n;
    }
    return comp;
}

Graph prune_dangling(const Graph& graph) {
    Graph out;
    out.points = graph.points;
    out.neighbours = graph.neighbours;
    prune_neighbours(out.neighbours);
    return out;
}

namespace {

void prune_neighbours(std::vector<std::vector<std::size_t>>& adj) {
    std::vector<std::size_t> stack;
    for (std::size_t v = 0; v < adj.size(); ++v)
        if (adj[v].size() == 1) stack.push_back(v);
    while (!stack.empty()) {
        const std::size_t v = stack.back();
        stack.pop_back();
        if (adj[v].size() != 1) continue;
        const std::size_t w = adj[v].front();
        adj[v].clear();
        if (w >= adj.size()) continue;
        auto& wl = adj[w];
        wl.erase(std::remove(wl.begin(), wl.end(), v), wl.end());
        if (wl.size() == 1) stack.push_back(w);
    }
}

}  // namespace

std::optional<std::vector<std::size_t>> trace_face(const Graph& graph, std::size_t start, std::size_t second,
                                                   std::size_t step_limit) {
    if (!in_graph(graph, start) || !in_graph(graph, second)) return std::nullopt;
    std::vector<std::size_t> face{start};
    std::size_t prev = start;
    std::size_t cur = second;
    std::size_t steps = 0;
    while (true) {
        if (!in_graph(graph, cur)) return std::nullopt;
        face.push_back(cur);
        const Vec2 here = graph.points[cur];
        const Vec2 back = graph.points[prev] - here;
        const double back_angle = direction_angle(back.x, back.y);
        const auto& adj = graph.neighbours[cur];
        std::optional<std::size_t> next;
        double best_turn = 0.0;
        for (const auto w : adj) {
            if (w == prev && adj.size() != 1) continue;
            if (!in_graph(graph, w)) return std::nullopt;
            const Vec2 out = graph.points[w] - here;
            double turn = normalize_angle(back_angle - direction_angle(out.x, out.y));
            // Going straight back is the last choice.
            if (turn < 1e-12) turn = kTwoPi;
            if (!next || turn < best_turn) {
                next = w;
                best_turn = turn;
            }
        }
        if (!next) return std::nullopt;
        if (cur == start && *next == second) {
            face.pop_back();
            return face;
        }
        prev = cur;
        cur = *next;
        if (++steps >= step_limit) return std::nullopt;
    }
}

std::optional<std::vector<std::size_t>> face_containing(const Graph& graph, Vec2 point) {
    struct Crossing {
        double x;
        std::size_t order;
        std::size_t u, v;
    };
    std::vector<Crossing> crossings;
    const std::size_t count = std::min(graph.points.size(), graph.neighbours.size());
    for (std::size_t u = 0; u < count; ++u) {
        const Vec2 pu = graph.points[u];
        for (const auto v : graph.neighbours[u]) {
            if (v <= u || v >= count) continue;
            const Vec2 pv = graph.points[v];
            if ((pu.y > point.y) == (pv.y > point.y)) continue;
            const double x = pu.x + (point.y - pu.y) * (pv.x - pu.x) / (pv.y - pu.y);
            if (x > point.x) crossings.push_back({x, crossings.size(), u, v});
        }
    }
    // The nearest crossings in a stable order: ties keep the order found.
    const std::size_t tried = std::min(crossings.size(), kMaxRayCrossings);
    std::partial_sort(crossings.begin(), crossings.begin() + static_cast<std::ptrdiff_t>(tried), crossings.end(),
                      [](const Crossing& a, const Crossing& b) {
                          const auto ka = total_order_key(a.x);
                          const auto kb = total_order_key(b.x);
                          return ka != kb ? ka < kb : a.order < b.order;
                      });
    const std::size_t limit = std::max<std::size_t>(2 * graph.points.size(), 16);
    for (std::size_t i = 0; i < tried; ++i) {
        const auto& c = crossings[i];
        const Vec2 pu = graph.points[c.u];
        const bool left = (graph.points[c.v] - pu).cross(point - pu) > 0.0;
        auto face = left ? trace_face(graph, c.u, c.v, limit) : trace_face(graph, c.v, c.u, limit);
        if (!face || face->size() <= 2) continue;
        const auto pts = face_points(graph, *face);
        if (signed_area(pts) > 0.0 && point_in_polygon(pts, point)) return face;
    }
    return std::nullopt;
}

std::optional<std::vector<Vec2>> outer_boundary_from(const Graph& graph, std::size_t start, std::size_t step_limit) {
    if (!in_graph(graph, start)) return std::nullopt;
    const Vec2 s = graph.points[start];
    std::optional<std::size_t> chosen;
    double best = 0.0;
    for (const auto w : graph.neighbours[start]) {
        if (!in_graph(graph, w)) return std::nullopt;
        const Vec2 d = graph.points[w] - s;
        double a = direction_angle(d.x, d.y);
        if (a > std::numbers::pi) a -= kTwoPi;
        // On equal angles the later neighbour wins.
        if (!chosen || a >= best) {
            chosen = w;
            best = a;
        }
    }
    if (!chosen) return std::nullopt;
    const auto face = trace_face(graph, start, *chosen, step_limit);
    if (!face) return std::nullopt;
    auto pts = face_points(graph, *face);
    std::reverse(pts.begin(), pts.end());
    return pts;
}

std::optional<Boundary> hatch_boundary(std::span<const std::vector<Vec2>> polylines, Vec2 point,
                                       double snap_tolerance, double gap_tolerance) {
    auto graph = build_graph(polylines, snap_tolerance, gap_tolerance);
    if (!graph) return std::nullopt;
    Graph& g = *graph;
    const auto face = face_containing(g, point);
    if (!face) return std::nullopt;

    Boundary result;
    result.outer = face_points(g, *face);
    const Extents outer_box = bounds_of(result.outer);

    // Components that touch the outer loop shape it; they are no islands.
    const auto comp = components(g);
    const std::size_t comp_count = comp.empty() ? 0 : *std::max_element(comp.begin(), comp.end()) + 1;
    std::vector<bool> excluded(comp_count, false);
    for (const auto v : *face) excluded[comp[v]] = true;

    // From here on only the pruned adjacency is walked; the sources stay as
    // the full graph gave them.
    prune_neighbours(g.neighbours);
    const Graph& pruned = g;
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> degree_sum(comp_count, 0);
    std::vector<std::size_t> representative(comp_count, kNone);
    for (std::size_t v = 0; v < pruned.neighbours.size(); ++v) {
        const auto degree = pruned.neighbours[v].size();
        if (degree == 0 || excluded[comp[v]]) continue;
        const std::size_t c = comp[v];
        degree_sum[c] += degree;
        const Vec2 p = pruned.points[v];
        std::size_t& rep = representative[c];
        if (rep == kNone || further_left(p, pruned.points[rep])) rep = v;
    }

    std::vector<std::vector<std::size_t>> island_sources(comp_count);
    for (const auto& [v, source] : g.vertex_sources)
        if (v < comp.size() && representative[comp[v]] != kNone) island_sources[comp[v]].push_back(source);

    // One representative per component, so taking the components in order is
    // the order of (component, vertex).
    for (std::size_t c = 0; c < comp_count && result.islands.size() < kMaxIslands; ++c) {
        const std::size_t rep = representative[c];
        if (rep == kNone) continue;
        const Vec2 rp = pruned.points[rep];
        if (result.outer.size() <= 2 || !box_contains(outer_box, rp) || !point_in_polygon(result.outer, rp)) continue;
        auto outline = outer_boundary_from(pruned, rep, degree_sum[c] + 4);
        if (!outline || outline->size() <= 2) continue;
        const double area = signed_area(*outline);
        if (!std::isfinite(area) || !(area > 0.0)) continue;
        const Extents box = bounds_of(*outline);
        if (!box_contains(outer_box, box.min) || !box_contains(outer_box, box.max)) continue;
        if (point_in_polygon(*outline, point)) continue;
        sort_unique(island_sources[c]);
        result.islands.push_back({std::move(*outline), std::move(island_sources[c])});
    }

    for (std::size_t i = 0; i < face->size(); ++i) {
        const std::size_t u = (*face)[i];
        const std::size_t v = (*face)[(i + 1) % face->size()];
        if (const auto source = g.edge_sources.find(u, v)) result.sources.push_back(*source);
    }
    sort_unique(result.sources);
    return result;
}

std::optional<std::vector<Vec2>> face_around_point(std::span<const std::vector<Vec2>> polylines, Vec2 point,
                                                   double snap_tolerance, double gap_tolerance) {
    const auto graph = build_graph(polylines, snap_tolerance, gap_tolerance);
    if (!graph) return std::nullopt;
    const auto face = face_containing(*graph, point);
    if (!face) return std::nullopt;
    return face_points(*graph, *face);
}

std::optional<std::vector<Vec2>> outer_boundary(std::span<const std::vector<Vec2>> polylines,
                                                double snap_tolerance, double gap_tolerance) {
    auto graph = build_graph(polylines, snap_tolerance, gap_tolerance);
    if (!graph) return std::nullopt;
    prune_neighbours(graph->neighbours);
    const Graph& pruned = *graph;
    const auto comp = components(pruned);
    // Every vertex left with neighbours must lie in one component; the
    // outline starts at its leftmost (then lowest) vertex.
    std::optional<std::size_t> start;
    std::size_t degree_sum = 0;
    for (std::size_t v = 0; v < pruned.neighbours.size(); ++v) {
        if (pruned.neighbours[v].empty()) continue;
        if (start && comp[v] != comp[*start]) return std::nullopt;
        degree_sum += pruned.neighbours[v].size();
        const Vec2 p = pruned.points[v];
        if (!start || further_left(p, pruned.points[*start])) start = v;
    }
    if (!start) return std::nullopt;
    auto outline = outer_boundary_from(pruned, *start, degree_sum + 4);
    if (!outline || outline->size() <= 2 || !(signed_area(*outline) > 0.0)) return std::nullopt;
    return outline;
}

std::optional<Vec2> interior_point(std::span<const Vec2> polygon) {
    if (polygon.size() <= 2) return std::nullopt;
    const Extents box = bounds_of(polygon);
    if (box.is_empty()) return std::nullopt;
    const double height = extent_size(box.min.y, box.max.y);
    if (!(height > 0.0)) return std::nullopt;

    std::optional<Vec2> best;
    double best_width = 0.0;
    std::vector<double> xs;
    for (const double f : {0.5, 0.381966, 0.618034, 0.25, 0.75}) {
        const double y = box.min.y + f * height;
        xs.clear();
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Vec2 p = polygon[i];
            const Vec2 q = polygon[(i + 1) % polygon.size()];
            if ((y < p.y) != (y < q.y)) xs.push_back((y - p.y) * (q.x - p.x) / (q.y - p.y) + p.x);
        }
        sort_total(xs);
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double width = xs[i + 1] - xs[i];
            if (!std::isfinite(width)) continue;
            if (!best || width > best_width) {
                best = Vec2{midpoint(xs[i], xs[i + 1]), y};
                best_width = width;
            }
        }
    }
    if (!best || !(best_width > 0.0)) return std::nullopt;
    return best;
}

std::vector<std::vector<Vec2>> snap_open_ends(std::span<const std::vector<Vec2>> polylines, double reach,
                                              double touch) {
    std::vector<std::vector<Vec2>> out(polylines.begin(), polylines.end());
    if (!std::isfinite(reach) || !(touch < reach)) return out;
    std::size_t segments = 0;
    for (const auto& pl : polylines) segments += pl.empty() ? 0 : pl.size() - 1;
    if (segments > kMaxSpans) return out;

    const bool touch_is_distance = touch >= 0.0 && std::isfinite(touch);
    const SegmentGrid grid(polylines, reach);
    struct Insertion {
        std::size_t target;
        std::size_t segment;
        double param;
        Vec2 point;
    };
    std::vector<Insertion> insertions;
    std::vector<std::uint32_t> candidates;
    std::uint64_t examined = 0;
    bool spent = false;

    for (std::size_t i = 0; i < polylines.size() && !spent; ++i) {
        const auto& pl = polylines[i];
        if (pl.size() < 2) continue;
        if (touch_is_distance && (pl.back() - pl.front()).length() <= touch) continue;
        for (const bool at_start : {true, false}) {
            const Vec2 end = at_start ? pl.front() : pl.back();
            if (!end.is_finite()) continue;
            bool touches = false;
            std::optional<Insertion> best;
            double best_dist = 0.0;
            // Candidates in polyline and segment order, so that ties go to the
            // first segment as a scan of every segment would have it.
            grid.candidates(end, candidates);
            for (const auto id : candidates) {
                const auto& seg = grid.segment(id);
                if (seg.polyline == i) continue;
                if (++examined > kMaxSnapExamined) {
                    spent = true;
                    break;
                }
                const Vec2 a = seg.a;
                const Vec2 b = seg.b;
                if (end.x < std::min(a.x, b.x) - reach || end.x > std::max(a.x, b.x) + reach ||
                    end.y < std::min(a.y, b.y) - reach || end.y > std::max(a.y, b.y) + reach)
                    continue;
                const double param = segment_closest_parameter(a, b, end);
                const Vec2 near = a + (b - a) * param;
                const double dist = (near - end).length();
                if (dist <= touch) touches = true;
                if (dist <= reach && (!best || dist < best_dist)) {
                    best = Insertion{seg.polyline, seg.index, param, near};
                    best_dist = dist;
                }
            }
            // A spent budget leaves this end, and every later one, where it is.
            if (spent) break;
            if (touches || !best) continue;
            auto& moved = out[i];
            (at_start ? moved.front() : moved.back()) = best->point;
            const auto& target = polylines[best->target];
            if (touch_is_distance && ((best->point - target[best->segment]).length() <= touch ||
                                      (best->point - target[best->segment + 1]).length() <= touch))
                continue;
            insertions.push_back(*best);
        }
    }

    // From the back, so earlier indices stay valid and several points on one
    // segment end up in ascending order.
    std::sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        if (a.target != b.target) return a.target > b.target;
        if (a.segment != b.segment) return a.segment > b.segment;
        return total_less(b.param, a.param);
    });
    for (const auto& ins : insertions) {
        auto& target = out[ins.target];
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(ins.segment) + 1, ins.point);
    }
    return out;
}

}  // namespace plandrix::geom::region
