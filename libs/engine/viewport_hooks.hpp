#pragma once

// The views of a document entry as the session's document and zoom
// operations use them: the floating viewport the user works in, the view in
// effect, storing a view, and the view twist of the drawing's tiled-viewport
// configuration.

#include <optional>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"

namespace plandrix::engine {

// The active floating viewport: the entry names one, it lies in the entry's
// current space, is a viewport and both its width and height exceed 1e-12.
const doc::Viewport* active_viewport(const DocumentEntry& entry);

// The active viewport's view, else the view of the current space.
View effective_view(const DocumentEntry& entry);

// Stores a view (when valid) for the active viewport, or for the current
// space when none is active.
void apply_view(DocumentEntry& entry, const View& view);

// The active viewport's view height over its height on paper; the default
// when none is active.
double active_viewport_scale(const DocumentEntry& entry, double default_scale);

// The view twist of the drawing's "*Active" tiled-viewport configuration as
// stored, or none. The configurations carry no view of their own yet.
inline std::optional<double> active_configuration_twist(const doc::Document& /*document*/) { return std::nullopt; }

}  // namespace plandrix::engine
