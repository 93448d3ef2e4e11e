#pragma once

// The process-wide command alias table and the .pgp alias texts that fill it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/alias_hooks.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::aliases {

inline constexpr std::size_t kMaxAliases = 10000;

struct LoadReport {
    std::uint64_t loaded = 0;
    std::vector<std::string> warnings;  // at most 100
};

// Reads the whole text and replaces the table's aliases in one step; a given
// file replaces the table's file.
LoadReport parse_pgp(std::string_view text, std::optional<std::string> file);

// The lower-cased alias, or why the text can't be one.
std::expected<std::string, std::string> check_alias(std::string_view text);
// The registry name of the command a target names ("*LINE", "_line").
std::optional<std::string> resolve_target(std::string_view text);

// {aliases: the whole table, file: the table's file or null, loaded, warnings}:
// what REINIT and ALIASEDIT answer.
nlohmann::json result_json(const std::vector<std::string>& warnings, std::uint64_t loaded);

// What the options profile keeps under "aliases": {aliases, file}, the file
// null when there is none or when it is too long or holds a control
// character to be trusted on the next start.
nlohmann::json state_json();
// Puts back what `state_json` gave; a value of the wrong shape changes
// nothing, and entries that are no longer valid aliases are dropped, so a
// hand-edited profile never stops a start.
void restore_state(const nlohmann::json& state);

// REINIT: {file? | text?}; without either, reloads the file loaded last.
std::expected<nlohmann::json, CommandError> reinit(Session& session, const nlohmann::json& params);
// ALIASEDIT: {clear?, file? | text?, set?: {alias: command}, remove?: [alias]},
// applied in that order; a failing step keeps the steps before it.
std::expected<nlohmann::json, CommandError> aliasedit(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::aliases
