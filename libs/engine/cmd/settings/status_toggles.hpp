#pragma once

// The status-bar toggles as commands: ORTHO, SNAP, POLAR, OTRACK, DYNMODE,
// LWDISPLAY, TRANSPARENCYDISPLAY, QPMODE, SELECTIONCYCLING and GRID each
// flip one on/off drafting setting of the session, or set it to `on`.

#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/drafting_settings.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::settings {

using SettingFlag = bool DraftingSettings::*;

// Sets the flag to the parameter `on` when it is a boolean, else flips it;
// answers {on, message}, the message "<{label} on>" or "<{label} off>".
std::expected<nlohmann::json, CommandError> toggle_status_setting(Session& session, const nlohmann::json& params,
                                                                  SettingFlag flag, std::string_view label);

// The ten toggle rows.
CommandList status_toggle_commands();

}  // namespace plandrix::engine::cmd::settings
