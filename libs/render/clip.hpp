#pragma once

// Cutting drawn output to rectangles and to closed boundaries: the clip
// region built from a boundary, its inside test, the boundary made from a
// clipping entity, and the cutting of strokes, filled triangles and
// infinite lines. Every operation is pure; a region never changes once
// built, so one region serves any number of threads.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/vec.hpp"

namespace plandrix::render {

using doc::Vec2;
using Polyline2 = std::vector<Vec2>;

struct Rect {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    bool valid() const { return min_x <= max_x && min_y <= max_y; }
    bool contains(Vec2 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
};

struct RegionTriangle {
    std::array<Vec2, 3> corners;
    Vec2 min;
    Vec2 max;
};

class ClipRegion {
public:
    static constexpr std::size_t kBands = 64;
    static constexpr std::size_t kMaxVertices = 4096;
    static constexpr std::size_t kMaxOutputVertices = 6'000'000;

    // None when the boundary is refused by `clean_boundary`.
    static std::optional<ClipRegion> create(const std::vector<Vec2>& points);

    bool contains(double x, double y) const;
    // Parameters t in (0, 1) where the segment a + t(b - a) crosses the
    // boundary, ascending, near-equal values merged.
    std::vector<double> crossings(Vec2 a, Vec2 b) const;

    std::vector<Polyline2> clip_polyline(const std::vector<Vec2>& points) const;
    std::vector<Polyline2> clip_polyline_outside(const std::vector<Vec2>& points) const;
    std::vector<Polyline2> clip_line_outside(Vec2 start, Vec2 direction, bool ray) const;
    std::vector<Vec2> clip_triangles(const std::vector<Vec2>& triangles) const;
    std::vector<Vec2> triangles_outside(const std::vector<Vec2>& triangles) const;

    const std::vector<Vec2>& boundary() const { return boundary_; }
    const std::vector<RegionTriangle>& triangles() const { return triangles_; }
    Vec2 min() const { return min_; }
    Vec2 max() const { return max_; }

private:
    friend struct ClipRegionReference;  // the plain band scans, for tests

    ClipRegion() = default;
    std::pair<std::size_t, std::size_t> band_range(double lo_y, double hi_y) const;
    bool box_valid() const { return min_.x <= max_.x && min_.y <= max_.y; }
    std::vector<Polyline2> clip_chain(const std::vector<Vec2>& points, bool keep_inside) const;
    bool whole_inside(const Vec2* t) const;

    // Crossings of a + t(b - a) appended to `out` (cleared first), sorted and
    // merged.
    void crossings_into(Vec2 a, Vec2 b, std::vector<double>& out) const;
    // The same through the 64 bands alone, edge by edge as listed.
    void band_crossings_into(Vec2 a, Vec2 b, std::vector<double>& out) const;
    bool band_contains(double x, double y) const;
    void build_grid();
    std::size_t column_of(double x) const;
    std::size_t row_of(double y) const;

    // The 64 bands say which edges a search may find; the work goes through
    // a grid of cells over the bounding box instead, each cell listing the
    // edges whose boxes touch it. A crossing search visits the cells under
    // its own box, widened by a rounding margin, tests each edge once (in the
    // first of its cells it visits) and keeps only edges that share a band
    // with the segment: it finds what the band scan finds while reading a
    // fraction of the edges. The inside test reads one row: an edge that
    // straddles a height is listed in that height's row, and since a closed
    // boundary straddles any height an even number of times, the parity of
    // the straddling edges whose crossing is not right of the point equals
    // that of those to its right; the test counts on the shorter side.
    struct GridEdge {
        Vec2 a;
        Vec2 b;
        Vec2 lo;  // the edge's box
        Vec2 hi;
        std::uint8_t first_band;  // the edge's bands: [first_band, end_band)
        std::uint8_t end_band;
    };
    std::vector<GridEdge> grid_edges_;
    std::vector<std::uint32_t> cell_start_;  // cell (row r, column c) is r * grid_ + c
    std::vector<std::uint32_t> cell_edges_;  // edge index with the two marks of its listing
    // Per cell again, only the edges whose first column in the row it is.
    std::vector<std::uint32_t> row_first_start_;
    std::vector<std::uint32_t> row_first_edges_;
    std::size_t grid_ = 1;  // cells per axis; 0 when the bands serve alone
    double cell_width_ = 0.0;
    double cell_height_ = 0.0;
    double x_margin_ = 0.0;  // rounding allowance of the inside test's crossing x

    std::vector<Vec2> boundary_;
    std::array<std::vector<std::uint32_t>, kBands> bands_;
    std::vector<RegionTriangle> triangles_;
    Vec2 min_;
    Vec2 max_;
    double band_height_ = 0.0;
};

// Liang-Barsky: the parameter range of start + t·direction inside the
// rectangle, within [t0, t1].
std::optional<std::pair<double, double>> clip_segment(Vec2 start, Vec2 direction, const Rect& rect, double t0,
                                                      double t1);
std::optional<std::pair<Vec2, Vec2>> clip_line_to_rect(Vec2 start, Vec2 direction, bool ray, const Rect& rect);
std::vector<Polyline2> clip_polyline_to_rect(const std::vector<Vec2>& points, const Rect& rect);
std::vector<Vec2> clip_polygon_to_rect(const std::vector<Vec2>& points, const Rect& rect);
std::vector<Vec2> clip_triangles_to_rect(const std::vector<Vec2>& triangles, const Rect& rect);

// A boundary fit for a region: decimated to 4096 points, non-finite and
// repeated points dropped, the closing repeat removed; none when degenerate.
std::optional<std::vector<Vec2>> clean_boundary(const std::vector<Vec2>& points);
// The cleaned boundary of a clipping entity (circle, full ellipse, closed
// polylines, closed splines); none for any other.
std::optional<std::vector<Vec2>> clip_boundary_polygon(const doc::EntityKind& kind);

}  // namespace plandrix::render
