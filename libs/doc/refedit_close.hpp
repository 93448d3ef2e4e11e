#pragma once

// The drawing as it stands once an open in-place reference edit is closed,
// without changing the drawing itself: what saving writes while an edit is
// still open.

#include "doc/document.hpp"

namespace plandrix::doc {

// The document itself when no reference edit is open; otherwise a copy with
// the objects the edit placed in the drawing removed, the edited reference's
// visibility as it was before the edit, and no edit state. Block definitions
// are not changed, so the copy holds each definition as it was before the
// edit.
Document with_reference_edit_closed(const Document& document);

}  // namespace plandrix::doc
