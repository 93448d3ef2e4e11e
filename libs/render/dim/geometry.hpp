#pragma once

// The drawable geometry of one dimension, the sizes its layout works with,
// and the operations every dimension layout shares: the angle rules,
// appending polylines, measuring a text, arrowheads and ticks, extension
// lines and cutting the polylines by a circle.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/dim_style.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "fonts/font.hpp"
#include "fonts/glyph_geometry.hpp"

namespace plandrix::render {

using doc::Vec2;

// Everything a dimension draws, built by the dimension builder and owned by
// the caller.
struct DimensionGeometry {
    // Every stroke; lists of fewer than 2 points are never stored.
    std::vector<std::vector<Vec2>> polylines;
    // One per polyline: 1 extension line (centre marks and centre lines
    // too), 0 everything else. A polyline without an entry counts as 0.
    std::vector<std::uint8_t> kinds;
    // Filled arrowhead triangles, 3 points each.
    std::vector<std::vector<Vec2>> fills;
    // The 4 corners of the rectangle behind the text, in order around it;
    // empty unless the style fills text backgrounds and the text is not empty.
    std::vector<Vec2> text_box;
    // Indices of the polylines drawn after the text background.
    std::vector<std::size_t> late_polylines;
    // Glyph strokes of the laid-out text.
    std::vector<std::vector<Vec2>> text_strokes;
    // Glyph outlines of the laid-out text: one entry per glyph, its closed
    // rings filled together by the even-odd rule.
    std::vector<std::vector<std::vector<Vec2>>> text_fills;
    // The outline glyphs' records; `outline_index` points into text_fills.
    std::vector<fonts::GlyphRecord> text_triangles;
    // The displayed text without codes, control codes decoded.
    std::string plain_text;
    // The displayed text in multiline-text form.
    std::string text;
    // Indices of the polylines that belong to the second extension line.
    std::vector<std::size_t> second_extension_lines;
    Vec2 text_position;
    // Length, angle in radians, arc length, radius, diameter or ordinate
    // distance.
    double measurement = 0.0;
    double text_rotation = 0.0;
    double text_height = 0.0;

    std::uint8_t kind_of(std::size_t index) const { return index < kinds.size() ? kinds[index] : 0; }
    bool is_late(std::size_t index) const;
    bool is_second_extension(std::size_t index) const;
};

// The resolved text style a dimension's text is laid out in.
struct DimTextFont {
    fonts::Font font{fonts::Font::Stroke{}};
    // Above 0: every text of the style has this height.
    double fixed_height = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;
};

namespace dim {

// Arrowhead kinds: 0 closed filled … 19 none.
using ArrowKind = std::uint8_t;

}  // namespace dim

// The sizes of one dimension's layout, built once per dimension.
struct DimLayoutContext {
    double scale = 1.0;
    double arrow_size = 0.0;
    double text_height = 0.0;
    double gap = 0.0;
    double tick_size = 0.0;
    double width_factor = 1.0;
    const doc::Dimension* dimension = nullptr;
    const doc::DimStyle* style = nullptr;
    DimTextFont font;
    dim::ArrowKind arrow1 = 0;
    dim::ArrowKind arrow2 = 0;
    bool ticks = false;

    // The style's scale when finite and above 0, else DIMSCALE when finite
    // and above 0, else 1.
    static DimLayoutContext make(const doc::Dimension& dimension, const doc::DimStyle& style, double dimscale,
                                 const DimTextFont& font);
};

// Width and height of a text laid out unrotated in the context's font; (0, 0)
// for an empty text or an empty box.
std::pair<double, double> text_extent_width(const DimLayoutContext& context, std::string_view text);

namespace dim {

// fmod by 2π into [0, 2π); a non-finite value gives 0.
double normalized_angle(double a);
// The angle turned by π when text at it would read upside down.
double readable_angle(double a);
// The unit vector of v, or `fallback` when v is 1e-9 long or less or the
// result is not finite.
Vec2 unit_or(Vec2 v, Vec2 fallback);

// Appending to the record: the index is recorded first, so it is the
// polyline's own; lists of fewer than 2 points are dropped.
void add_line(DimensionGeometry& g, std::vector<Vec2> points);
void add_extension_line(DimensionGeometry& g, std::vector<Vec2> points);
void add_second_extension_line(DimensionGeometry& g, std::vector<Vec2> points);
void add_late_line(DimensionGeometry& g, std::vector<Vec2> points);

// Appends one arrowhead (or a tick when the context has ticks) and answers
// how far the dimension line stops short of the tip.
double draw_arrowhead(const DimLayoutContext& context, DimensionGeometry& g, ArrowKind kind, Vec2 tip,
                      Vec2 direction);

// The two-point extension line from an origin toward its foot on the
// dimension line, or nothing when the origin lies on the foot.
std::vector<Vec2> extension_line(Vec2 origin, Vec2 foot, const doc::DimStyle& style, double scale);

// Removes what lies inside the circle from the polylines `mode` selects:
// 2 all, 0 only kind 0, 1 only kind 1.
void cut_by_circle(DimensionGeometry& g, Vec2 centre, double radius, int mode);

}  // namespace dim

}  // namespace plandrix::render
