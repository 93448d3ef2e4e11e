#pragma once

// The drawable primitives of one entity, as the canvas renderer draws it
// with plain settings, so that editing operations that need the entity's
// drawn shape get the same result whatever the view.

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"

namespace plandrix::engine {

// The primitives of `entity` drawn alone: a point takes the drawing's point
// style (PDMODE, PDSIZE), every other kind the renderer's default settings;
// ByBlock linetypes resolve to Continuous. With no entity, an empty list
// whose extents are empty.
render::DisplayList entity_outline_primitives(const doc::Document& document, const doc::Entity* entity);

}  // namespace plandrix::engine
