#pragma once

// Building the display list of model space or of a paper-space layout: the
// entry used by the canvas, plotting, exports and the control interface.
// Large model spaces are drawn on the shared work pool in chunks whose lists
// are appended in order, so the result never depends on the thread count.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/plot_style.hpp"
#include "doc/space.hpp"
#include "render/clip.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// Model spaces of at least this many entities are drawn in parallel.
inline constexpr std::size_t kParallelMinEntities = 512;
// Entities per chunk of a parallel pass.
inline constexpr std::size_t kChunkEntities = 256;
// Paper-space viewports of one layout that are drawn; later ones are not.
inline constexpr std::size_t kMaxLayoutViewports = 256;

// The display list of model space or of a layout with its viewports.
// `record_layers` is set by plotting: layer indices and text runs are kept
// for the sheet writers.
DisplayList build_display_list(const doc::Document& document, const doc::Space& space, const RenderSettings& settings,
                               bool record_layers);

// The build's copy of the settings, with the point reference size taken from
// the space's extents when points draw figures whose size is relative.
RenderSettings settings_from_document(const doc::Document& document, const doc::Space& space,
                                      const RenderSettings& settings);

// The plot style table a build applies: the given one; none in plot builds
// (plotting passes its table) and in model space; else the table of the
// layout's page setup when it shows plot styles.
std::shared_ptr<const doc::PlotStyleTable> find_layout(const doc::Document& document, const doc::Space& space,
                                                       std::shared_ptr<const doc::PlotStyleTable> given_table,
                                                       bool record_layers);

// The contents of one paper-space viewport clipped to a rectangle of paper
// units (no sheet); empty when the viewport cannot be shown.
DisplayList build_view_display_list(const doc::Document& document, const doc::Space& space,
                                    doc::Handle viewport_handle, const Rect& rectangle,
                                    const RenderSettings& settings);

// One entity drawn alone into a fresh list, with Continuous as the linetype
// that ByBlock resolves to; a point takes the drawing's point style first.
DisplayList entity_display_list(const doc::Document& document, const doc::Entity& entity,
                                const RenderSettings& settings);

// The context in which an entity of a space is drawn: ByBlock linetype
// Continuous, colour 7 and lineweight Default, identity transform.
DrawContext top_level_context(const doc::Document& document, std::uint64_t owner);

// Draws the entities in consecutive chunks of kChunkEntities on the work
// pool, each chunk into its own builder (the given settings and nested-entity
// counter, no plot styles, no layer recording), and appends the chunk lists
// to `into` in order. With `owner_per_entity` each entity is drawn in the
// context with its own handle as owner; otherwise in the context as given.
void draw_in_chunks(DisplayList& into, std::span<const doc::Entity* const> entities,
                    const std::shared_ptr<const RenderSettings>& settings,
                    const std::shared_ptr<std::atomic<std::uint64_t>>& counter, const DrawContext& context,
                    bool owner_per_entity);

}  // namespace plandrix::render
