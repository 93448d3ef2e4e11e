#include "engine/cmd/hatch/boundary.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "doc/extents.hpp"
#include "engine/cmd/hatch/loops.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "engine/spatial.hpp"
#include "geom/region.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

namespace region = geom::region;

const char* const kNotFound = "Valid hatch boundary not found.";

// The first window reaches this fraction of the space's size around the
// point; each miss makes it four times wider.
constexpr double kFirstWindow = 1.0 / 512.0;
constexpr double kWindowGrowth = 4.0;

// ---------------------------------------------------------------------------
// The extents of a large space, one entity group at a time

// Whether an entity's box as `Document::extents` measures it can differ from
// the box the spatial index holds: the index leaves out block content on
// layers that are off, the extents keep it.
bool measured_with_off_layers(const doc::EntityKind& kind) {
    return doc::holds_alternative<doc::Insert>(kind) || doc::holds_alternative<doc::Dimension>(kind) ||
           doc::holds_alternative<doc::MLeader>(kind);
}

// What decides, beyond the group's own records and the index's context,
// which entities count in the extents and how blocks are measured.
struct ExtentsFilter {
    std::vector<std::tuple<std::string, bool, bool>> layers;  // name, on, frozen
    std::set<doc::Handle> hidden;
    friend bool operator==(const ExtentsFilter&, const ExtentsFilter&) = default;
};

ExtentsFilter filter_of(const doc::Document& document) {
    ExtentsFilter f;
    f.layers.reserve(document.layers.size());
    for (const doc::Layer& layer : document.layers) f.layers.emplace_back(layer.name, layer.on, layer.frozen);
    f.hidden = document.hidden;
    return f;
}

// Group boxes are never changed once built and are shared only between
// snapshots of one index context, so a group's counted box stays right for
// as long as the group lives and the filter is the same.
struct ExtentsMemo {
    std::mutex mutex;
    ExtentsFilter filter;
    std::unordered_map<const GroupBoxes*, std::pair<std::weak_ptr<const GroupBoxes>, geom::Extents>> groups;
};

ExtentsMemo& extents_memo() {
    static ExtentsMemo memo;
    return memo;
}

geom::Extents counted_group_box(const doc::Document& document, const GroupBoxes& boxes) {
    geom::Extents box;
    doc::extents::BlockExtentsCache cache;
    const auto& entities = boxes.group->entities;
    for (std::size_t i = 0; i < entities.size() && i < boxes.boxes.size(); ++i) {
        const doc::Entity& e = *entities[i];
        if (!document.counts_in_extents(e)) continue;
        if (measured_with_off_layers(e.kind)) {
            box.add(doc::extents::reference_extents(document, e, 0, true, cache));
        } else {
            box.add(boxes.boxes[i]);
        }
    }
    return box;
}

geom::Extents indexed_space_extents(const doc::Document& document, const SpatialIndex& index) {
    ExtentsMemo& memo = extents_memo();
    std::lock_guard lock(memo.mutex);
    ExtentsFilter filter = filter_of(document);
    if (!(filter == memo.filter)) {
        memo.filter = std::move(filter);
        memo.groups.clear();
    }
    geom::Extents total;
    for (const SpatialIndex::Group& g : index.groups()) {
        const GroupBoxes* key = g.boxes.get();
        auto it = memo.groups.find(key);
        if (it == memo.groups.end() || it->second.first.lock() != g.boxes) {
            const geom::Extents box = counted_group_box(document, *g.boxes);
            it = memo.groups.insert_or_assign(key, std::make_pair(std::weak_ptr<const GroupBoxes>(g.boxes), box)).first;
        }
        total.add(it->second.second);
    }
    if (memo.groups.size() > 2 * index.groups().size() + 256)
        std::erase_if(memo.groups, [](const auto& entry) { return entry.second.first.expired(); });
    return total;
}

// ---------------------------------------------------------------------------
// Curves

// Texts, dimensions and hatches never bound an area.
bool takes_part(const doc::EntityKind& kind) {
    return !doc::holds_alternative<doc::Text>(kind) && !doc::holds_alternative<doc::MText>(kind) &&
           !doc::holds_alternative<doc::Dimension>(kind) && !doc::holds_alternative<doc::Hatch>(kind);
}

// The curves of the search with the object each came from.
struct Gathered {
    std::vector<Curve> curves;
    std::vector<doc::Handle> owners;
};

struct Search {
    const doc::Document& document;
    doc::Space space;
    std::shared_ptr<const SpatialIndex> index;
    geom::Extents extents;
    BoundaryTolerances tol;
    doc::Vec2 point;

    void gather(const doc::Entity& e, Gathered& out) const {
        if (!document.is_shown(e) || !takes_part(e.kind)) return;
        for (Curve& c : boundary_outline_curves(document, e, tol.flatten, extents)) {
            out.curves.push_back(std::move(c));
            out.owners.push_back(e.handle);
        }
    }

    // The objects whose boxes meet the rectangle (every object when the
    // space has no index), in drawing order.
    std::vector<IndexCandidate> near(const geom::Extents& rect, bool unbounded) const {
        return SpatialIndex::locate_in_rect(document, space, index.get(), rect, unbounded, false);
    }

    std::optional<region::Boundary> boundary_of(const Gathered& g) const {
        const std::vector<Curve> snapped = region::boundary_loops(g.curves, tol.flatten, tol.eps);
        return region::hatch_boundary(snapped, point, tol.eps, tol.gap);
    }

    // Looks in a growing window around the point. Objects outside the
    // window cannot touch an area that lies inside it by more than the
    // margin, and with the objects the snapping needs (`gather_window`) and
    // the bridges settled (`bridges_settled`) such an area is the one the
    // whole drawing gives.
    std::pair<std::optional<region::Boundary>, Gathered> windowed() const {
        const double margin = (tol.gap + tol.flatten + 10.0 * tol.eps) * 1.01;
        double reach = std::max({extents_size(extents) * kFirstWindow, 16.0 * margin, distance_to_extents()});
        for (;;) {
            const geom::Extents window{point - doc::Vec2{reach, reach}, point + doc::Vec2{reach, reach}};
            const bool whole = covers_everything(window);
            Gathered g = gather_window(window);
            std::optional<region::Boundary> found = boundary_of(g);
            if (whole || (found && well_inside(found->outer, window, margin) && islands_inside(*found, g, window, margin) &&
                          bridges_settled(g, window, found->outer)))
                return {std::move(found), std::move(g)};
            reach *= kWindowGrowth;
        }
    }

    // The curves of the objects that meet the window, and of the objects
    // outside it that can still change how the snapping of open ends shapes
    // the curves inside. An end that leaves the window may be moved onto an
    // object outside it; a straight span so moved turns, shifting where it
    // crosses others deep inside the window, and so does a vertex that an
    // end of an object outside puts into such a span. In drawing order, as a
    // scan of the whole space would hand them on.
    Gathered gather_window(const geom::Extents& window) const {
        Gathered g;
        std::optional<std::vector<std::uint32_t>> found = index->query_rect(window, true);
        if (!found) {
            for (const IndexCandidate& c : near(window, true)) gather(*c.entity, g);
            return g;
        }
        std::vector<std::uint32_t> positions = std::move(*found);
        gather_positions(positions, g);

        // Everything within snapping distance of an end outside the window.
        const double r = tol.flatten;
        const geom::Extents inner{window.min + doc::Vec2{r, r}, window.max - doc::Vec2{r, r}};
        std::vector<std::uint32_t> more;
        for (const Curve& c : g.curves) {
            if (c.size() < 2) continue;
            for (const doc::Vec2 end : {c.front(), c.back()})
                if (end.is_finite() && !strictly_inside(end, inner)) query_into(grown({end, end}, r), more);
        }
        if (add_positions(positions, more)) {
            g = Gathered{};
            gather_positions(positions, g);
        }

        // The spans of moved ends that leave the window: the objects whose
        // ends may land on them, and what those ends may land on instead.
        // Ends of these objects land outside the window, and the snapping of
        // the curves gathered so far already sees all it needs.
        const auto first_span_leaves = [&](const Curve& c) { return c.size() >= 2 && span_leaves(c[0], c[1], window); };
        const auto last_span_leaves = [&](const Curve& c) {
            return c.size() >= 2 && span_leaves(c[c.size() - 2], c[c.size() - 1], window);
        };
        if (std::none_of(g.curves.begin(), g.curves.end(),
                         [&](const Curve& c) { return first_span_leaves(c) || last_span_leaves(c); }))
            return g;
        more.clear();
        const std::vector<Curve> snapped = region::boundary_loops(g.curves, tol.flatten, tol.eps);
        for (std::size_t i = 0; i < g.curves.size() && i < snapped.size(); ++i) {
            const Curve& c = g.curves[i];
            if (snapped[i].size() < 2) continue;
            if (snapped[i].front() != c.front() && first_span_leaves(c)) query_into(span_box(c[0], c[1], 2.0 * r), more);
            if (snapped[i].back() != c.back() && last_span_leaves(c))
                query_into(span_box(c[c.size() - 2], c[c.size() - 1], 2.0 * r), more);
        }
        if (add_positions(positions, more)) {
            g = Gathered{};
            gather_positions(positions, g);
        }
        return g;
    }

    // The box of a span grown by a distance.
    static geom::Extents span_box(doc::Vec2 a, doc::Vec2 b, double by) {
        return grown({{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}, by);
    }

    // Whether an end of an object outside the window may land on the span.
    bool span_leaves(doc::Vec2 a, doc::Vec2 b, const geom::Extents& window) const {
        const geom::Extents touched = span_box(a, b, tol.flatten);
        return !strictly_inside(touched.min, window) || !strictly_inside(touched.max, window);
    }

    static geom::Extents grown(const geom::Extents& box, double by) {
        return {box.min - doc::Vec2{by, by}, box.max + doc::Vec2{by, by}};
    }

    void query_into(const geom::Extents& rect, std::vector<std::uint32_t>& out) const {
        if (std::optional<std::vector<std::uint32_t>> found = index->query_rect(rect, false))
            out.insert(out.end(), found->begin(), found->end());
    }

    // Adds the positions not yet among the sorted `positions`, keeping them
    // sorted; whether any was new.
    static bool add_positions(std::vector<std::uint32_t>& positions, std::vector<std::uint32_t>& more) {
        std::sort(more.begin(), more.end());
        more.erase(std::unique(more.begin(), more.end()), more.end());
        std::vector<std::uint32_t> added;
        std::set_difference(more.begin(), more.end(), positions.begin(), positions.end(), std::back_inserter(added));
        if (added.empty()) return false;
        std::vector<std::uint32_t> all;
        all.reserve(positions.size() + added.size());
        std::merge(positions.begin(), positions.end(), added.begin(), added.end(), std::back_inserter(all));
        positions = std::move(all);
        return true;
    }

    void gather_positions(const std::vector<std::uint32_t>& positions, Gathered& g) const {
        for (const std::uint32_t pos : positions)
            if (auto e = index->entry(pos)) gather(*e->first, g);
    }

    // Whether every curve of every island's part of the drawing lies well
    // inside the window. A bridge across a gap may join such a part to a
    // curve that leaves the area and, beyond the window, meets the outer
    // loop's part, which would make the island part of the outer loop.
    static bool islands_inside(const region::Boundary& found, const Gathered& g, const geom::Extents& window,
                               double margin) {
        const geom::Extents inner{window.min + doc::Vec2{margin, margin}, window.max - doc::Vec2{margin, margin}};
        for (const region::Island& island : found.islands)
            for (const std::size_t i : island.sources) {
                if (i >= g.curves.size()) return false;
                for (const doc::Vec2& p : g.curves[i])
                    if (!strictly_inside(p, inner)) return false;
            }
        return true;
    }

    // Whether the bridging of gaps around the area is the one the whole
    // space gives. Each loose end is bridged to the nearest loose end still
    // free, so a loose end beyond the window can change, through a chain of
    // loose ends each within the gap tolerance of the next, which end takes
    // which far from it. The window's answer stands when no such chain from
    // the window's edge comes within reach of the area. Curve ends stand for
    // the loose ends (every loose end is one, give or take the snapping).
    bool bridges_settled(const Gathered& g, const geom::Extents& window, const std::vector<doc::Vec2>& outer) const {
        if (!(tol.gap > tol.eps) || !std::isfinite(tol.gap)) return true;  // no gap is bridged
        const double hop = tol.gap + 2.0 * (tol.flatten + tol.eps);
        const geom::Extents inner{window.min + doc::Vec2{hop, hop}, window.max - doc::Vec2{hop, hop}};
        geom::Extents area;
        for (const doc::Vec2& p : outer) area.add(p);
        const geom::Extents near_area{area.min - doc::Vec2{hop, hop}, area.max + doc::Vec2{hop, hop}};

        std::vector<doc::Vec2> ends;
        for (const Curve& c : g.curves) {
            if (c.size() < 2 || (c.back() - c.front()).length() <= tol.eps) continue;
            for (const doc::Vec2 end : {c.front(), c.back()})
                if (end.is_finite()) ends.push_back(end);
        }
        std::sort(ends.begin(), ends.end(), [](doc::Vec2 a, doc::Vec2 b) { return a.x < b.x; });

        // From the ends near the window's edge, spread over ends within a hop.
        std::vector<bool> reached(ends.size(), false);
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (strictly_inside(ends[i], inner)) continue;
            reached[i] = true;
            stack.push_back(i);
        }
        constexpr std::uint64_t kBudget = 4'000'000;
        std::uint64_t examined = 0;
        while (!stack.empty()) {
            const doc::Vec2 p = ends[stack.back()];
            stack.pop_back();
            if (within_box(p, near_area)) return false;
            auto it = std::lower_bound(ends.begin(), ends.end(), p.x - hop,
                                       [](doc::Vec2 e, double x) { return e.x < x; });
            for (; it != ends.end() && it->x <= p.x + hop; ++it) {
                if (++examined > kBudget) return false;  // too tangled to tell: look wider
                const auto j = static_cast<std::size_t>(it - ends.begin());
                if (reached[j] || (*it - p).length() > hop) continue;
                reached[j] = true;
                stack.push_back(j);
            }
        }
        return true;
    }

    static bool within_box(doc::Vec2 p, const geom::Extents& box) {
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
    }

    static bool strictly_inside(doc::Vec2 p, const geom::Extents& box) {
        return p.x > box.min.x && p.x < box.max.x && p.y > box.min.y && p.y < box.max.y;
    }

    bool covers_everything(const geom::Extents& window) const {
        if (!window.min.is_finite() || !window.max.is_finite()) return true;
        if (extents.is_empty()) return true;
        return window.min.x <= extents.min.x && window.min.y <= extents.min.y && window.max.x >= extents.max.x &&
               window.max.y >= extents.max.y;
    }

    double distance_to_extents() const {
        if (extents.is_empty()) return 0.0;
        const double dx = std::max({extents.min.x - point.x, 0.0, point.x - extents.max.x});
        const double dy = std::max({extents.min.y - point.y, 0.0, point.y - extents.max.y});
        return std::hypot(dx, dy);
    }

    static bool well_inside(const std::vector<doc::Vec2>& outer, const geom::Extents& window, double margin) {
        geom::Extents box;
        for (const doc::Vec2& p : outer) box.add(p);
        if (box.is_empty()) return false;
        return box.min.x - margin > window.min.x && box.min.y - margin > window.min.y &&
               box.max.x + margin < window.max.x && box.max.y + margin < window.max.y;
    }
};

// ---------------------------------------------------------------------------
// Islands

bool within(const geom::Extents& inner, const geom::Extents& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// Even-odd test of an island point against the outer boundary: an edge
// counts when one end lies below the point and the other at or above it, and
// it crosses to the right of the point. A point level with a vertex thus
// counts as lying just above it.
bool inside_outer(const std::vector<doc::Vec2>& polygon, doc::Vec2 q) {
    bool inside = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const doc::Vec2 a = polygon[i];
        const doc::Vec2 b = polygon[(i + 1) % polygon.size()];
        if ((a.y < q.y) != (b.y < q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

bool near_vertex(const std::vector<doc::Vec2>& polygon, doc::Vec2 q, double distance) {
    return std::any_of(polygon.begin(), polygon.end(), [&](doc::Vec2 v) { return (v - q).length() <= distance; });
}

// A closed object inside the outer boundary that neither is that boundary
// nor holds the picked point.
std::optional<doc::HatchLoop> closed_island(const Search& s, const doc::Entity& e, const geom::Extents& box,
                                            const std::vector<doc::Vec2>& outer, const geom::Extents& outer_box,
                                            double outer_area) {
    if (box.is_empty() || !within(box, outer_box)) return std::nullopt;
    std::optional<std::vector<doc::PolyVertex>> edges = hatch_edges_of(e.kind);
    if (!edges) return std::nullopt;

    const double width = box.max.x - box.min.x;
    const double fine = std::isfinite(width) ? 0.001 * width : 1.7976931348623156e305;
    const std::vector<doc::Vec2> points =
        geom::polyline_points(geom::Polyline{*edges, true}, std::max(s.tol.eps, fine));
    const bool polygon_ok = outer.size() >= 3;
    for (const doc::Vec2& q : points) {
        if (polygon_ok && inside_outer(outer, q)) continue;
        if (!near_vertex(outer, q, s.tol.on_boundary)) return std::nullopt;
    }
    if (std::abs(std::abs(region::signed_area(points)) - outer_area) < s.tol.same_area) return std::nullopt;
    if (points.size() > 2 && region::point_in_polygon(points, s.point)) return std::nullopt;
    return doc::HatchLoop{std::move(*edges), false, {e.handle}};
}

// The kinds whose open curves may form an island together.
bool open_island_kind(const doc::EntityKind& kind) {
    return std::holds_alternative<doc::Line>(kind) || std::holds_alternative<doc::Arc>(kind) ||
           doc::holds_alternative<doc::Ellipse>(kind) || std::holds_alternative<doc::LwPolyline>(kind) ||
           std::holds_alternative<doc::Polyline3d>(kind) || doc::holds_alternative<doc::Spline>(kind) ||
           doc::holds_alternative<doc::MLine>(kind);
}

std::vector<doc::Handle> sorted_owners(const std::vector<std::size_t>& curves, const Gathered& g) {
    std::vector<doc::Handle> out;
    for (std::size_t i : curves)
        if (i < g.owners.size()) out.push_back(g.owners[i]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

double hatch_gap_tolerance(const doc::Header& header) {
    return std::clamp(header.get_f64("HPGAPTOL", 0.0), 0.0, 5000.0);
}

BoundaryTolerances boundary_tolerances(double size, const doc::Header& header) {
    BoundaryTolerances t;
    t.flatten = std::max(size, 1e-9) / 20000.0;
    t.eps = std::max(size * 1e-9, 1e-9);
    t.on_boundary = 10.0 * t.eps;
    t.same_area = 1000.0 * std::max(size * 1e-9, 1e-6);
    t.gap = hatch_gap_tolerance(header);
    return t;
}

geom::Extents space_extents(const doc::Document& document, const doc::Space& space) {
    const std::shared_ptr<const SpatialIndex> index = SpatialIndex::for_space(document, space);
    return index ? indexed_space_extents(document, *index) : document.extents(space);
}

std::expected<std::vector<doc::HatchLoop>, CommandError> find_hatch_boundary(const Session& session, double x,
                                                                             double y) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& document = *entry->model;
    const doc::Space space = session.target_space();
    if (document.store(space) == nullptr) return std::unexpected(CommandError::plain(kNotFound));

    std::shared_ptr<const SpatialIndex> index = SpatialIndex::for_space(document, space);
    const geom::Extents extents = index ? indexed_space_extents(document, *index) : document.extents(space);
    const Search search{document, space, index, extents,
                        boundary_tolerances(extents_size(extents), document.header), doc::Vec2{x, y}};

    std::optional<region::Boundary> found;
    Gathered gathered;
    if (index) {
        std::tie(found, gathered) = search.windowed();
    } else {
        for (const IndexCandidate& c : search.near(geom::Extents{}, true)) search.gather(*c.entity, gathered);
        found = search.boundary_of(gathered);
    }
    if (!found) return std::unexpected(CommandError::plain(kNotFound));

    std::vector<doc::HatchLoop> loops;
    loops.push_back(doc::HatchLoop{straight_vertices(found->outer), true, sorted_owners(found->sources, gathered)});

    geom::Extents outer_box;
    for (const doc::Vec2& p : found->outer) outer_box.add(p);
    const double outer_area = std::abs(region::signed_area(found->outer));
    for (const IndexCandidate& c : search.near(outer_box, false)) {
        const doc::Entity& e = *c.entity;
        if (!document.is_shown(e)) continue;
        const geom::Extents box = c.box ? *c.box : document.entity_extents(e);
        if (std::optional<doc::HatchLoop> island = closed_island(search, e, box, found->outer, outer_box, outer_area))
            loops.push_back(std::move(*island));
    }

    for (const region::Island& hole : found->islands) {
        const bool open_curves = std::all_of(hole.sources.begin(), hole.sources.end(), [&](std::size_t i) {
            if (i >= gathered.owners.size()) return false;
            const std::optional<doc::EntityKind> kind = entity_kind_by_handle(session, gathered.owners[i]);
            return kind && open_island_kind(*kind) && !hatch_edges_of(*kind);
        });
        if (!open_curves) continue;
        loops.push_back(doc::HatchLoop{straight_vertices(hole.points), false, sorted_owners(hole.sources, gathered)});
    }
    return loops;
}

}  // namespace plandrix::engine::cmd::hatch
