#pragma once
// Placement of single-line text (TEXT, attributes): justification, aligned
// and fit text, backward and upside-down mirroring, rotation and the box.

#include <optional>
#include <string_view>

#include "fonts/font.hpp"

namespace plandrix::fonts {

struct TextPlacement {
    std::optional<Point> alignment_point;
    Point insertion_point;
    double height = 1.0;
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;
    bool backward = false;
    bool upside_down = false;
    std::uint8_t vertical_justification = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
    std::uint8_t horizontal_justification = 0;  // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
};

struct Box {
    double min_x, min_y, max_x, max_y;
    static Box empty();
    bool is_empty() const { return min_x > max_x; }
};

struct PlacedText {
    GlyphGeometry geometry;
    Box box;
};

// One line in its font: SHX layout, outline layout (stroke when that yields
// nothing) or stroke layout.
GlyphGeometry layout_in_font(const Font& font, std::string_view text, double height, double width_factor,
                             double oblique);

PlacedText place_text(const Font& font, std::string_view text, const TextPlacement& placement);
Point place_text_origin(const Font& font, std::string_view text, const TextPlacement& placement);

}  // namespace plandrix::fonts
