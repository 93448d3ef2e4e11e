#pragma once

// Grid snap, ortho and polar angles: where the snap grid, the ortho axes and
// the polar angle list put the cursor. Pure functions of their arguments; none
// changes the document.

#include <cstdint>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/vec.hpp"
#include "engine/drafting_settings.hpp"

namespace plandrix::engine {

// The snap, grid, polar, ortho and tracking settings for the current drawing.
struct SnapSettings {
    // POLARADDANG, radians.
    std::vector<double> polaraddang;
    // POLARANG, radians.
    double polarang = 0.0;
    // Pixels.
    double pickbox = 3.0;
    double aperture = 10.0;
    double gripsize = 5.0;
    // SNAPUNIT and GRIDUNIT.
    doc::Vec2 snapunit{0.5, 0.5};
    doc::Vec2 gridunit{0.5, 0.5};
    double polardist = 0.0;
    // OSMODE.
    std::uint32_t osmode = 0;
    bool osnaphatch = false;
    // POLARMODE bits: 1 relative to the last segment, 2 track along the
    // polar angles, 4 use the additional angles, 8 acquire with Shift.
    std::uint32_t polarmode = 0;
    bool orthomode = false;
    // AUTOSNAP bit value 8.
    bool polar_tracking = false;
    bool gridmode = false;
    bool snapmode = false;
    // AUTOSNAP bit value 16.
    bool otrack = false;
    // SNAPSTYL: isometric when set.
    bool isometric = false;
    // SNAPTYPE: polar snap when set, grid snap otherwise.
    bool polar_snap = false;
    // SNAPISOPAIR.
    IsoPlane isoplane = IsoPlane::Left;

    // The settings with the drawing-independent values taken from the
    // session's own settings and the spacings as given.
    static SnapSettings from_drafting(const DraftingSettings& s, doc::Vec2 snapunit, doc::Vec2 gridunit);
};

// The angles one cursor-snap call works with.
struct TrackingAngles {
    // Radians; empty while polar tracking is off or ortho is on.
    std::vector<double> polar;
    std::vector<double> tracking;
    // OSMODE.
    std::uint32_t modes = 0;
    bool otrack = false;
    // Tracking points are acquired with Shift rather than by resting.
    bool shift_acquire = false;
};

// One line of the isometric grid the canvas draws.
struct GridLine {
    doc::Vec2 start;
    doc::Vec2 end;
    bool major = false;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};

// The drawing's SNAPUNIT when both coordinates are finite and positive, else
// (0.5, 0.5).
doc::Vec2 header_snap_unit(const doc::Header& header);
// The drawing's GRIDUNIT when both coordinates are finite and not negative,
// else (0.5, 0.5).
doc::Vec2 header_grid_unit(const doc::Header& header);

// (SNAPBASE, SNAPANG in radians) of the drawing.
std::pair<doc::Vec2, double> snap_frame(const doc::Document& document);

// The point on the drawing's (possibly rotated) rectangular snap grid nearest
// to `point` while SNAPMODE is on with grid snap; the point itself otherwise.
doc::Vec2 rectangular_grid_snap(const doc::Document& document, const SnapSettings& settings, doc::Vec2 point);

// The point on the isometric lattice when snap is on in isometric style with
// grid snap, with the settings' SNAPMODE switched off so the rectangular snap
// does not follow; otherwise both unchanged.
std::pair<doc::Vec2, SnapSettings> isometric_snap(const doc::Document& document, const SnapSettings& settings,
                                                  doc::Vec2 point);

// The nearest point of the isometric lattice of side `spacing` at `base`,
// turned by `angle`.
doc::Vec2 isometric_lattice_snap(doc::Vec2 point, double spacing, doc::Vec2 base, double angle);

// The point moved onto the horizontal or vertical through the base, or onto
// the nearer axis of the current isometric plane.
doc::Vec2 constrain_ortho(const SnapSettings& settings, doc::Vec2 base, doc::Vec2 point);

// `constrain_ortho`; in isometric style with snap on, the distance from the
// base then rounded to the snap spacing.
doc::Vec2 ortho_point(const SnapSettings& settings, doc::Vec2 base, doc::Vec2 point);

// The polar angles: multiples of the increment and the additional angles,
// all turned by the base angle, without near duplicates, at most 360.
std::vector<double> polar_angle_list(double increment, const std::vector<double>& additional, double base_angle);

// The polar and tracking angles of one cursor-snap call; `relative` is the
// direction of the last segment when the prompt continues it.
TrackingAngles tracking_angles(const SnapSettings& settings, double base_angle, std::optional<double> relative);

// The lines of an isometric grid inside the view rectangle; empty when one
// family would need more than 2000 lines.
std::vector<GridLine> isometric_grid_lines(doc::Vec2 view_min, doc::Vec2 view_max, double spacing, doc::Vec2 base,
                                           double angle, std::uint32_t major_every);

}  // namespace plandrix::engine
