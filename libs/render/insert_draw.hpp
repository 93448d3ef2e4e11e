#pragma once

// Block references: the block's entities drawn through the reference's
// placement for every cell of its grid, clipped when it carries a clip,
// then its attributes.

#include <array>
#include <cstdint>
#include <optional>

#include "doc/entity.hpp"
#include "render/clip.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// References nested this deep or deeper are not drawn.
inline constexpr std::uint64_t MAX_BLOCK_DEPTH = 16;

// `paint` is the reference's own resolved colour word.
void draw_insert(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                 const doc::Insert& insert, const ResolvedColor& paint);

// The reference's clip in output coordinates; none when it has no enabled
// clip that bounds an area.
std::optional<ClipRegion> insert_clip_region(const doc::Insert& insert, const std::array<double, 6>& transform);

}  // namespace plandrix::render
