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

bool apply_view(DocumentEntry& entry, const View& view) {
    if (!view.is_valid()) return false;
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
    if (const doc::Viewport* vp = active_viewport(entry)) return vp->width / vp->height;
    return default_aspect;
}

}  // namespace plandrix::engine
