#include "engine/cmd/hatch/boundary.hpp"

#include <algorithm>
#include <cmath>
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
    return std::holds_alternative<doc::Insert>(kind) || std::holds_alternative<doc::Dimension>(kind) ||
           std::holds_alternative<doc::MLeader>(kind);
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
    return !std::holds_alternative<doc::Text>(kind) && !std::holds_alternative<doc::MText>(kind) &&
           !std::holds_alternative<doc::Dimension>(kind) && !std::holds_alternative<doc::Hatch>(kind);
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
    // margin, so such an area is the one the whole drawing gives.
    std::pair<std::optional<region::Boundary>, Gathered> windowed() const {
        const double margin = (tol.gap + tol.flatten + 10.0 * tol.eps) * 1.01;
        double reach = std::max({extents_size(extents) * kFirstWindow, 16.0 * margin, distance_to_extents()});
        for (;;) {
            const geom::Extents window{point - doc::Vec2{reach, reach}, point + doc::Vec2{reach, reach}};
            const bool whole = covers_everything(window);
            Gathered g;
            for (const IndexCandidate& c : near(window, true)) gather(*c.entity, g);
            std::optional<region::Boundary> found = boundary_of(g);
            if (whole || (found && well_inside(found->outer, window, margin))) return {std::move(found), std::move(g)};
            reach *= kWindowGrowth;
        }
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
        if (polygon_ok && region::point_in_polygon(outer, q)) continue;
        if (!near_vertex(outer, q, s.tol.on_boundary)) return std::nullopt;
    }
    if (std::abs(std::abs(region::signed_area(points)) - outer_area) < s.tol.same_area) return std::nullopt;
    if (points.size() > 2 && region::point_in_polygon(points, s.point)) return std::nullopt;
    return doc::HatchLoop{std::move(*edges), false, {e.handle}};
}

// The kinds whose open curves may form an island together.
bool open_island_kind(const doc::EntityKind& kind) {
    return std::holds_alternative<doc::Line>(kind) || std::holds_alternative<doc::Arc>(kind) ||
           std::holds_alternative<doc::Ellipse>(kind) || std::holds_alternative<doc::LwPolyline>(kind) ||
           std::holds_alternative<doc::Polyline3d>(kind) || std::holds_alternative<doc::Spline>(kind) ||
           std::holds_alternative<doc::MLine>(kind);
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
