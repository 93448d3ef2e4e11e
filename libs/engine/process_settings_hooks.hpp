#pragma once

// The process-wide settings that GETVAR and SETVAR reach although other
// parts of the program keep them: the autosave interval, folder and backup
// switch (SAVETIME, SAVEFILEPATH, ISAVEBAK), the alternate and fallback
// fonts (FONTALT, FONTFALLBACK) and the template of QNEW (QNEWTEMPLATE).

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

// The value of a process-wide setting by normalised name, or none.
std::optional<nlohmann::json> process_setting_var(std::string_view name);

// Stores a process-wide setting: none when no owner keeps that name, else
// success or the refusal.
std::optional<std::expected<void, CommandError>> set_process_setting_var(std::string_view name,
                                                                         const nlohmann::json& value);

}  // namespace plandrix::engine
