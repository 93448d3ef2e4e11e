#pragma once

// What the canvas shows of a drawing: a view, and the box of a drawing's
// contents seen through it.

#include <cmath>
#include <string_view>

#include "doc/vec.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {

struct View {
    doc::Vec2 centre{6.0, 4.5};
    // Drawing units from the bottom to the top of the viewport.
    double height = 10.0;
    // Radians.
    double twist = 0.0;

    friend bool operator==(const View&, const View&) = default;

    // Only such views are ever stored: a finite centre and twist and a
    // height above 1e-12.
    bool is_valid() const {
        return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(height) && height > 1e-12 &&
               std::isfinite(twist);
    }
};

// The prompt of ZOOM's realtime state: while it is shown, the canvas's
// vertical drags zoom the view (`Session::realtime_zoom`).
inline constexpr std::string_view kRealtimeZoomPrompt =
    "Drag up to zoom in or down to zoom out; press Esc or Enter to exit";

// A box as a view twisted by an angle sees it: the centre of the box in
// drawing coordinates and its width and height along the view's axes.
struct TwistedBox {
    doc::Vec2 centre;
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const TwistedBox&, const TwistedBox&) = default;
};

// The box of `box` (not empty) in the axes of a view twisted by `twist`.
TwistedBox twisted_box(const geom::Extents& box, double twist);

// A stored view twist reduced into [0, 2π); 0 for a value that is not finite
// or that still reads as the full turn.
double reduce_view_twist(double twist);

}  // namespace plandrix::engine
