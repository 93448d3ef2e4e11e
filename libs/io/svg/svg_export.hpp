#pragma once

// The one SVG writer: a display list as a standalone SVG document 1600 user
// pixels wide, the drawing's y axis turned downwards, on a white background.
// It draws strokes, filled triangles, background fills, points and
// infinite lines; it writes no images and no text elements and ignores the
// primitives' widths (every line has the same hairline pen).

#include <array>
#include <optional>
#include <string>

#include "render/display_list.hpp"

namespace plandrix::io::svg {

// Minimum x, minimum y, maximum x, maximum y in drawing units.
using Frame = std::array<double, 4>;

// max - min; the largest finite double where two finite ends overflow.
double frame_span(double min, double max);

// Never fails. A usable `frame` is shown exactly; otherwise the display
// list's extents are framed with a 2% margin. The text is ASCII with no
// XML declaration and no whitespace between elements.
std::string export_svg(const render::DisplayList& list, const std::optional<Frame>& frame = std::nullopt);

}  // namespace plandrix::io::svg
