#pragma once

// Closed areas among arbitrary curves. The curves arrive as point lists
// (polylines already flattened by the caller); they are cut where they cross
// and welded where their ends meet into a planar graph, whose faces are the
// candidate boundaries: the face around a picked point, the islands inside it,
// the outline of a whole set of curves. Every boundary answered is
// counter-clockwise. Nothing here fails with an error: input that is empty,
// degenerate or too complex gives none, and the caller words the failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/vec.hpp"

namespace plandrix::geom::region {

// Most line spans one graph takes.
inline constexpr std::size_t kMaxSpans = 60000;

// The source of each undirected edge of a graph, keyed by the edge's two
// vertex indices in either order. The entries of each smaller vertex form a
// chain through one array, so entering an edge is an append and a look-up
// walks the few edges of one vertex (32-bit links: the graph budgets keep far
// fewer edges than 2^32).
class EdgeSourceMap {
public:
    // Enters the edge with its source unless it is present already; true when
    // it was entered.
    bool insert(std::size_t u, std::size_t v, std::size_t source);
    // Enters an edge the caller knows to be absent.
    void append(std::size_t u, std::size_t v, std::size_t source);
    std::optional<std::size_t> find(std::size_t u, std::size_t v) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Makes room for `count` edges among `vertices` vertices.
    void reserve(std::size_t vertices, std::size_t count);

private:
    struct Entry {
        std::size_t high = 0;  // the larger vertex index
        std::size_t source = 0;
        std::uint32_t next = kEnd;
    };
    static constexpr std::uint32_t kEnd = static_cast<std::uint32_t>(-1);

    std::vector<std::uint32_t> head_;  // per smaller vertex, its first entry
    std::vector<Entry> entries_;
};

// The planar graph of a list of polylines. The source of a span is the index
// of the polyline that produced it.
struct Graph {
    // Vertex coordinates, numbered in order of creation.
    std::vector<Vec2> points;
    // Per vertex its adjacent vertices, distinct, in the order the edges came.
    std::vector<std::vector<std::size_t>> neighbours;
    // One (start vertex, source) pair per span that entered the graph.
    std::vector<std::pair<std::size_t, std::size_t>> vertex_sources;
    // Edge → the source of the span that first produced it (bridges across
    // gaps take the source of the dangling end's own edge, when it has one).
    EdgeSourceMap edge_sources;
};

// One line span while the graph is built: its ends, its source and the
// parameters (0 at a, 1 at b) where it is to be split.
struct Span {
    Vec2 a;
    Vec2 b;
    std::size_t source = 0;
    std::vector<double> params;
};

// The crossing test of two spans: where they cross (within 1e-9 of their
// parameter ranges), the crossing's parameter along each is appended to that
// span's parameter list. Parallel and collinear spans record nothing.
void intersect_segments(Span& first, Span& second);

// Builds the graph: spans no longer than the snap tolerance are dropped,
// spans are split where they cross, split points in one snap cell become one
// vertex, and, when the gap tolerance is finite and above the snap tolerance,
// each dangling end is bridged to the nearest other dangling end within the
// gap tolerance. None when the input holds no usable span, more than
// kMaxSpans spans, or too many crossings to test.
std::optional<Graph> build_graph(std::span<const std::vector<Vec2>> polylines, double snap_tolerance,
                                 double gap_tolerance);

// The graph builder under the name the hatch boundary search uses.
inline std::optional<Graph> boolean(std::span<const std::vector<Vec2>> polylines, double snap_tolerance,
                                    double gap_tolerance) {
    return build_graph(polylines, snap_tolerance, gap_tolerance);
}

// Half the shoelace sum, the last point joined to the first; positive for a
// counter-clockwise polygon.
double signed_area(std::span<const Vec2> polygon);

// Even-odd test with a ray towards +x.
bool point_in_polygon(std::span<const Vec2> polygon, Vec2 p);

// One component number per vertex (edges count both ways), numbered 0, 1, 2 …
// in the order of each component's lowest vertex.
std::vector<std::size_t> components(const Graph& graph);

// A copy of the graph (points and neighbours only) with every dangling edge
// removed repeatedly, so trees hanging off cycles and tree components vanish.
// Vertices keep their indices.
Graph prune_dangling(const Graph& graph);

// The face on the left of the directed edge start → second, as vertex indices
// without the first repeated; none on a dead end, an index outside the graph
// or when the walk reaches the step limit.
std::optional<std::vector<std::size_t>> trace_face(const Graph& graph, std::size_t start, std::size_t second,
                                                   std::size_t step_limit);

// The innermost counter-clockwise face that contains the point, found along a
// ray towards +x (the 64 nearest crossed edges are tried); none when no
// bounded face holds it.
std::optional<std::vector<std::size_t>> face_containing(const Graph& graph, Vec2 point);

// The outline of the component of `start`, which should be its leftmost
// vertex: the outer face, counter-clockwise.
std::optional<std::vector<Vec2>> outer_boundary_from(const Graph& graph, std::size_t start, std::size_t step_limit);

// One island inside a hatch boundary: its counter-clockwise outline and the
// sources of its polylines, ascending and distinct.
struct Island {
    std::vector<Vec2> points;
    std::vector<std::size_t> sources;

    friend bool operator==(const Island&, const Island&) = default;
};

// The boundary of the area around a picked point.
struct Boundary {
    // The outer loop, counter-clockwise.
    std::vector<Vec2> outer;
    // At most 4096 islands lying inside the outer loop.
    std::vector<Island> islands;
    // The sources of the outer loop's edges, ascending and distinct.
    std::vector<std::size_t> sources;

    friend bool operator==(const Boundary&, const Boundary&) = default;
};

// Most islands one boundary reports.
inline constexpr std::size_t kMaxIslands = 4096;

// The outer loop around the point with the islands inside it and the sources
// of every loop; none when the graph cannot be built or no bounded area holds
// the point.
std::optional<Boundary> hatch_boundary(std::span<const std::vector<Vec2>> polylines, Vec2 point,
                                       double snap_tolerance, double gap_tolerance);

// The points of the face that holds the point, counter-clockwise.
std::optional<std::vector<Vec2>> face_around_point(std::span<const std::vector<Vec2>> polylines, Vec2 point,
                                                   double snap_tolerance, double gap_tolerance);

// The outer outline of curves that form one connected whole once dangling
// parts are pruned; none for several separate parts or none at all.
std::optional<std::vector<Vec2>> outer_boundary(std::span<const std::vector<Vec2>> polylines,
                                                double snap_tolerance, double gap_tolerance);

// A point safely inside the polygon: the middle of the widest inside span on a
// few horizontal scan lines; none for a degenerate polygon.
std::optional<Vec2> interior_point(std::span<const Vec2> polygon);

// Moves each open end that lies within `reach` of another polyline (but not
// already within `touch` of one) onto its nearest point there, and adds that
// point to the other polyline as a vertex, so the two meet exactly. The input
// is not changed; the result keeps the polylines' count and order.
std::vector<std::vector<Vec2>> snap_open_ends(std::span<const std::vector<Vec2>> polylines, double reach,
                                              double touch);

// The open-end snapping under the name the hatch boundary search uses.
inline std::vector<std::vector<Vec2>> boundary_loops(std::span<const std::vector<Vec2>> polylines, double reach,
                                                     double touch) {
    return snap_open_ends(polylines, reach, touch);
}

}  // namespace plandrix::geom::region
