#pragma once

// Named views, named coordinate systems and tiled-viewport configurations of
// a drawing. The view and viewport commands give these records their
// content; the document keeps them in table order and copies them with
// itself.

#include <string>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::doc {

// One entry of the VIEW table.
struct NamedView {
    std::string name;
    friend bool operator==(const NamedView&, const NamedView&) = default;
};

// One entry of the UCS table.
struct Ucs {
    std::string name;
    friend bool operator==(const Ucs&, const Ucs&) = default;
};

// One tile of a tiled-viewport configuration: its corners as fractions of the
// drawing area, (0, 0) lower left to (1, 1) upper right, and the view it
// shows.
struct ViewportTile {
    Vec2 lower_left{0.0, 0.0};
    Vec2 upper_right{1.0, 1.0};
    // The model-space point at the tile's centre and the height it shows.
    Vec2 view_center{0.0, 0.0};
    double view_height = 0.0;
    // Width over height in pixels, derived whenever the tiles are laid out.
    double aspect = 1.0;
    // Radians.
    double twist = 0.0;
    friend bool operator==(const ViewportTile&, const ViewportTile&) = default;
};

// A named tiled-viewport configuration (the VPORT table); the one named
// "*Active", compared ignoring ASCII case, is the current one.
struct VportConfig {
    std::string name;
    std::vector<ViewportTile> tiles;
    friend bool operator==(const VportConfig&, const VportConfig&) = default;
};

}  // namespace plandrix::doc
