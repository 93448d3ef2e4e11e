#include "engine/viewport_hooks.hpp"

#include <cmath>
#include <variant>

namespace plandrix::engine {

namespace {

doc::Vec2 rotated(doc::Vec2 v, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double finite_twist(const doc::Viewport& vp) { return std::isfinite(vp.twist) ? vp.twist : 0.0; }

// The stored view of the current layout's paper space, or the default one.
View paper_view(const DocumentEntry& entry) {
    if (const std::string* layout = entry.current_space.layout_name()) {
        auto it = entry.views.layouts.find(*layout);
        if (it != entry.views.layouts.end()) return it->second;
    }
    return View{};
}

// A locked viewport keeps the model it shows in place: what is on screen is
// the paper view, seen in model terms through the viewport.
View locked_view(const DocumentEntry& entry, const doc::Viewport& vp) {
    const View paper = paper_view(entry);
    const double scale = vp.height / vp.view_height;
    const doc::Vec2 offset =
        scale != 0.0 ? (paper.centre - vp.center.xy()) * (1.0 / scale) : doc::Vec2{0.0, 0.0};
    const double twist = finite_twist(vp);
    return View{vp.view_center + rotated(offset, -twist), paper.height * vp.view_height / vp.height, twist};
}

}  // namespace

const doc::Viewport* active_viewport(const DocumentEntry& entry) {
    if (!entry.views.active_viewport || !entry.model) return nullptr;
    const doc::Store* store = entry.model->store(entry.current_space);
    if (store == nullptr) return nullptr;
    const doc::Shared<doc::Entity>* record = store->get(*entry.views.active_viewport);
    if (record == nullptr || !*record) return nullptr;
    const auto* vp = doc::get_if<doc::Viewport>(&(*record)->kind);
    if (vp == nullptr || !(vp->width > 1e-12) || !(vp->height > 1e-12)) return nullptr;
    return vp;
}

View effective_view(const DocumentEntry& entry) {
    if (const doc::Viewport* vp = active_viewport(entry)) {
        if (vp->locked) return locked_view(entry, *vp);
        return View{vp->view_center, vp->view_height, vp->twist};
    }
    if (const std::string* layout = entry.current_space.layout_name()) {
        auto it = entry.views.layouts.find(*layout);
        return it != entry.views.layouts.end() ? it->second : View{};
    }
    return entry.views.model;
}

bool apply_view(DocumentEntry& entry, const View& view) {
    if (!view.is_valid()) return false;
    if (const doc::Viewport* vp = active_viewport(entry); vp != nullptr && vp->locked) {
        // The paper view moves instead; the view's twist is not used.
        const View paper = paper_view(entry);
        const double scale = vp->height / vp->view_height;
        const doc::Vec2 centre = vp->center.xy() + rotated(view.centre - vp->view_center, finite_twist(*vp)) * scale;
        const View moved{centre, view.height * scale, paper.twist};
        if (!moved.is_valid()) return false;
        entry.views.layouts.insert_or_assign(*entry.current_space.layout_name(), moved);
        return true;
    }
    if (active_viewport(entry) != nullptr) {
        const doc::Handle h = *entry.views.active_viewport;
        doc::Document& model = doc::make_mut(entry.model);
        if (doc::Store* store = model.store(entry.current_space)) {
            store->update(h, [&](doc::Entity& e) {
                if (auto* vp = doc::get_if<doc::Viewport>(&e.kind)) {
                    vp->view_center = view.centre;
                    vp->view_height = view.height;
                    vp->twist = view.twist;
                }
            });
        }
        return true;
    }
    if (const std::string* layout = entry.current_space.layout_name()) {
        entry.views.layouts.insert_or_assign(*layout, view);
    } else {
        entry.views.model = view;
    }
    return true;
}

void push_view_history(DocumentEntry& entry, const View& view) {
    auto& history = entry.views.history;
    history.push_back(view);
    if (history.size() > kViewHistory)
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - kViewHistory));
}

bool set_current_view(DocumentEntry& entry, const View& view) {
    if (!view.is_valid()) return false;
    const View before = effective_view(entry);
    if (!apply_view(entry, view)) return false;
    if (view != before) push_view_history(entry, before);
    return true;
}

double viewport_aspect(const DocumentEntry& entry, double default_aspect) {
    if (const doc::Viewport* vp = active_viewport(entry); vp != nullptr && !vp->locked) return vp->width / vp->height;
    return default_aspect;
}

}  // namespace plandrix::engine
