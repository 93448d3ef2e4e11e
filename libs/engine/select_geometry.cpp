#include "engine/select_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "doc/curves.hpp"
#include "doc/text.hpp"
#include "engine/spatial.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;
using geom::Extents;

constexpr double kInf = std::numeric_limits<double>::infinity();

bool is_unbounded(const doc::Entity& e) {
    return std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
}

bool valid(const Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

// Boundaries included.
bool box_within(const Extents& inner, const Extents& outer) {
    return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
           inner.max.y <= outer.max.y;
}

// Touching counts.
bool boxes_overlap(const Extents& a, const Extents& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool point_in_box(const Extents& b, Vec2 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

double segment_distance(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d{b.x - a.x, b.y - a.y};
    const double len2 = d.x * d.x + d.y * d.y;
    double t = 0.0;
    if (len2 > 1e-18) t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0);
    return std::hypot(a.x + t * d.x - p.x, a.y + t * d.y - p.y);
}

double outline_distance(const Outline& outline, Vec2 p) {
    double best = kInf;
    auto take = [&](double d) {
        if (d < best) best = d;  // a NaN never replaces a number
    };
    for (const OutlinePath& path : outline) {
        if (path.size() == 1) take(std::hypot(path[0].x - p.x, path[0].y - p.y));
        for (std::size_t i = 0; i + 1 < path.size(); ++i) take(segment_distance(path[i], path[i + 1], p));
    }
    return best;
}

// The closed polygons among an entity's curves (a solid's corners).
std::vector<std::vector<Vec2>> curve_polygons(const doc::EntityKind& kind) {
    std::vector<std::vector<Vec2>> out;
    for (const doc::Curve& c : doc::curves(kind)) {
        if (const auto* poly = std::get_if<doc::Curve::Polygon>(&c.value); poly != nullptr && poly->points.size() > 2) {
            out.push_back(poly->points);
        }
    }
    return out;
}

// Whether the point lies inside an odd number of the loops.
bool inside_even_odd(const std::vector<std::vector<Vec2>>& loops, Vec2 p) {
    bool inside = false;
    for (const auto& loop : loops) {
        if (loop.size() >= 3 && inside_loop(loop, p)) inside = !inside;
    }
    return inside;
}

// The closed loops a solid hatch fills.
std::vector<std::vector<Vec2>> hatch_fill_loops(const doc::Hatch& hatch, double tolerance) {
    std::vector<std::vector<Vec2>> loops;
    for (const doc::HatchLoop& loop : hatch.loops) {
        geom::Polyline poly{loop.vertices, true};
        loops.push_back(geom::polyline_points(poly, tolerance));
    }
    return loops;
}

// Whether a click at `p` inside the drawn text of a dimension's block counts
// as on it: the point less the block's insertion point lies in the box of a
// text of the block.
bool dimension_block_text_hit(const doc::Document& document, const doc::Dimension& dim, Vec2 p) {
    const Vec2 local{p.x - dim.insertion_point.x, p.y - dim.insertion_point.y};
    const doc::Shared<doc::Block> block = document.find_block(*dim.block);
    for (const doc::Entity& e : block->entities.iter()) {
        if (!doc::holds_alternative<doc::Text>(e.kind) && !doc::holds_alternative<doc::MText>(e.kind)) continue;
        if (point_in_box(document.entity_extents(e), local)) return true;
    }
    return false;
}

bool zero_case(const doc::Document& document, const doc::Entity& e, Vec2 p, double tolerance) {
    const doc::EntityKind& k = e.kind;
    if (doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k) ||
        doc::holds_alternative<doc::AttDef>(k) || doc::holds_alternative<doc::Table>(k) ||
        doc::holds_alternative<doc::Tolerance>(k)) {
        return point_in_box(document.entity_extents(e), p);
    }
    if (const auto* dim = doc::get_if<doc::Dimension>(&k)) {
        if (dim->block && document.find_block(*dim->block) != nullptr) return dimension_block_text_hit(document, *dim, p);
        return false;
    }
    if (const auto* hatch = doc::get_if<doc::Hatch>(&k); hatch != nullptr && hatch->solid) {
        return inside_even_odd(hatch_fill_loops(*hatch, tolerance), p);
    }
    if (doc::holds_alternative<doc::Solid>(k)) return inside_even_odd(curve_polygons(k), p);
    return false;
}

double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }

// A store's index when it is worth building one.
std::shared_ptr<const SpatialIndex> index_for(const doc::Document& document, const doc::Space& space) {
    return SpatialIndex::for_space(document, space);
}

bool outline_meets_rect(const Outline& outline, const Extents& r) {
    const Vec2 c[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (const OutlinePath& path : outline) {
        if (path.size() == 1 && point_in_box(r, path[0])) return true;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Vec2 a = path[i];
            const Vec2 b = path[i + 1];
            if (point_in_box(r, a) || point_in_box(r, b)) return true;
            for (int k = 0; k < 4; ++k) {
                if (segments_meet(a, b, c[k], c[(k + 1) % 4])) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool inside_loop(const std::vector<Vec2>& loop, Vec2 p) {
    bool inside = false;
    const std::size_t n = loop.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = loop[j];
        const Vec2 b = loop[i];
        if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

bool segments_meet(Vec2 p0, Vec2 p1, Vec2 e0, Vec2 e1) {
    auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
    const Vec2 d{e1.x - e0.x, e1.y - e0.y};
    const Vec2 w{p1.x - p0.x, p1.y - p0.y};
    const double c = cross(d, w);
    const double scale = std::max(std::hypot(d.x, d.y) * std::hypot(w.x, w.y), 1e-300);
    if (!(std::abs(c) >= scale * 1e-14)) return false;
    const Vec2 q{p0.x - e0.x, p0.y - e0.y};
    const double t = cross(q, w) / c;
    const double u = cross(q, d) / c;
    auto within = [](double v) { return v >= -1e-9 && v <= 1.0 + 1e-9; };
    return within(t) && within(u);
}

double area_tolerance(const Extents& box) {
    double w = 0.0;
    double h = 0.0;
    if (valid(box)) {
        w = finite_or_max(box.max.x - box.min.x);
        h = finite_or_max(box.max.y - box.min.y);
    }
    return std::max(finite_or_max(w + h), 1e-9) / 2000.0;
}

double pick_distance(const doc::Document& document, const doc::Entity& entity, double x, double y, double tolerance) {
    const Vec2 p{x, y};
    double d = outline_distance(entity_outline(document, entity, tolerance), p);
    if (zero_case(document, entity, p, tolerance)) d = 0.0;
    return d;
}

bool preview_filter_excludes(const doc::Document& document, const doc::Entity& entity, std::uint32_t bits) {
    if ((bits & 1) != 0) {
        if (const doc::Layer* layer = document.layer(entity.common.layer); layer != nullptr && layer->locked) return true;
    }
    if ((bits & 2) != 0) {
        if (const auto* ins = doc::get_if<doc::Insert>(&entity.kind)) {
            const doc::Shared<doc::Block> block = document.find_block(ins->block);
            if (block != nullptr && block->xref_path) return true;
        }
    }
    if ((bits & 4) != 0 && doc::holds_alternative<doc::Table>(entity.kind)) return true;
    if ((bits & 8) != 0 && doc::holds_alternative<doc::MText>(entity.kind)) return true;
    if ((bits & 16) != 0 && doc::holds_alternative<doc::Hatch>(entity.kind)) return true;
    // Bit 32 (group members): the drawing's groups carry no member lists yet,
    // so no object belongs to one.
    return false;
}

bool entity_in_rect(const doc::Document& document, const doc::Entity& entity, const std::optional<Extents>& cached,
                    const Extents& rect, bool crossing, double tolerance) {
    const bool unbounded = is_unbounded(entity);
    if (unbounded && !crossing) return false;
    Extents box;
    if (!unbounded) {
        box = cached ? *cached : document.entity_extents(entity);
        if (!valid(box)) return false;
        if (box_within(box, rect)) return true;
        if (!crossing) return false;
        if (!valid(rect) || !boxes_overlap(box, rect)) return false;
    }
    if (outline_meets_rect(entity_outline(document, entity, tolerance), rect)) return true;
    if (unbounded || !valid(rect) || !box_within(rect, box)) return false;
    const doc::EntityKind& k = entity.kind;
    if (doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k) ||
        doc::holds_alternative<doc::Insert>(k)) {
        return true;
    }
    if (doc::holds_alternative<doc::Solid>(k) || doc::holds_alternative<doc::Trace>(k)) {
        const Vec2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
        for (const auto& poly : curve_polygons(k)) {
            if (std::all_of(std::begin(corners), std::end(corners), [&](Vec2 c) { return inside_loop(poly, c); })) {
                return true;
            }
        }
    }
    return false;
}

std::vector<doc::Handle> entities_in_rect(const doc::Document& document, const doc::Space& space, const Extents& rect,
                                          bool crossing) {
    std::vector<doc::Handle> out;
    const auto index = index_for(document, space);
    const double tolerance = area_tolerance(rect);
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), rect, crossing, false)) {
        const doc::Entity& e = *c.entity;
        if (!document.is_shown(e)) continue;
        if (entity_in_rect(document, e, c.box, rect, crossing, tolerance)) out.push_back(e.handle);
    }
    return out;
}

std::vector<doc::Handle> entities_in_polygon(const doc::Document& document, const doc::Space& space,
                                             const std::vector<Vec2>& points, bool crossing) {
    std::vector<doc::Handle> out;
    if (points.size() < 3) return out;
    Extents area;
    for (const Vec2& p : points) area.add(p);
    const auto index = index_for(document, space);
    const double tolerance = area_tolerance(area);
    const std::size_t n = points.size();
    for (const IndexCandidate& c : SpatialIndex::locate_in_rect(document, space, index.get(), area, crossing, false)) {
        const doc::Entity& e = *c.entity;
        if (!document.is_shown(e)) continue;
        if (is_unbounded(e)) {
            if (!crossing) continue;
        } else {
            const Extents box = c.box ? *c.box : document.entity_extents(e);
            if (!valid(box)) continue;
            if (crossing ? !boxes_overlap(box, area) : !box_within(box, area)) continue;
        }
        const Outline outline = entity_outline(document, e, tolerance);
        if (outline.empty()) continue;
        bool meets = false;
        for (const OutlinePath& path : outline) {
            for (std::size_t i = 0; !meets && i + 1 < path.size(); ++i) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (segments_meet(path[i], path[i + 1], points[k], points[(k + 1) % n])) {
                        meets = true;
                        break;
                    }
                }
            }
            if (meets) break;
        }
        bool selected = false;
        if (meets) {
            selected = crossing;
        } else if (crossing) {
            for (const OutlinePath& path : outline) {
                selected = std::any_of(path.begin(), path.end(), [&](Vec2 p) { return inside_loop(points, p); });
                if (selected) break;
            }
        } else {
            selected = true;
            for (const OutlinePath& path : outline) {
                if (!std::all_of(path.begin(), path.end(), [&](Vec2 p) { return inside_loop(points, p); })) {
                    selected = false;
                    break;
                }
            }
        }
        if (selected) out.push_back(e.handle);
    }
    return out;
}

}  // namespace plandrix::engine
