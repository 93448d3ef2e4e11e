#include "engine/cmd/modify/entity_filters.hpp"

#include <algorithm>

#include "doc/transform.hpp"
#include "engine/cmd/modify/stretch.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/select_geometry.hpp"

namespace plandrix::engine::cmd::modify::filters {

std::vector<doc::Handle> pick_candidate_filter(std::span<const PickCandidate> candidates,
                                               const doc::Document& document, doc::Vec2 point, double radius,
                                               const geom::Extents& square) {
    std::vector<doc::Handle> out;
    for (const PickCandidate& c : candidates) {
        if (c.entity == nullptr || !document.is_shown(*c.entity)) continue;
        const bool unbounded =
            doc::holds_alternative<doc::Ray>(c.entity->kind) || doc::holds_alternative<doc::XLine>(c.entity->kind);
        if (!unbounded) {
            geom::Extents box = c.box ? *c.box : document.entity_extents(*c.entity);
            if (!box.is_empty()) {
                box.min = box.min - doc::Vec2{radius, radius};
                box.max = box.max + doc::Vec2{radius, radius};
            }
            const bool meets = !box.is_empty() && box.min.x <= square.max.x && box.max.x >= square.min.x &&
                               box.min.y <= square.max.y && box.max.y >= square.min.y;
            if (!meets) continue;
        }
        if (pick_distance(document, *c.entity, point.x, point.y, radius / 4.0) <= radius) out.push_back(c.entity->handle);
    }
    return out;
}

std::vector<doc::Entity> stretch_entities(const StretchInput& input, const doc::Document& document) {
    const std::vector<stretch::StretchRegion> regions{
        stretch::StretchRegion{stretch::StretchRegion::Polygon{input.polygon}}};
    const doc::Vec2 d = input.second - input.base;
    std::vector<doc::Entity> out;
    for (const doc::Handle h : input.selected) {
        const doc::Entity* found = find_anywhere(document, h);
        if (found == nullptr) continue;
        doc::Entity changed = *found;
        if (std::find(input.inside.begin(), input.inside.end(), h) != input.inside.end())
            doc::transform(changed.kind, input.move);
        else
            stretch::stretch_entity(changed.kind, regions, d.x, d.y);
        out.push_back(std::move(changed));
    }
    return out;
}

std::vector<std::size_t> loops_enclosing_point(std::size_t b, std::size_t first, std::size_t end,
                                               std::span<const LoopSample> loops) {
    std::vector<std::size_t> out;
    if (b >= loops.size() || !loops[b].sample) return out;
    const doc::Vec2 p = *loops[b].sample;
    for (std::size_t i = first; i < end; ++i) {
        if (i == b || i >= loops.size()) continue;
        const auto& poly = loops[i].polygon;
        if (poly.size() <= 2) continue;
        bool inside = false;
        doc::Vec2 prev = poly.back();
        for (const doc::Vec2 cur : poly) {
            if ((p.y < cur.y) != (p.y < prev.y)) {
                const double x = (p.y - cur.y) * (prev.x - cur.x) / (prev.y - cur.y) + cur.x;
                if (p.x < x) inside = !inside;
            }
            prev = cur;
        }
        if (inside) out.push_back(i);
    }
    return out;
}

std::vector<std::pair<doc::Handle, std::vector<doc::Curve>>> dimbreak_edge_curves(
    const doc::Store& space, const std::optional<std::vector<doc::Handle>>& handles, std::size_t limit) {
    std::vector<std::pair<doc::Handle, std::vector<doc::Curve>>> out;
    for (const doc::Entity& e : space.iter()) {
        if (out.size() >= limit) break;
        if (handles) {
            if (std::find(handles->begin(), handles->end(), e.handle) == handles->end()) continue;
        } else if (doc::holds_alternative<doc::Text>(e.kind) || doc::holds_alternative<doc::MText>(e.kind) ||
                   doc::holds_alternative<doc::Dimension>(e.kind)) {
            continue;
        }
        out.emplace_back(e.handle, doc::curves(e.kind));
    }
    return out;
}

}  // namespace plandrix::engine::cmd::modify::filters
