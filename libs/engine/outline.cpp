#include "engine/outline.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "doc/curves.hpp"
#include "doc/extents.hpp"
#include "doc/text.hpp"
#include "engine/render_hooks.hpp"
#include "geom/arc.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;

// How far an infinite line reaches each way in an outline.
constexpr double kInfiniteReach = 1e9;

// The closed rectangle of a box, or nothing when the box is empty or
// undefined (a NaN coordinate fails the comparisons).
std::optional<OutlinePath> box_rectangle(const geom::Extents& box) {
    if (!(box.min.x <= box.max.x && box.min.y <= box.max.y)) return std::nullopt;
    return OutlinePath{box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min};
}

OutlinePath curve_path(const doc::Curve& curve, double tolerance) {
    OutlinePath path;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::Curve::Segment>) {
                geom::segment_points(c.segment, tolerance, path);
            } else if constexpr (std::is_same_v<T, doc::Curve::Circle>) {
                // Equal start and end angles make the full turn from angle 0.
                geom::arc_points(geom::CircularArc{c.center, c.radius, 0.0, 0.0}, tolerance, path);
                // The full turn lands a rounding error away from its start;
                // a closed path repeats its first point exactly.
                if (path.size() > 1) path.back() = path.front();
            } else if constexpr (std::is_same_v<T, doc::Curve::Ellipse>) {
                geom::ellipse_points(geom::Ellipse{c.center, c.major, c.ratio, c.start, c.end}, tolerance, path);
            } else if constexpr (std::is_same_v<T, doc::Curve::Spline>) {
                path = geom::nurbs::tessellate(c.spline, tolerance);
            } else if constexpr (std::is_same_v<T, doc::Curve::Point>) {
                path = {c.p, c.p};
            } else if constexpr (std::is_same_v<T, doc::Curve::Infinite>) {
                const Vec2 far = c.dir * kInfiniteReach;
                path = {c.ray ? c.base : c.base - far, c.base + far};
            } else if constexpr (std::is_same_v<T, doc::Curve::Polygon>) {
                path = c.points;
                if (!path.empty()) path.push_back(path.front());
            }
        },
        curve.value);
    return path;
}

// Kinds measured by their box rather than by curves.
bool is_box_kind(const doc::EntityKind& kind) {
    return doc::holds_alternative<doc::Text>(kind) || doc::holds_alternative<doc::MText>(kind) ||
           doc::holds_alternative<doc::AttDef>(kind) || doc::holds_alternative<doc::Insert>(kind) ||
           doc::holds_alternative<doc::Dimension>(kind) || doc::holds_alternative<doc::MLeader>(kind) ||
           doc::holds_alternative<doc::Image>(kind) || doc::holds_alternative<doc::Table>(kind) ||
           doc::holds_alternative<doc::Tolerance>(kind);
}

// Box kinds whose drawn lines come before their rectangle.
bool is_drawn_box_kind(const doc::EntityKind& kind) {
    return doc::holds_alternative<doc::Insert>(kind) || doc::holds_alternative<doc::Dimension>(kind) ||
           doc::holds_alternative<doc::MLeader>(kind);
}

// A hatch drawn with pattern lines: neither solid, a gradient, nor named
// SOLID.
bool draws_pattern_lines(const doc::Hatch& hatch) {
    return !hatch.solid && !hatch.gradient && !doc::text::iequals(hatch.pattern, "SOLID");
}

void append(Outline& out, Outline more) {
    for (OutlinePath& path : more) out.push_back(std::move(path));
}

}  // namespace

Outline entity_outline(const doc::Document& document, const doc::Entity& entity, double tolerance) {
    Outline out;
    const doc::EntityKind& kind = entity.kind;

    if (is_box_kind(kind)) {
        std::optional<OutlinePath> rectangle = box_rectangle(document.entity_extents(entity));
        if (!rectangle) return out;
        if (is_drawn_box_kind(kind)) {
            out = render::entity_drawn_paths(document, entity, tolerance, render::DrawnPaths::FillsNoLinetypes);
        }
        out.push_back(std::move(*rectangle));
        return out;
    }

    if (const auto* unknown = std::get_if<doc::Unknown>(&kind); unknown != nullptr && unknown->is_ole2frame()) {
        // The corners as stored, not sorted, so the path starts at the first.
        const auto corners = doc::extents::ole_frame_corners(unknown->tags);
        if (!corners) return out;
        const double x1 = corners->x1.value;
        const double y1 = corners->y1.value;
        const double x2 = corners->x2.value;
        const double y2 = corners->y2.value;
        out.push_back({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
        return out;
    }

    for (const doc::Curve& curve : doc::curves(kind)) out.push_back(curve_path(curve, tolerance));

    if (const auto* hatch = doc::get_if<doc::Hatch>(&kind); hatch != nullptr && draws_pattern_lines(*hatch)) {
        append(out, render::entity_drawn_paths(document, entity, tolerance, render::DrawnPaths::LinetypesNoFills));
    }
    return out;
}

}  // namespace plandrix::engine
