#pragma once

// The figure a point entity is drawn as, chosen by the point display mode
// (PDMODE) at a size.

#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render {

struct PointSymbol {
    // Base figure's segments, then the circle, then the square.
    std::vector<std::vector<doc::Vec2>> polylines;
    bool dot = false;
};

PointSymbol point_symbol(int mode, double size, double x, double y, double rotation, double chord_tolerance);

// Segments of a full circle of radius r for a chord tolerance t: 1 to 4096.
std::size_t circle_segments(double r, double t);

}  // namespace plandrix::render
