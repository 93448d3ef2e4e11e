#pragma once

// What the engine's view commands need of the table module: recalculating
// the formulas and field texts of every table of the current drawing before
// the display is rebuilt. The table module does not keep such derived
// texts yet, so there is nothing to recalculate and the call succeeds.

#include <expected>

#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

inline std::expected<void, CommandError> recalculate_tables(Session& /*session*/) { return {}; }

}  // namespace plandrix::engine
