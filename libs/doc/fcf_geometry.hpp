#pragma once

// Feature control frames: the boxes, symbols and texts that a tolerance
// entity's text lays out as. What stands here so far is what measuring a
// tolerance needs: the text height and gap it takes from its dimension
// style, and the bounds of its laid-out frame.

#include <functional>
#include <string_view>

#include "doc/vec.hpp"
#include "geom/extents.hpp"

namespace plandrix::doc {

class Document;

struct DimTextMetrics {
    double height = 0.18;
    double gap = 0.0;
    friend bool operator==(const DimTextMetrics&, const DimTextMetrics&) = default;
};

// The text height and gap of a tolerance whose dimension style is
// `style_name` (found ignoring ASCII case; the built-in Standard style when
// missing). The style's own scale, else DIMSCALE, else 1 scales the style's
// text height and gap; a fixed height of the style's text style is taken
// unscaled. A height that is not positive and finite becomes 0.18.
DimTextMetrics dim_text_metrics(std::string_view style_name, const Document& doc);

// The width of a text at a height.
using TextWidthFn = std::function<double(std::string_view text, double height)>;

// The bounds of the frame that `text` lays out as, with the insertion point
// at the left end of the first row's middle line, turned by `rotation`.
geom::Extents fcf_bounds(std::string_view text, Vec2 insert, double rotation, double height, double gap,
                   const TextWidthFn& width);

}  // namespace plandrix::doc
