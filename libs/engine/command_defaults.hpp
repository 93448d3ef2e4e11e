#pragma once

// The command-default system variables: the values commands remember from
// their last use (CHAMFERA, CIRCLERAD, OFFSETDIST …, kept in the drawing's
// header) and the session switches ATTREQ, AUDITCTL and TRANSPARENCYDISPLAY.
// The general system-variable machinery asks here before it falls back to
// the drawing's header.

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

// The value of a command-default variable (`name` already normalised), or
// none when the name is not one of them.
std::optional<nlohmann::json> command_default_sysvar(const Session& session, std::string_view name);

// Stores a command-default variable: none when the name is not one of them,
// else success or the refusal.
std::optional<std::expected<void, CommandError>> set_command_default_sysvar(Session& session, std::string_view name,
                                                                            const nlohmann::json& value);

// Whether a command-default variable is read-only.
bool command_default_read_only(std::string_view name);

// Adds to the listing `out` (a JSON object) AUDITCTL, ATTREQ,
// TRANSPARENCYDISPLAY, the remembered command values and the DIM variables,
// each with the value `sysvars::get_var` gives, unless `out` holds the name
// already or there is no value.
void add_listed_sysvars(const Session& session, nlohmann::json& out);

}  // namespace plandrix::engine
