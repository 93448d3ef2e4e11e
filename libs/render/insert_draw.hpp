#pragma once

// Block references: the block's entities drawn through the reference's
// placement for every cell of its grid, clipped when it carries a clip,
// then its attributes.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/entity.hpp"
#include "doc/tables.hpp"
#include "render/clip.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// References nested this deep or deeper are not drawn.
inline constexpr std::uint64_t MAX_BLOCK_DEPTH = 16;

// `paint` is the reference's own resolved colour word.
void draw_insert(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                 const doc::Insert& insert, const ResolvedColor& paint);

// A reference's clip in output coordinates; `inverted` keeps what lies
// outside the boundary.
struct InsertClipRegion {
    ClipRegion region;
    bool inverted = false;
};

// None when the reference has no enabled clip that bounds an area.
std::optional<InsertClipRegion> insert_clip_region(const doc::Insert& insert, const std::array<double, 6>& transform);

// How one attribute of a reference is drawn.
struct AttributeStyle {
    doc::Common common;
    ResolvedColor color;
    float width = 0.0f;
    std::uint8_t transparency = 0;
};

// Per attribute of the reference, in order, its style, or none when it is
// not drawn (ATTMODE, invisible, or hidden by its properties). `block` may
// be null (a missing block: no definitions).
std::vector<std::optional<AttributeStyle>> attribute_styles(const PrimitiveBuilder& target, const DrawContext& context,
                                                            const doc::Entity& entity, const doc::Insert& insert,
                                                            const ResolvedColor& paint, const doc::Block* block);

}  // namespace plandrix::render
