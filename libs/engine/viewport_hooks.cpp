#include "engine/viewport_hooks.hpp"

#include <variant>

namespace plandrix::engine {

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
    if (const doc::Viewport* vp = active_viewport(entry)) return View{vp->view_center, vp->view_height, vp->twist};
    if (const std::string* layout = entry.current_space.layout_name()) {
        auto it = entry.views.layouts.find(*layout);
        return it != entry.views.layouts.end() ? it->second : View{};
    }
    return entry.views.model;
}

void apply_view(DocumentEntry& entry, const View& view) {
    if (!view.is_valid()) return;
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
        return;
    }
    if (const std::string* layout = entry.current_space.layout_name()) {
        entry.views.layouts.insert_or_assign(*layout, view);
    } else {
        entry.views.model = view;
    }
}

double active_viewport_scale(const DocumentEntry& entry, double default_scale) {
    const doc::Viewport* vp = active_viewport(entry);
    if (vp == nullptr) return default_scale;
    const double scale = vp->view_height / vp->height;
    return std::isfinite(scale) && scale > 0.0 ? scale : default_scale;
}

}  // namespace plandrix::engine
