#pragma once

// One entry of the command catalog as the console program prints it and the
// model-context server answers it: what a command is called, where it sits in
// the menus and whether it may run in the session right now.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plandrix::engine {

class Session;
struct CommandSpec;

struct CommandInfo {
    std::string id;
    std::string label;
    std::vector<std::string> menu;
    std::optional<std::string> shortcut;
    std::vector<std::string> aliases;
    std::string params;
    bool interactive = false;
    bool enabled = true;
    std::optional<std::string> disabled_reason;

    // Runs the command's availability guard against `session`.
    static CommandInfo build(const CommandSpec& spec, const Session& session);
};

// The entry as a JSON object; `disabledReason` only when the guard refused.
nlohmann::json command_info_json(const CommandInfo& info);

// Every registered command in registry order, judged against `session`.
nlohmann::json command_catalog_json(const Session& session);

}  // namespace plandrix::engine
