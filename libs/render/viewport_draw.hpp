#pragma once

// Model space seen through a paper-space viewport: the part of model space
// the viewport can show, drawn in a context that maps it onto the paper and
// clipped to the viewport's rectangle or clip boundary.

#include <array>
#include <optional>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/clip.hpp"
#include "render/display_list.hpp"
#include "render/primitive_clip.hpp"

namespace plandrix::render {

// The viewport's map from model space to paper:
// p = centre + s·R(twist)·(m − view centre), s = height / view height, a
// twist that is not finite counting as 0; as a draw-context transform.
std::array<double, 6> viewport_model_to_paper(const doc::Viewport& viewport);

// Paper points mapped back into model space by the inverse of that map; all
// at the view centre when the scale is 0.
std::array<Vec2, 4> paper_corners_to_model(const std::array<Vec2, 4>& corners, const doc::Viewport& viewport);

// The region of the entity that clips the viewport, looked up in model
// space, then in each layout; none when the viewport has no clip, clips by
// itself, or the entity is missing or bounds no area.
std::optional<ClipRegion> viewport_clip(const doc::Document& document, doc::Handle viewport_handle,
                                        const doc::Viewport& viewport);

// The draw context of a viewport's contents.
DrawContext viewport_context(const doc::Document& document, const doc::Viewport& viewport,
                             const std::array<double, 6>& transform, double linetype_scale);

// Draws the model-space contents of the viewport into `builder`, clipped by
// `clip`. `box` is the viewport's rectangle in paper units (or the box of
// its clip region); `unit` is the layout's millimetres per paper unit.
void viewport_contents(PrimitiveBuilder& builder, const doc::Document& document, const doc::Viewport& viewport,
                       const Rect& box, const Clip& clip, double unit);

}  // namespace plandrix::render
