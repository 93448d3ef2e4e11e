#pragma once

// How commands of every family reach the entities of the current drawing: a
// copy of an entity or of its geometry by handle, whether it may be edited,
// the ends of a picked line, the object under a drawing point, and the label
// of a point filter. Nothing here changes the session or the drawing.
//
// Handles are looked up in model space, then in the paper-space layouts, then
// in the block definitions in name order; the first store that holds the
// handle supplies the entity.

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

// A full copy of the entity. "no active document" without a drawing, "no
// such object" when no store holds the handle.
// The entity with the handle in model space, a layout or a block definition;
// null when none holds it.
const doc::Entity* find_anywhere(const doc::Document& document, doc::Handle handle);

// The first defining point of an object: where its DXF form puts groups 10
// and 20; none for a kind without one.
std::optional<doc::Vec2> object_first_point(const doc::Entity& entity);

std::expected<doc::Entity, CommandError> entity_clone(const Session& session, doc::Handle handle);

// A copy of the entity's geometry alone; none without a drawing or entity.
std::optional<doc::EntityKind> entity_kind_by_handle(const Session& session, doc::Handle handle);

// Whether the entity may not be edited: its layer (the first of the table
// matching ignoring ASCII case) is locked, or an in-place reference edit is
// running and the handle is outside its working set. False without a
// drawing.
bool entity_locked(const Session& session, doc::Handle handle);

// The start and end of the Line with that handle; "Select a line." for any
// other kind, the copy's errors otherwise.
std::expected<std::pair<doc::Vec2, doc::Vec2>, CommandError> line_by_handle(const Session& session,
                                                                            doc::Handle handle);

// The drawing units a pick reaches from the cursor: PICKBOX (at least 1)
// pixels at the current view's scale, times 1.5. A view 10 units high
// without a drawing.
double pick_tolerance(const Session& session);

// The object under a drawing point of the canvas, in the space the user
// works in; none when there is nothing there or no drawing.
std::optional<doc::Handle> pick_at(const Session& session, double x, double y);

// The name of a point filter: "." and the letters of the flagged
// coordinates in the order X, Y, Z (".XY").
std::string point_filter_label(bool x, bool y, bool z);

}  // namespace plandrix::engine
