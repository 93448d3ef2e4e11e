#pragma once

// The views of a document entry as the session's document and zoom
// operations use them: the floating viewport the user works in, the view in
// effect, storing a view, and the view twist of the drawing's tiled-viewport
// configuration.

#include <cstddef>
#include <optional>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"

namespace plandrix::engine {

// The active floating viewport: the entry names one, it lies in the entry's
// current space, is a viewport and both its width and height exceed 1e-12.
const doc::Viewport* active_viewport(const DocumentEntry& entry);

// The active viewport's view, else the view of the current space. For a
// locked viewport, the paper view as seen through it in model terms.
View effective_view(const DocumentEntry& entry);

// Stores a view (when valid) for the active viewport, or for the current
// space when none is active, without a history entry; true when stored. A
// locked viewport is never edited: the paper view moves to show the view
// through it.
bool apply_view(DocumentEntry& entry, const View& view);

// Earlier views a document keeps for "zoom previous".
inline constexpr std::size_t kViewHistory = 50;

// Appends a view to the document's view history, dropping the oldest entry
// beyond `kViewHistory`.
void push_view_history(DocumentEntry& entry, const View& view);

// Stores a view for the space the user works in (the active floating
// viewport, else the current space) and keeps the view it replaces in the
// history unless the two are equal. False, and nothing changes, for a view
// that is not valid.
bool set_current_view(DocumentEntry& entry, const View& view);

// Width over height of the area the view fills: the active unlocked
// viewport's on paper, else the default (the canvas's proportions).
double viewport_aspect(const DocumentEntry& entry, double default_aspect);

// The view twist of the drawing's "*Active" tiled-viewport configuration as
// stored, or none. The configurations carry no view of their own yet.
inline std::optional<double> active_configuration_twist(const doc::Document& /*document*/) { return std::nullopt; }

}  // namespace plandrix::engine
