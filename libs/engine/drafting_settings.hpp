#pragma once

// The session's drafting and selection settings: the system variables that
// belong to the program instance rather than to a drawing (OSMODE, PICKBOX,
// GRIPSIZE, the snap, grid, polar, tracking, selection and dynamic-input
// switches). Every open drawing shares them; they are not saved with one.

#include <cstdint>
#include <numbers>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::engine {

// The isometric drafting plane.
enum class IsoPlane : std::uint8_t { Left, Top, Right };

struct DraftingSettings {
    // Running object-snap modes: endpoint, center, intersection, extension.
    std::uint32_t osmode = 4133;
    bool orthomode = false;
    // Polar tracking.
    bool polarmode = true;
    // Radians.
    double polarang = std::numbers::pi / 2.0;
    bool gridmode = true;
    bool snapmode = false;
    // The session's own spacings, used while no drawing is open.
    doc::Vec2 snapunit{0.5, 0.5};
    // Object snaps also take hatch geometry.
    bool osnaphatch = false;
    doc::Vec2 gridunit{0.5, 0.5};
    std::uint32_t gridmajor = 5;
    std::uint32_t zoomfactor = 60;
    bool measureinit = false;
    bool view_layer_snapshot = true;
    bool dynmode = true;
    std::uint32_t dyndigrip = 31;
    std::uint8_t dyndivis = 1;
    // DYNPIFORMAT and DYNPICOORDS.
    bool dynpi_cartesian = false;
    bool dynpi_absolute = false;
    bool dynprompt = true;
    bool lwdisplay = false;
    bool transparency_display = true;
    std::uint8_t plot_transparency_override = 1;
    bool selection_cycling = false;
    std::uint8_t selection_cycling_display = 2;
    std::uint32_t selectsimilarmode = 130;
    // Object-snap tracking.
    bool otrack = true;
    // Pixels.
    double pickbox = 3.0;
    double aperture = 10.0;
    bool pickfirst = true;
    bool acadlspasdoc = false;
    bool cmdecho = true;
    bool filedia = true;
    bool pickadd = true;
    bool pickdrag = true;
    std::uint8_t pickstyle = 1;
    double gripsize = 5.0;
    double cursorsize = 5.0;
    std::uint64_t maxarray = 100000;
    // SNAPSTYL.
    bool isodraft = false;
    // SNAPISOPAIR.
    IsoPlane isoplane = IsoPlane::Left;
    bool annoallvisible = true;
    bool annoautoscale = false;
    bool qpmode = false;
    bool highlight = true;
    std::uint8_t selectioneffect = 1;
    // Bit 1 while idle, bit 2 at prompts.
    std::uint8_t selectionpreview = 3;
    std::uint8_t previeweffect = 2;
    std::uint8_t previewfilter = 3;
    std::uint8_t grips = 1;
    std::uint32_t gripobjlimit = 100;
    bool selectionarea = true;
    std::uint8_t windowareacolor = 150;
    std::uint8_t crossingareacolor = 100;
    std::uint8_t selectionareaopacity = 25;
    // POLARMODE.
    std::uint32_t polar_flags = 0;
    // Radians.
    std::vector<double> polaraddang;
    // SNAPTYPE.
    bool polarsnap = false;
    double polardist = 0.0;
    bool auditctl = false;
    bool attreq = true;
};

}  // namespace plandrix::engine
