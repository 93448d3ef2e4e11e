#include "engine/cmd/hatch/loops.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "engine/select_geometry.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kClosing = 1e-9;

double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }

doc::PolyVertex corner(doc::Vec2 p, double bulge = 0.0) { return doc::PolyVertex{p, bulge, 0.0, 0.0}; }

std::optional<std::vector<doc::PolyVertex>> ellipse_edges(const doc::Ellipse& e) {
    const double span = std::fmod(e.end - e.start, kTwoPi);
    const double reduced = span < 0.0 ? span + kTwoPi : span;
    const bool whole = !std::isfinite(reduced) || reduced <= 1e-9 || std::abs(reduced - kTwoPi) <= 1e-9;
    if (!whole) return std::nullopt;
    const double start = std::isfinite(e.start) ? e.start : 0.0;
    const geom::Ellipse full{e.center.xy(), e.major.xy(), e.ratio, start, start + kTwoPi};
    std::vector<doc::Vec2> points;
    geom::ellipse_points(full, 0.001 * e.major.length(), points);
    if (!points.empty()) points.pop_back();  // it repeats the first
    return straight_vertices(points);
}

std::optional<std::vector<doc::PolyVertex>> polyline_edges(const doc::LwPolyline& pl) {
    if (pl.closed) return pl.vertices;
    if (pl.vertices.size() >= 2 && (pl.vertices.back().p - pl.vertices.front().p).length() <= kClosing)
        return pl.vertices;
    return std::nullopt;
}

}  // namespace

std::vector<doc::PolyVertex> straight_vertices(std::span<const doc::Vec2> points) {
    std::vector<doc::PolyVertex> out;
    out.reserve(points.size());
    for (const doc::Vec2& p : points) out.push_back(corner(p));
    return out;
}

std::optional<std::vector<doc::PolyVertex>> hatch_edges_of(const doc::EntityKind& kind) {
    if (const auto* c = std::get_if<doc::Circle>(&kind)) {
        const double r = std::abs(c->radius);
        const doc::Vec2 centre = c->center.xy();
        return std::vector<doc::PolyVertex>{corner({centre.x - r, centre.y}, 1.0), corner({centre.x + r, centre.y}, 1.0)};
    }
    if (const auto* e = doc::get_if<doc::Ellipse>(&kind)) return ellipse_edges(*e);
    if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) return polyline_edges(*pl);
    if (const auto* s = doc::get_if<doc::Spline>(&kind)) {
        if (!s->closed) return std::nullopt;
        return straight_vertices(geom::nurbs::tessellate(*s, 0.001));
    }
    return std::nullopt;
}

std::expected<std::vector<doc::HatchLoop>, CommandError> hatch_boundaries_from_objects(
    const Session& session, std::span<const doc::Handle> handles) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::HatchLoop> loops;
    for (const doc::Handle h : handles) {
        const std::optional<doc::EntityKind> kind = entity_kind_by_handle(session, h);
        if (!kind) continue;
        std::optional<std::vector<doc::PolyVertex>> edges = hatch_edges_of(*kind);
        if (!edges) continue;
        loops.push_back(doc::HatchLoop{std::move(*edges), loops.empty(), {h}});
    }
    if (loops.empty()) return std::unexpected(CommandError::plain("No closed boundary objects selected."));
    return loops;
}

double extents_size(const geom::Extents& box) {
    if (box.is_empty()) return 0.0;
    return finite_or_max(finite_or_max(box.max.x - box.min.x) + finite_or_max(box.max.y - box.min.y));
}

std::vector<Curve> boundary_outline_curves(const doc::Document& document, const doc::Entity& entity,
                                           double tolerance, const geom::Extents& space_extents) {
    std::vector<Curve> curves = entity_outline(document, entity, tolerance);
    const bool ray = std::holds_alternative<doc::Ray>(entity.kind);
    if (!ray && !std::holds_alternative<doc::XLine>(entity.kind)) return curves;

    // The outline reaches 1e9 along the line; cut it to a segment that
    // still crosses the whole space whatever the drawing's size.
    const double reach = finite_or_max(4.0 * std::max(extents_size(space_extents), 1.0));
    for (Curve& curve : curves) {
        if (curve.size() != 2) continue;
        const doc::Vec2 a = curve[0];
        const doc::Vec2 b = curve[1];
        const doc::Vec2 d = b - a;
        const double len = d.length();
        if (!(len > 1e-9)) {
            const doc::Vec2 mid = geom::midpoint(a, b);
            curve = {mid, mid};
            continue;
        }
        const doc::Vec2 unit = d * (1.0 / len);
        if (ray) {
            // A ray starts at its base: centring it on the middle of its
            // outline would put the segment far beyond the drawing.
            curve = {a, a + unit * reach};
        } else {
            const doc::Vec2 mid = geom::midpoint(a, b);
            curve = {mid - unit * reach, mid + unit * reach};
        }
    }
    return curves;
}

}  // namespace plandrix::engine::cmd::hatch
