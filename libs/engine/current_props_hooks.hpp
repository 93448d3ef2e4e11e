#pragma once

// What the system variables need of the property and annotation-scale
// commands: setting the current colour (CECOLOR) from any of its typed
// forms and the current annotation scale (CANNOSCALE) from the drawing's
// scale list. Those commands provide these; until they are part of the
// engine neither setter claims a value, and the value is stored as a plain
// header variable.

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

inline std::optional<std::expected<void, CommandError>> set_current_color_from_json(Session& /*session*/,
                                                                                    const nlohmann::json& /*v*/) {
    return std::nullopt;
}

inline std::optional<std::expected<void, CommandError>> set_current_annotation_scale(Session& /*session*/,
                                                                                     std::string_view /*name*/) {
    return std::nullopt;
}

}  // namespace plandrix::engine
