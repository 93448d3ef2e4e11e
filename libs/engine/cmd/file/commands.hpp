#pragma once

// The file commands: NEW, OPEN, CLOSE, CLOSEALL, QSAVE, SAVEAS, the
// document switch and the drawing as bytes, with the session
// bookkeeping of what was opened and saved, and the backup copy of the file a
// save replaces.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::file {

inline constexpr std::uint64_t kOpenLimit = 536870912;

// The lower-cased extension of a file name; a name without one (no dot, only
// a leading dot, nothing after the last dot) counts as dxf.
std::string extension_of(std::string_view path);

// Whether a file of this name is a drawing that saving writes back in place
// (DXF, DWG or a DWT template); pictures and other imports are not.
bool is_drawing_format(std::string_view path);

struct SaveOptions {
    bool binary = false;
    bool portable_fonts = false;
    // "AC1015" ... "AC1032".
    std::optional<std::string> version;
};

std::expected<SaveOptions, CommandError> save_options_from_json(std::string_view command, const nlohmann::json& params);

// The last component of the name; the whole name when it has none.
std::string title_from_name(std::string_view name);

// Whether the document (by identity) was opened from or last saved as
// binary DXF, so QSAVE writes binary DXF back.
bool binary_mark(std::uint64_t identity);

// QNEWTEMPLATE: the template NEW uses when given none; "." stores empty.
void set_qnew_template(std::string_view path);
std::string qnew_template();

// The engine's settings folder, chosen by the program at start.
void set_settings_folder(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> settings_folder();

// Copies the existing drawing file at the path to its backup path when the
// backup rule says so; `kept` tells whether a copy was made. Nothing to copy
// (no file, a folder, a link) is not an error.
std::expected<bool, CommandError> back_up_existing(const std::filesystem::path& path);

// Encodes the current drawing for the path, backs up the file it replaces
// and writes it atomically; records the save in the document when the path
// is a drawing file. Answers the number of bytes written.
std::expected<std::uint64_t, CommandError> save_current_drawing(Session& session, std::string_view command,
                                                                const std::string& path, const SaveOptions& options);

std::expected<nlohmann::json, CommandError> new_drawing(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> open(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> qsave(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> saveas(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> close(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> closeall(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> switch_document(Session& session, const nlohmann::json& params);
// Opens a damaged drawing ({path, copy?, title?} or {data, name?, title?,
// copy?}) and repairs it with the audit checks; answers the audit report
// with the new document's index and uid.
std::expected<nlohmann::json, CommandError> recover(Session& session, const nlohmann::json& params);
// Runs a script file ({path}) or script text ({data}, base64) line by line
// through the command line; answers {lines}.
std::expected<nlohmann::json, CommandError> script(Session& session, const nlohmann::json& params);
// Writes each line of a result's text "message" to the command history.
void history_from_result(Session& session, const nlohmann::json& result);

// The current drawing as the bytes of "drawing.{format}", in base64; no file
// is written and the document is left as it was.
std::expected<nlohmann::json, CommandError> document_bytes(Session& session, const nlohmann::json& params);

CommandList commands();

}  // namespace plandrix::engine::cmd::file
