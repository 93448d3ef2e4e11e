#pragma once

// An entity's outline: the point paths that stand for its shape as lines on
// the drawing. Window, crossing and fence selection, picking, trimming,
// extending, offsetting and hatch boundaries all measure against these paths
// rather than against the entity's own geometry.

#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// One path: a single point stands for that point, two or more for the chain
// of straight segments through them. Paths are never marked closed: a closed
// shape repeats its first point at the end.
using OutlinePath = std::vector<doc::Vec2>;
using Outline = std::vector<OutlinePath>;

// The outline of an entity of model space or of any block of `document`,
// curves flattened so that no chord strays more than `tolerance` from them
// (within the sampling caps of each curve kind):
// - texts, multiline texts, attribute definitions, images, tables and
//   tolerances: the axis-aligned rectangle of their box (five points,
//   counter-clockwise from the lower left corner, the first repeated);
// - block references, dimensions and multileaders: their drawn lines, then
//   that rectangle;
// - these box kinds with an empty or undefined box: nothing;
// - an OLE frame: the rectangle through its two corners as stored;
// - every other kind: one path per curve of its geometry, and for a pattern
//   hatch the drawn pattern lines after them.
// Reads the document and the entity only; nothing is kept between calls.
Outline entity_outline(const doc::Document& document, const doc::Entity& entity, double tolerance);

}  // namespace plandrix::engine
