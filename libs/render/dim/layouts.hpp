#pragma once

// The per-kind dimension layouts. Each takes the layout context and the
// record, reads the dimension's textMid from `text_position` and leaves the
// text centre there and the text angle in `rotation`; it appends lines,
// arrowheads, the text and the measured value to the record.

#include "render/dim/geometry.hpp"

namespace plandrix::render::dim {

// Linear (rotated) and aligned dimensions.
void linear_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position, double& rotation);
// Two-line and three-point angular dimensions.
void angular_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position, double& rotation);
void arc_length_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position,
                       double& rotation);
// Diameter, and radius without a jog.
void radial_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position, double& rotation);
void jogged_radius_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position,
                          double& rotation);
void ordinate_layout(const DimLayoutContext& context, DimensionGeometry& g, Vec2& text_position, double& rotation);

}  // namespace plandrix::render::dim
