#include "engine/outline_primitives.hpp"

#include "render/build.hpp"

namespace plandrix::engine {

render::DisplayList entity_outline_primitives(const doc::Document& document, const doc::Entity* entity) {
    if (entity == nullptr) return {};
    // entity_display_list reads the point style of the drawing only for
    // points and draws everything in a fresh top-level context of its own.
    return render::entity_display_list(document, *entity, render::RenderSettings{});
}

}  // namespace plandrix::engine
