#include "engine/snap.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

const doc::Viewport* as_viewport(const ViewportView& view) {
    return view.entity != nullptr ? doc::get_if<doc::Viewport>(&view.entity->kind) : nullptr;
}

double twist_of(const doc::Viewport& vp) { return std::isfinite(vp.twist) ? vp.twist : 0.0; }

Vec2 rotate(Vec2 v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Paper point → model point.
Vec2 to_model(const doc::Viewport& vp, double scale, Vec2 p) {
    return rotate((p - vp.center.xy()) * (1.0 / scale), -twist_of(vp)) + vp.view_center;
}

// Model point → paper point.
Vec2 to_paper(const doc::Viewport& vp, double scale, Vec2 p) {
    return rotate(p - vp.view_center, twist_of(vp)) * scale + vp.center.xy();
}

double bonus(const SnapResult& r, double aperture) {
    return r.kind == kOsnapIntersection || r.kind == kOsnapEndpoint ? 0.15 * aperture : 0.0;
}

}  // namespace

std::optional<ViewportView> viewport_view(const doc::Entity& entity) {
    const auto* vp = doc::get_if<doc::Viewport>(&entity.kind);
    if (vp == nullptr || vp->id == 1) return std::nullopt;
    const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!vp->center.xy().is_finite() || !vp->view_center.is_finite()) return std::nullopt;
    if (!positive(vp->width) || !positive(vp->height) || !positive(vp->view_height)) return std::nullopt;
    const double scale = vp->height / vp->view_height;
    if (!positive(1.0 / scale)) return std::nullopt;
    ViewportView view{&entity, entity.handle, scale, {}, {}};
    const Vec2 c = vp->center.xy();
    const Vec2 half{vp->width / 2.0, vp->height / 2.0};
    view.paper_rect.add(c - half);
    view.paper_rect.add(c + half);
    for (Vec2 corner : {c - half, c + half, Vec2{c.x - half.x, c.y + half.y}, Vec2{c.x + half.x, c.y - half.y}}) {
        view.model_box.add(to_model(*vp, scale, corner));
    }
    return view;
}

std::vector<ViewportView> layout_viewports_near(const doc::Document& document, const doc::Space& space, Vec2 point,
                                                double distance) {
    std::vector<ViewportView> out;
    const std::string* layout = space.layout_name();
    const doc::Store* store = layout != nullptr ? document.store(space) : nullptr;
    if (store == nullptr) return out;
    std::size_t examined = 0;
    for (const doc::Entity& e : store->iter()) {
        if (!doc::holds_alternative<doc::Viewport>(e.kind)) continue;
        if (++examined > kViewportScanLimit) break;
        if (!e.common.visible) continue;
        const doc::Layer* layer = document.layer(e.common.layer);
        if (layer != nullptr && layer->frozen) continue;
        std::optional<ViewportView> view = viewport_view(e);
        if (!view) continue;
        const geom::Extents& r = view->paper_rect;
        if (r.min.x <= point.x + distance && point.x - distance <= r.max.x && r.min.y <= point.y + distance &&
            point.y - distance <= r.max.y) {
            out.push_back(*view);
        }
    }
    return out;
}

SpaceIndex space_index(std::shared_ptr<const SpatialIndex> index) {
    if (!index) return {};
    return [index](const geom::Extents& rect) -> std::optional<std::vector<NearbyEntity>> {
        const auto positions = index->query_rect(rect, true);
        if (!positions) return std::nullopt;
        std::vector<NearbyEntity> out;
        out.reserve(positions->size());
        for (std::uint32_t pos : *positions) {
            auto entry = index->entry(pos);
            if (!entry || !entry->first) continue;
            out.push_back({entry->first.get(), entry->second, entry->first});
        }
        return out;
    };
}

std::optional<SnapResult> snap_through_viewport(const ViewportView& view, const SnapResult& result) {
    const doc::Viewport* vp = as_viewport(view);
    if (vp == nullptr) return std::nullopt;
    const double s = view.scale;
    const double theta = twist_of(*vp);
    const auto map = [&](Vec2 p) { return to_paper(*vp, s, p); };
    SnapResult out = result;
    out.point = map(result.point);
    if (!out.point.is_finite() || !box_contains(view.paper_rect, out.point)) return std::nullopt;
    out.origin = SnapOrigin::Viewport;
    out.through = ViewportSnap{result.point, view.handle, s};
    if (result.deferred) {
        DeferredSnap d = *result.deferred;
        bool ok = true;
        const auto radius = [&](double r) {
            const double m = r * s;
            ok = ok && std::isfinite(m) && m > 0.0;
            return m;
        };
        const auto point = [&](Vec2 p) {
            const Vec2 m = map(p);
            ok = ok && m.is_finite();
            return m;
        };
        if (auto* c = std::get_if<DeferredSnap::Circle>(&d.shape)) {
            c->radius = radius(c->radius);
            c->centre = point(c->centre);
        } else if (auto* a = std::get_if<DeferredSnap::Arc>(&d.shape)) {
            a->radius = radius(a->radius);
            a->start += theta;
            a->end += theta;
            a->centre = point(a->centre);
        } else if (auto* g = std::get_if<DeferredSnap::Segment>(&d.shape)) {
            g->start = point(g->start);
            g->end = point(g->end);
        }
        d.pick = point(d.pick);
        if (!ok) return std::nullopt;
        out.deferred = d;
    }
    return out;
}

std::pair<SnapResult, std::optional<std::vector<Curve>>> osnap(const doc::Document& document,
                                                               const doc::Space& space,
                                                               std::shared_ptr<const SpatialIndex> index, Vec2 cursor,
                                                               double aperture, OsnapMode modes,
                                                               std::optional<Vec2> from, bool deferred_allowed) {
    SnapResult none;
    none.origin = SnapOrigin::None;
    if (modes == 0 || (modes & kOsnapSuspended) || !cursor.is_finite() || !std::isfinite(aperture) ||
        !(aperture > 0.0)) {
        return {none, std::nullopt};
    }
    SnapQuery direct{cursor, aperture, modes, from, deferred_allowed, {}, std::nullopt};
    SnapResult best = none;
    std::optional<std::vector<Curve>> curves;
    if (auto found = osnap_candidates(document, space, space_index(index), direct)) {
        best = found->result;
        curves = std::move(found->curves);
    }

    const std::vector<ViewportView> views = layout_viewports_near(document, space, cursor, aperture);
    if (!views.empty()) {
        SpaceIndex model_index;
        if (document.model.len() >= SpatialIndex::kMinObjects) {
            model_index = space_index(SpatialIndex::update(document, document.model));
        }
        const auto score = [&](const SnapResult& r) { return (r.point - cursor).length() - bonus(r, aperture); };
        for (const ViewportView& view : views) {
            const doc::Viewport* vp = as_viewport(view);
            const double model_aperture = aperture / view.scale;
            if (vp == nullptr || !(std::isfinite(model_aperture) && model_aperture > 0.0)) continue;
            const Vec2 model_cursor = to_model(*vp, view.scale, cursor);
            if (!model_cursor.is_finite()) continue;
            std::optional<Vec2> model_from;
            if (from) {
                model_from = to_model(*vp, view.scale, *from);
                if (!model_from->is_finite()) continue;
            }
            SnapQuery q{model_cursor, model_aperture, modes, model_from, deferred_allowed, vp->frozen_layers,
                        view.model_box};
            const auto found = osnap_candidates(document, doc::Space::model(), model_index, q);
            if (!found || !found->result.found()) continue;
            const std::optional<SnapResult> mapped = snap_through_viewport(view, found->result);
            if (!mapped) continue;
            if (!best.found() || score(*mapped) < score(best)) best = *mapped;
        }
    }
    return {best, std::move(curves)};
}

SnapResult osnap_point(const doc::Document& document, const doc::Space& space, Vec2 cursor, double aperture,
                       OsnapMode modes, std::optional<Vec2> from, bool deferred_allowed) {
    return osnap(document, space, SpatialIndex::for_space(document, space), cursor, aperture, modes, from,
                 deferred_allowed)
        .first;
}

std::vector<SnapResult> osnap_marker(const doc::Document& document, const doc::Space& space, Vec2 cursor,
                                     double aperture, OsnapMode modes, std::optional<Vec2> from,
                                     bool deferred_allowed) {
    std::vector<SnapResult> out;
    if (modes == 0 || modes == kOsnapHatch || (modes & kOsnapSuspended)) return out;
    std::vector<SnapResult> per_mode;
    for (const OsnapLabel& record : kOsnapLabels) {
        if (!(modes & record.value)) continue;
        SnapResult r = osnap_point(document, space, cursor, aperture, record.value | (modes & kOsnapHatch), from,
                                   deferred_allowed);
        if (r.found()) per_mode.push_back(std::move(r));
    }
    std::ranges::stable_sort(per_mode, {}, [&](const SnapResult& r) { return (r.point - cursor).length(); });
    SnapResult primary = osnap_point(document, space, cursor, aperture, modes, from, deferred_allowed);
    if (primary.found()) out.push_back(std::move(primary));
    const double near = aperture * 1e-6;
    const bool dedupe = std::isfinite(near) && near >= 0.0;
    for (SnapResult& r : per_mode) {
        const bool dup = dedupe && std::ranges::any_of(out, [&](const SnapResult& o) {
                             return o.kind == r.kind && (o.point - r.point).length() <= near;
                         });
        if (!dup) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace plandrix::engine
