// Until block references have their drawer they draw nothing; the nested
// context only composes the placement and counts the level.

#include "render/insert_draw.hpp"

namespace plandrix::render {

void draw_insert(PrimitiveBuilder&, const DrawContext&, const doc::Entity&, const doc::Insert&,
                 const ResolvedColor&) {}

std::optional<ClipRegion> insert_clip_region(const doc::Insert&, const std::array<double, 6>&) {
    return std::nullopt;
}

DrawContext DrawContext::nested(const DrawContext& parent, const doc::Entity&, const std::array<double, 6>& m) {
    DrawContext out = parent;
    const auto& p = parent.transform;
    out.transform = {m[0] * p[0] + m[1] * p[2], m[0] * p[1] + m[1] * p[3],
                     m[2] * p[0] + m[3] * p[2], m[2] * p[1] + m[3] * p[3],
                     m[4] * p[0] + m[5] * p[2] + p[4], m[4] * p[1] + m[5] * p[3] + p[5]};
    out.depth = parent.depth + 1;
    return out;
}

}  // namespace plandrix::render
