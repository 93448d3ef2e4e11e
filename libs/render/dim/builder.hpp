#pragma once

// The dimension builder: one dimension entity, paired with its effective
// style, turned into its drawable geometry (lines, arrowheads, breaks, the
// inspection frame, the text background and the laid-out text).

#include "doc/dim_style.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/dim/geometry.hpp"

namespace plandrix::render {

// `font` is the resolved text style of the dimension; a default one lays
// the text out in the built-in stroke font.
DimensionGeometry dimension_text_geometry(const doc::Dimension& dimension, const doc::DimStyle& style,
                                          double dimscale, const DimTextFont& font = {});

// The dimension's style (ASCII case ignored, Standard when none matches)
// with the dimension's overrides applied.
doc::DimStyle effective_dim_style(const doc::Document& document, const doc::Dimension& dimension);

// DIMSCALE of the header as a real: an integer converted, a real as it is,
// a text parsed; 1 when missing, a point, unreadable or not finite.
double header_dimscale(const doc::Document& document);

// The geometry of one dimension of the document. Never fails.
DimensionGeometry dimension_geometry(const doc::Document& document, const doc::Dimension& dimension);

// The same build for a style the caller has resolved, without resolving a
// text font (the interactive commands' previews).
DimensionGeometry dimension_geometry_preview(const doc::Dimension& dimension, const doc::DimStyle& style,
                                             double dimscale);

}  // namespace plandrix::render
