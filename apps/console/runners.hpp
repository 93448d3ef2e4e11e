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
// What an image output shows, decided before any drawing is opened.
struct Framing {
    enum class Mode { Auto, Window, Extents, Current } mode = Mode::Auto;
    std::optional<std::array<double, 4>> window;
};
Framing framing_of(const FramingArgs& args);

// The model-space view a document had when a run opened it.
struct ViewSnapshot {
    std::uint64_t document = 0;
    std::optional<engine::View> view;
};

// `--view current` on a document without a model-space view.
struct NoModelView {};

// The model-space rectangle an image shows; none fits the drawing extents.
std::expected<std::optional<std::array<double, 4>>, NoModelView> frame_image(
    const engine::Session& session, const Framing& framing, const std::vector<ViewSnapshot>* snapshots);

// The bytes of the file the path's extension calls for (DXF text for dxf or
// none; svg, png and pdf images of model space); nothing is written.
std::expected<std::string, CliError> export_by_extension(const doc::Document& drawing, const std::string& path,
                                                         const std::optional<std::array<double, 4>>& window);

// Writes the current drawing to `path` in the format its extension picks
// (images of model space limited to the window, when one is given) and
// reports what it wrote.
RunResult write_output(engine::Session& session, const std::string& path,
                       const std::optional<std::array<double, 4>>& window, Output& out);
// The same for a drawing held outside a session.
RunResult write_drawing(const doc::Document& drawing, const std::string& path,
                        const std::optional<std::array<double, 4>>& window, Output& out);
// Writes the bytes through a temporary file, creating missing folders;
// answers the top-most folder it created, or "{path}: {error}".
std::expected<std::optional<std::filesystem::path>, std::string> write_output_file(const std::string& path,
                                                                                    std::string_view bytes);
void report_created_folder(const std::optional<std::filesystem::path>& folder, Output& out);

// The notices of a converted drawing, each naming the input as typed.
std::vector<std::string> read_note_lines(const doc::Document& drawing, std::string_view input);
std::optional<std::string> skipped_records_line(const doc::Document& drawing, std::string_view input);
std::optional<std::string> undrawn_entities_note(const doc::Document& drawing, std::string_view input);

RunResult run_convert(const ConvertArgs& args, Output& out);

// Whether the command is listed by `commands --filter` (filter lower-cased).
bool command_filter(const std::optional<std::string>& lowered_filter, std::string_view id, std::string_view label);

// A copy of `params` with every "{last}" string replaced by the handle;
// none when one occurs and there is no handle.
std::optional<nlohmann::json> substitute_last(const nlohmann::json& params, std::optional<std::uint64_t> last_handle);

}  // namespace plandrix::console
