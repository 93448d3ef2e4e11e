#pragma once

// Placing geometry: one plane affine transform applied in place to the
// geometry of an entity kind. It knows, kind by kind, which fields are
// points, directions, lengths and angles, and what a mirroring transform
// does to arcs, bulges, texts and block references. It never touches the
// common properties or a z coordinate, never changes the kind (a circle under
// a non-uniform scale stays a circle, its radius scaled by the geometric mean
// of the axis factors), consults no drawing setting and never fails.

#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/entity_values.hpp"
#include "geom/affine.hpp"

namespace plandrix::doc {

void transform(EntityKind& kind, const geom::Affine2& m);

namespace extents {

// Moves an OLE frame held as raw groups: its corner groups 10/20 (upper
// left) and 11/21 (lower right) are rewritten, the frame staying an
// axis-aligned box unless the transform keeps the axes; the corners stored at
// the head of its binary data are rewritten too when they agree with the old
// corners. A frame whose corners cannot be read is left as it is.
void transform_ole_frame(std::vector<RawTag>& tags, const geom::Affine2& m);

}  // namespace extents
}  // namespace plandrix::doc
