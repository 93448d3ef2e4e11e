#pragma once

// What the system variables need of settings that other parts of the
// program keep for the whole process: the autosave interval, folder and
// backup switch (SAVETIME, SAVEFILEPATH, ISAVEBAK), the alternate and
// fallback fonts (FONTALT, FONTFALLBACK) and the template of QNEW
// (QNEWTEMPLATE). Their owners provide these; until they are part of the
// program none of these settings is kept, so none is read and none is
// claimed when set.

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

// The value of a process-wide setting by normalised name, or none.
inline std::optional<nlohmann::json> process_setting_var(std::string_view /*name*/) { return std::nullopt; }

// Stores a process-wide setting: none when no owner keeps that name, else
// success or the refusal.
inline std::optional<std::expected<void, CommandError>> set_process_setting_var(std::string_view /*name*/,
                                                                                const nlohmann::json& /*value*/) {
    return std::nullopt;
}

}  // namespace plandrix::engine
