#pragma once

// Dimension style overrides (`DimStyle::apply_overrides`,
// `DimStyle::with_overrides`, declared with the style) and the step that
// keeps a user-placed dimension text at its style's offset from the
// dimension line.

#include "doc/dim_style.hpp"
#include "doc/entity_kinds.hpp"

namespace plandrix::doc {

// After the user has placed a linear or aligned dimension's text, slides the
// dimension line across so that the text midpoint sits at the offset the
// style's vertical placement asks for; the text does not move. Does nothing
// when the style's textMove is not 0, the text is not user-placed, the kind
// is another or the direction cannot be found. `fallback_scale` (the
// drawing's DIMSCALE) stands in for a style scale that is not positive.
void move_line_to_text(const DimStyle& style, Dimension& dim, double fallback_scale);

}  // namespace plandrix::doc
