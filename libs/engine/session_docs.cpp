// Putting drawings into the session and framing them on screen: new and
// opened drawings with their first view, guarded opening, and the zoom
// operations of the canvas and the ZOOM command.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "doc/header.hpp"
#include "engine/render_hooks.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

namespace {

// Identities are unique in the whole process, not only in one session.
std::atomic<std::uint64_t> next_identity{1};

// A header variable as a point, else the fallback.
doc::Vec2 header_point(const doc::Header& header, std::string_view name, doc::Vec2 fallback) {
    const doc::HeaderValue* v = header.get(name);
    if (v == nullptr) return fallback;
    const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value);
    return p != nullptr ? p->value.xy() : fallback;
}

}  // namespace

DocumentEntry new_document_entry(doc::Document document, std::string title, std::optional<std::string> path) {
    DocumentEntry entry;
    entry.title = std::move(title);
    entry.path = std::move(path);
    entry.model = doc::make_shared_record<doc::Document>(std::move(document));
    entry.saved_model = entry.model;
    entry.identity = next_identity.fetch_add(1, std::memory_order_relaxed);
    return entry;
}

std::size_t Session::new_document(bool metric) {
    ++drawing_counter;
    doc::Document drawing;
    if (metric) {
        drawing = doc::Document::new_metric();
    } else {
        drawing.header = doc::Header::imperial_defaults();
    }
    DocumentEntry entry = new_document_entry(std::move(drawing), fmt::format("Drawing{}", drawing_counter), std::nullopt);
    apply_view(entry, metric ? View{{210.0, 148.5}, 297.0, 0.0} : View{{6.0, 4.5}, 10.0, 0.0});

    if (active) cancel();
    documents.push_back(std::move(entry));
    current = documents.size() - 1;
    ++document_list_generation;
    return current;
}

std::size_t Session::open_document(doc::Document document, std::string title, std::optional<std::string> path) {
    DocumentEntry entry = new_document_entry(std::move(document), std::move(title), std::move(path));
    const doc::Document& model = *entry.model;

    const double twist = reduce_view_twist(active_configuration_twist(model).value_or(0.0));
    View view;
    if (auto stored = model.header.stored_view();
        stored && stored->centre.is_finite() && std::isfinite(stored->size) && stored->size > 1e-12) {
        view = View{stored->centre, stored->size, twist};
    } else if (const geom::Extents box = model.extents(doc::Space::model()); !box.is_empty()) {
        const TwistedBox seen = twisted_box(box, twist);
        const double fit_width = seen.width * viewport_height / std::max(viewport_width, 1.0);
        view = View{seen.centre, std::max(std::max(seen.height, fit_width) * 1.1, 1e-6), twist};
    } else {
        view = effective_view(entry);
        view.twist = twist;
    }
    apply_view(entry, view);

    if (active) cancel();
    documents.push_back(std::move(entry));
    current = documents.size() - 1;
    ++document_list_generation;
    return current;
}

std::expected<std::size_t, CommandError> Session::open_document_guarded(const OpenRequest& request) {
    const std::size_t before = documents.size();
    try {
        return request(*this);
    } catch (...) {
        if (documents.size() > before) documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(before), documents.end());
        current = documents.empty() ? 0 : std::min(current, documents.size() - 1);
        ++document_list_generation;
        return std::unexpected(CommandError::internal("open", fault_fallback_text()));
    }
}

std::expected<geom::Extents, CommandError> Session::extents_or_limits() const {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());

    if (active_viewport(*entry) == nullptr) {
        if (const std::string* layout = entry->current_space.layout_name()) {
            if (auto sheet = render::sheet_setup(*entry->model, *layout)) {
                geom::Extents box;
                box.min = {std::min(0.0, sheet->width), std::min(0.0, sheet->height)};
                box.max = {std::max(0.0, sheet->width), std::max(0.0, sheet->height)};
                return box;
            }
        }
    }
    const doc::Vec2 a = header_point(entry->model->header, "LIMMIN", {0.0, 0.0});
    const doc::Vec2 b = header_point(entry->model->header, "LIMMAX", {12.0, 9.0});
    geom::Extents box;
    box.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
    box.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
    return box;
}

std::expected<void, CommandError> Session::zoom_extents() {
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());

    const doc::Space space = active_viewport(*entry) != nullptr ? doc::Space::model() : entry->current_space;
    geom::Extents box = entry->model->extents(space);
    if (box.is_empty()) {
        auto limits = extents_or_limits();
        if (!limits) return std::unexpected(std::move(limits.error()));
        box = *limits;
    }
    const double aspect = viewport_aspect(*entry, viewport_width / std::max(viewport_height, 1.0));
    const View now = effective_view(*entry);
    const TwistedBox seen = twisted_box(box, now.twist);
    const double by_width = seen.width / std::max(aspect, 1e-6);
    const double height = std::max(std::isnan(by_width) ? seen.height : std::max(seen.height, by_width), 1e-6) * 1.05;
    set_current_view(*entry, View{seen.centre, height, now.twist});
    return {};
}

std::expected<void, CommandError> Session::set_view_twist(bool viewport, doc::Handle handle, double twist) {
    if (!std::isfinite(twist))
        return std::unexpected(CommandError::invalid_params("dview", "the twist must be a finite angle"));
    const double turned = reduce_view_twist(twist);
    DocumentEntry* entry = current_document();
    if (!viewport) {
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        View view = effective_view(*entry);
        view.twist = turned;
        set_current_view(*entry, view);
        return {};
    }
    const doc::Viewport* active_vp = nullptr;
    if (entry != nullptr && entry->views.active_viewport == handle) active_vp = active_viewport(*entry);
    if (active_vp != nullptr && (std::isfinite(active_vp->twist) ? active_vp->twist : 0.0) == turned) return {};
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    if (active_vp != nullptr && active_vp->locked)
        return std::unexpected(CommandError::plain("The viewport is locked."));
    const doc::Store* store = entry->model->store(entry->current_space);
    const doc::Shared<doc::Entity>* record = store != nullptr ? store->get(handle) : nullptr;
    if (record == nullptr || !*record || !doc::holds_alternative<doc::Viewport>((*record)->kind)) return {};
    if (doc::Store* writable = doc::make_mut(entry->model).store(entry->current_space)) {
        writable->update(handle, [&](doc::Entity& e) {
            if (auto* vp = doc::get_if<doc::Viewport>(&e.kind)) vp->twist = turned;
        });
    }
    return {};
}

std::expected<void, CommandError> Session::zoom_at(double factor, doc::Vec2 point) {
    if (!std::isfinite(factor) || !(factor > 0.0)) return {};
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());

    const View now = effective_view(*entry);
    const double height = std::clamp(now.height / factor, 1e-9, 1e12);
    const doc::Vec2 centre = point + (now.centre - point) * (height / now.height);
    apply_view(*entry, View{centre, height, now.twist});
    return {};
}

std::expected<void, CommandError> Session::realtime_zoom(double dy) {
    if (!active || !active->name.starts_with("zoom") || !std::isfinite(dy)) return {};
    if (active->command->prompt(*this).message != kRealtimeZoomPrompt) return {};
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());

    const double steps = std::clamp(-dy / std::max(viewport_height * 0.5, 1.0), -16.0, 16.0);
    View view = effective_view(*entry);
    view.height = std::clamp(view.height / std::exp2(steps), 1e-9, 1e12);
    apply_view(*entry, view);
    ++entry->revision;
    return {};
}

}  // namespace plandrix::engine
