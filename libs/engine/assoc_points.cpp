#include "engine/assoc_points.hpp"

#include <algorithm>
#include <cmath>

namespace plandrix::engine {

namespace {

constexpr std::size_t kMaxPolylineVertices = 10000;

doc::DimSnap snap_of(auto alt) { return doc::DimSnap{alt}; }

std::size_t priority_of(const doc::DimSnap& snap, std::size_t k) {
    if (std::holds_alternative<doc::DimSnap::Mid>(snap.value)) return 100 + k;
    if (std::holds_alternative<doc::DimSnap::Center>(snap.value)) return 50 + k;
    return k == 0 ? 0 : 1;
}

}  // namespace

std::vector<AssocPoint> association_points(const doc::EntityKind& kind) {
    std::vector<AssocPoint> out;
    if (const auto* l = doc::get_if<doc::Line>(&kind)) {
        out.push_back({snap_of(doc::DimSnap::Start{}), l->a.x, l->a.y});
        out.push_back({snap_of(doc::DimSnap::End{}), l->b.x, l->b.y});
        out.push_back({snap_of(doc::DimSnap::Mid{}), (l->a.x + l->b.x) / 2, (l->a.y + l->b.y) / 2});
    } else if (const auto* p = doc::get_if<doc::Point>(&kind)) {
        out.push_back({snap_of(doc::DimSnap::Start{}), p->p.x, p->p.y});
    } else if (const auto* c = doc::get_if<doc::Circle>(&kind)) {
        out.push_back({snap_of(doc::DimSnap::Center{}), c->center.x, c->center.y});
    } else if (const auto* a = doc::get_if<doc::Arc>(&kind)) {
        const double r = std::fabs(a->radius);
        const auto at = [&](double angle) { return std::pair{a->center.x + r * std::cos(angle), a->center.y + r * std::sin(angle)}; };
        double sweep = std::fmod(a->end - a->start, doc::kFullTurn);
        if (sweep < 0) sweep += doc::kFullTurn;
        if (sweep <= 1e-9) sweep = doc::kFullTurn;
        const auto [sx, sy] = at(a->start);
        const auto [ex, ey] = at(a->end);
        const auto [mx, my] = at(a->start + sweep / 2);
        out.push_back({snap_of(doc::DimSnap::Start{}), sx, sy});
        out.push_back({snap_of(doc::DimSnap::End{}), ex, ey});
        out.push_back({snap_of(doc::DimSnap::Center{}), a->center.x, a->center.y});
        out.push_back({snap_of(doc::DimSnap::Mid{}), mx, my});
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        const std::size_t n = std::min(pl->vertices.size(), kMaxPolylineVertices);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back({snap_of(doc::DimSnap::Vertex{i}), pl->vertices[i].p.x, pl->vertices[i].p.y});
    }
    return out;
}

AssocPointIndex AssocPointIndex::build(const doc::Document& doc, const doc::Space& space) {
    AssocPointIndex index;
    const doc::Store* store = doc.store(space);
    if (store == nullptr) return index;
    for (const doc::Entity& e : store->iter()) {
        const std::vector<AssocPoint> points = association_points(e.kind);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const AssocPoint& p = points[k];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            index.records_.push_back({p.x, p.y, priority_of(p.snap, k), index.records_.size(), e.handle, p.snap});
        }
    }
    std::stable_sort(index.records_.begin(), index.records_.end(),
                     [](const Record& a, const Record& b) { return a.x < b.x; });
    return index;
}

std::optional<AssocPointIndex::Found> AssocPointIndex::find(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y) || records_.empty()) return std::nullopt;
    const double tol = (std::max(std::fabs(x), std::fabs(y)) + 1) * 1e-6;
    const auto first = std::lower_bound(records_.begin(), records_.end(), x - tol,
                                        [](const Record& r, double v) { return r.x < v; });
    const auto last = std::upper_bound(first, records_.end(), x + tol,
                                       [](double v, const Record& r) { return v < r.x; });
    const Record* best = nullptr;
    for (auto it = first; it != last; ++it) {
        if (std::hypot(it->x - x, it->y - y) > tol) continue;
        if (best == nullptr || it->priority < best->priority ||
            (it->priority == best->priority && it->position < best->position))
            best = &*it;
    }
    if (best == nullptr) return std::nullopt;
    return Found{best->handle, best->snap};
}

}  // namespace plandrix::engine
