#pragma once

// What the session summary needs of the settings commands: the JSON form of
// the drafting settings. The settings commands provide it; until they are
// part of the engine the summary carries an empty object.

#include <nlohmann/json.hpp>

#include "engine/grid_snap.hpp"

namespace plandrix::engine {

inline nlohmann::json drafting_settings_json(const SnapSettings& /*settings*/) { return nlohmann::json::object(); }

}  // namespace plandrix::engine
