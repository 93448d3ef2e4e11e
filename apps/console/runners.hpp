#pragma once

// The runners of the console subcommands.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli.hpp"
#include "engine/session.hpp"
#include "output.hpp"

namespace plandrix::console {

using RunResult = std::expected<void, CliError>;

// Opens the drawing as the new current document through the engine's open
// command.
RunResult open_file(engine::Session& session, std::string_view path);

RunResult run_info(const InfoArgs& args, Output& out);
RunResult run_commands(const CommandsArgs& args, Output& out);
RunResult run_run(const RunArgs& args, Output& out);
RunResult run_sample(const SampleArgs& args, Output& out);
RunResult run_mcp(const McpArgs& args);

// The settings folder the options and the environment choose, or none.
std::optional<std::filesystem::path> choose_settings_dir(const Settings& settings);
void apply_settings(const Settings& settings);

// The folder chosen by the last `apply_settings`, or none.
const std::optional<std::filesystem::path>& settings_dir();

doc::Document build_floorplan_drawing();

// One of the built-in sample drawings.
std::expected<doc::Document, CliError> sample_document(SampleName name);
// Writes the current drawing to `path` in the format its extension picks.
RunResult write_output(engine::Session& session, const std::string& path, Output& out);

// Whether the command is listed by `commands --filter` (filter lower-cased).
bool command_filter(const std::optional<std::string>& lowered_filter, std::string_view id, std::string_view label);

// A copy of `params` with every "{last}" string replaced by the handle;
// none when one occurs and there is no handle.
std::optional<nlohmann::json> substitute_last(const nlohmann::json& params, std::optional<std::uint64_t> last_handle);

}  // namespace plandrix::console
