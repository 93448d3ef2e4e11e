#pragma once

// The object-snap query: which snap point, if any, the cursor catches, in the
// queried space and, in a paper-space layout, through the layout's viewports
// into model space; and the markers the canvas draws under the cursor.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/space.hpp"
#include "engine/input.hpp"
#include "engine/snap_choice.hpp"
#include "engine/snap_geometry.hpp"
#include "engine/spatial.hpp"

namespace plandrix::engine {

// One floating viewport of a layout as the snap query looks through it.
struct ViewportView {
    const doc::Entity* entity = nullptr;
    doc::Handle handle;
    // Paper units per model unit: viewport height over view height.
    double scale = 1.0;
    // The model-space box the viewport shows.
    geom::Extents model_box;
    // Its rectangle on the sheet.
    geom::Extents paper_rect;
};

inline constexpr std::size_t kViewportScanLimit = 256;

// The view of a viewport entity; none for the layout's overall viewport and
// for one whose placement or view cannot be used.
std::optional<ViewportView> viewport_view(const doc::Entity& entity);

// The viewports of a paper-space layout whose rectangles meet the square of
// half-side `distance` around the point; empty in model space.
std::vector<ViewportView> layout_viewports_near(const doc::Document& document, const doc::Space& space,
                                                doc::Vec2 point, double distance);

// The snap index of a spatial-index snapshot; an empty function (walk the
// store) without one.
SpaceIndex space_index(std::shared_ptr<const SpatialIndex> index);

// One query: the answer and the curves the direct query gathered (none when
// it gathered nothing).
std::pair<SnapResult, std::optional<std::vector<Curve>>> osnap(const doc::Document& document,
                                                               const doc::Space& space,
                                                               std::shared_ptr<const SpatialIndex> index,
                                                               doc::Vec2 cursor, double aperture, OsnapMode modes,
                                                               std::optional<doc::Vec2> from, bool deferred_allowed);

// `osnap` with the space's index found for it, without the curves.
SnapResult osnap_point(const doc::Document& document, const doc::Space& space, doc::Vec2 cursor, double aperture,
                       OsnapMode modes, std::optional<doc::Vec2> from, bool deferred_allowed);

// The results to draw as markers, the primary one first.
std::vector<SnapResult> osnap_marker(const doc::Document& document, const doc::Space& space, doc::Vec2 cursor,
                                     double aperture, OsnapMode modes, std::optional<doc::Vec2> from,
                                     bool deferred_allowed);

// A result found in model space mapped onto the sheet through a viewport;
// none when it does not map inside the viewport.
std::optional<SnapResult> snap_through_viewport(const ViewportView& view, const SnapResult& result);

}  // namespace plandrix::engine
