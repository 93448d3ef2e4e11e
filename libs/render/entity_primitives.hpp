#pragma once

// The one entry through which every entity reaches a display list: what is
// skipped, the state kept around each entity, annotation-scale visibility,
// the resolved colour, width, transparency and linetype, and the dispatch by
// kind. Kinds that reduce to plain curves are drawn here; the others go to
// their own drawers.

#include <cstdint>
#include <span>

#include "doc/entity.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// What the dispatch prepared for one entity before handing it to the drawer
// of its kind.
struct PreparedEntity {
    const doc::Entity* entity = nullptr;
    // The linetype stroke: pattern (after the plot style), scale, colour word
    // and width, in the entity's context.
    StrokeStyle stroke;
    // How many output units one drawing unit spans, at least 1e-12.
    double view_scale = 1.0;
    // The chord tolerance in drawing units: the curve tolerance / view scale.
    double tolerance = 0.001;

    const doc::Common& common() const { return entity->common; }
    const ResolvedColor& color() const { return stroke.color; }
    float width() const { return stroke.width; }
};

// Appends the entity's primitives, drawn in `context`.
void entity_primitives(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity);

}  // namespace plandrix::render
