#include "engine/cmd/modify/piece_links.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/assoc_points.hpp"
#include "engine/entity_lookup.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

enum class SnapFamily { End, Mid, Center, Other };

SnapFamily family(const doc::DimSnap& snap) {
    using S = doc::DimSnap;
    if (std::holds_alternative<S::Start>(snap.value) || std::holds_alternative<S::End>(snap.value) ||
        std::holds_alternative<S::Vertex>(snap.value))
        return SnapFamily::End;
    if (std::holds_alternative<S::Mid>(snap.value)) return SnapFamily::Mid;
    if (std::holds_alternative<S::Center>(snap.value)) return SnapFamily::Center;
    return SnapFamily::Other;
}

// The new home of one association, if a result offers its point.
std::optional<std::pair<doc::Handle, doc::DimSnap>> new_home(const doc::Document& document,
                                                            const std::vector<AssocPoint>& before,
                                                            const doc::DimSnap& snap,
                                                            const std::vector<doc::Handle>& results) {
    const SnapFamily wanted = family(snap);
    if (wanted == SnapFamily::Other) return std::nullopt;
    const auto was = std::find_if(before.begin(), before.end(), [&](const AssocPoint& p) { return p.snap == snap; });
    if (was == before.end()) return std::nullopt;
    const double tol = (1.0 + std::max(std::fabs(was->x), std::fabs(was->y))) * 1e-6;
    for (const doc::Handle h : results) {
        const doc::Entity* e = find_anywhere(document, h);
        if (e == nullptr) continue;
        for (const AssocPoint& p : association_points(e->kind)) {
            if (family(p.snap) == wanted && std::hypot(p.x - was->x, p.y - was->y) <= tol)
                return std::pair{h, p.snap};
        }
    }
    return std::nullopt;
}

}  // namespace

void reassociate_dimensions(doc::Document& document, const doc::Entity& before,
                            const std::vector<doc::Handle>& results) {
    const std::vector<AssocPoint> points = association_points(before.kind);
    std::vector<std::pair<doc::Handle, std::vector<doc::DimAssoc>>> changed;
    const auto visit = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            const auto* dim = doc::get_if<doc::Dimension>(&e.kind);
            if (dim == nullptr || dim->assoc.empty()) continue;
            std::vector<doc::DimAssoc> assoc = dim->assoc;
            bool moved = false;
            for (doc::DimAssoc& a : assoc) {
                if (a.handle != before.handle) continue;
                if (auto home = new_home(document, points, a.snap, results);
                    home && (home->first != a.handle || !(home->second == a.snap))) {
                    a.handle = home->first;
                    a.snap = home->second;
                    moved = true;
                }
            }
            if (moved) changed.emplace_back(e.handle, std::move(assoc));
        }
    };
    visit(document.model);
    for (const auto& [name, block] : document.blocks) {
        if (block != nullptr) visit(block->entities);
    }
    for (auto& [h, assoc] : changed) {
        // A dimension that cannot be written back keeps its old ties.
        (void)document.entity_for_edit(h, [&](doc::Entity& e) {
            if (auto* dim = doc::get_if<doc::Dimension>(&e.kind)) dim->assoc = std::move(assoc);
        });
    }
}

std::size_t remove_constraints_of(std::vector<doc::Constraint>& constraints, doc::Handle handle) {
    return std::erase_if(constraints, [&](const doc::Constraint& c) {
        return std::any_of(c.refs.begin(), c.refs.end(), [&](const doc::GeomRef& r) { return r.handle == handle.value; });
    });
}

}  // namespace plandrix::engine::cmd::modify
