#pragma once

// Operations on block references and their attributes shared by drawing,
// writing, exploding and editing: the placement transform of a reference,
// the multiline text of an attribute, the properties an attribute is drawn
// with, and moving multiline texts by a transform.

#include <optional>

#include "doc/entity.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/vec.hpp"
#include "geom/affine.hpp"

namespace plandrix::doc {

// The transform from the block's coordinates to the reference's space: the
// block's base point goes to the insertion point, and every other point
// follows rotated and scaled (x and y scales) about it.
geom::Affine2 block_transform(const Insert& insert, Vec2 base);

// A multiline attribute's text as a multiline-text record; none for a
// single-line attribute. When the value no longer equals, byte for byte, the
// plain value the stored record was made from, the contents are that value
// made into plain multiline-text content.
std::optional<MText> multiline_text(const Attrib& attrib);

// The properties an attribute is drawn, written and exploded with: the
// reference's, with the attribute's own layer, colour, linetype and
// lineweight where it has them.
Common effective_common(const AttribProps& props, const Common& reference);

// The record moved by the transform as a multiline-text entity is.
MText transformed(const MText& mtext, const geom::Affine2& m);
// The attribute's multiline text moved by the transform; `read_as` is kept.
MultilineAttrib transformed(const MultilineAttrib& attrib, const geom::Affine2& m);

}  // namespace plandrix::doc
