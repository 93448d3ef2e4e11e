#pragma once

// Feature control frames: the boxes, symbol strokes and texts that a
// tolerance entity's text lays out as, and the text height and gap it takes
// from its dimension style. Drawing and measuring both go through this
// layout.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// One stroke primitive of a tolerance symbol.
struct ShapePrimitive {
    struct Polyline {
        std::vector<Vec2> points;
        friend bool operator==(const Polyline&, const Polyline&) = default;
    };
    struct Circle {
        double radius = 0.0;
        Vec2 center;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    // Counter-clockwise from start to end, radians; an end below the start
    // wraps through 0.
    struct Arc {
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        Vec2 center;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    struct SolidTriangle {
        Vec2 a, b, c;
        friend bool operator==(const SolidTriangle&, const SolidTriangle&) = default;
    };
    std::variant<Polyline, Circle, Arc, SolidTriangle> value;
    friend bool operator==(const ShapePrimitive&, const ShapePrimitive&) = default;

    // Every point p becomes base + R(rotation)(offset + scale p); radii are
    // scaled and arc angles turned by the rotation.
    ShapePrimitive transform(double scale, Vec2 offset, double rotation, Vec2 base) const;
};

// The strokes of a symbol (by its code; codes above 18 draw as position) in
// the unit square, y up.
std::vector<ShapePrimitive> tolerance_symbol_geometry(std::uint8_t code);

// A text item of a frame: its base line starts at `position`.
struct FcfText {
    std::string text;
    Vec2 position;
    double height = 0.0;
    double rotation = 0.0;
    friend bool operator==(const FcfText&, const FcfText&) = default;
};

struct FcfGeometry {
    std::vector<ShapePrimitive> lines;  // two-point polylines, the frame's boxes
    std::vector<ShapePrimitive> symbols;
    std::vector<FcfText> texts;
    geom::Extents bounds;
};

// Lays out the frame `text` as rows of boxes, one per cell, with the
// insertion point at the left end of the first row's middle line and rows
// growing downwards, turned by `rotation` about it. A height that is not
// positive and finite becomes 0.18 (at most 1e12); the cell padding is |gap|
// kept between height/4 and 2 heights. A frame with no non-blank cell has no
// lines and its bounds are the insertion point.
FcfGeometry fcf_geometry(std::string_view text, Vec2 insert, double rotation, double height, double gap,
                         const TextWidthFn& width);

}  // namespace plandrix::doc
