#pragma once

// Geometric tolerance frames: the frame geometry laid out in the style's
// text metrics and font, drawn as frame lines in the dimension-line colour
// and symbols and texts in the text colour.

#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/fcf_geometry.hpp"
#include "fonts/font.hpp"
#include "render/display_list.hpp"
#include "render/text_layout.hpp"

namespace plandrix::render {

// The width of a text in a font: the shape font's, the outline font's when
// it can measure, else the built-in stroke font's.
double tolerance_text_width(const fonts::Font& font, std::string_view text, double height, double width_factor);

doc::FcfGeometry tolerance_geometry(const doc::Document& document, const doc::Tolerance& tolerance);

std::vector<Vec2> tolerance_item_points(const doc::ShapePrimitive& item, double chord_tolerance);

void draw_tolerance(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                    const doc::Tolerance& tolerance, double lineweight_mm, double chord_tolerance);

}  // namespace plandrix::render
