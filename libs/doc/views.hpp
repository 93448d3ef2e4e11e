#pragma once

// Named views, named coordinate systems and tiled-viewport configurations of
// a drawing. The view and viewport commands give these records their
// content; the document keeps them in table order and copies them with
// itself.

#include <optional>
#include <string>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::doc {

// One entry of the VIEW table.
struct NamedView {
    std::string name;
    // The layer state restored with the view (present, even empty, when the
    // view names one).
    std::optional<std::string> layer_state;
    // The layout the view belongs to; none for a model-space view.
    std::optional<std::string> layout;
    Vec2 center;
    double height = 1.0;
    double width = 1.0;
    // Radians.
    double twist = 0.0;
    friend bool operator==(const NamedView&, const NamedView&) = default;
};

// One entry of the UCS table.
struct Ucs {
    std::string name;
    Vec3 origin;
    Vec3 x_axis{1.0, 0.0, 0.0};
    Vec3 y_axis{0.0, 1.0, 0.0};
    friend bool operator==(const Ucs&, const Ucs&) = default;
};

// One tile of a tiled-viewport configuration: its corners as fractions of the
// drawing area, (0, 0) lower left to (1, 1) upper right.
struct ViewportTile {
    Vec2 lower_left{0.0, 0.0};
    Vec2 upper_right{1.0, 1.0};
    // The view centre in world coordinates, the view height, width to height,
    // and the view twist in radians.
    Vec2 center;
    double height = 1.0;
    double aspect = 1.0;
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
