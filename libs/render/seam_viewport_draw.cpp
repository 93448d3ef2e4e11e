// Neutral viewport drawing until the viewport drawer is part of the build:
// no viewport is clipped by an entity and no viewport shows contents.

#include "render/viewport_draw.hpp"

namespace plandrix::render {

std::optional<ClipRegion> viewport_clip(const doc::Document&, doc::Handle, const doc::Viewport&) {
    return std::nullopt;
}

void viewport_contents(PrimitiveBuilder&, const doc::Document&, const doc::Viewport&, const Rect&, const Clip&,
                       double) {}

}  // namespace plandrix::render
