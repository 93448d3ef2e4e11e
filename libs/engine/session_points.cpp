#include "engine/session.hpp"

namespace plandrix::engine {

// Applying the point modifiers (object-snap overrides, from, mid-between,
// filters, tracking) is the point-input module's work; until it is part of
// the engine a point reaches the command as it was given.
std::expected<void, CommandError> Session::input_point(doc::Vec2 point) { return feed_command(Input::Point{point}); }

}  // namespace plandrix::engine
