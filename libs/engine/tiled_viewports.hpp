#pragma once

// The tiled model display: the configuration on display assembled from the
// drawing's "*Active" viewport configuration and the document's live tile
// state.

#include <cstddef>
#include <vector>

#include "doc/views.hpp"

namespace plandrix::engine {

struct DocumentEntry;

// The configuration on display: at least one tile, and the current one.
struct ActiveVports {
    std::vector<doc::ViewportTile> tiles;
    std::size_t current = 0;
};

// Assembles the configuration on display for a canvas of `width` by
// `height` pixels (the area of the current tile): one tile showing the model
// view when the drawing has no "*Active" configuration of two or more tiles;
// else its tiles, with the live views while the live rectangles still match
// them, and each tile's aspect in pixels.
ActiveVports active_vports_config(const DocumentEntry& entry, double width, double height);

}  // namespace plandrix::engine
