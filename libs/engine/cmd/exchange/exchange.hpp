#pragma once

// The exchange commands: EXPORT, the plot PREVIEW, batch PUBLISH, sheet
// books to PDF (PDFBOOK), IMPORT, and ATTACH, SHARE and 3DORBIT, which hand
// their work on or refuse it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::exchange {

// Writes the current drawing as DXF, DWG, SVG, PNG or PDF to a file, or
// answers it as base64, leaving the document as it was.
std::expected<nlohmann::json, CommandError> export_drawing(Session& session, const nlohmann::json& params);
// One sheet rendered the way its page setup would plot it, as a PNG.
std::expected<nlohmann::json, CommandError> preview(Session& session, const nlohmann::json& params);
// One PDF per sheet, through the "plot" command.
std::expected<nlohmann::json, CommandError> publish(Session& session, const nlohmann::json& params);
// One PDF per row of sheet frames drawn in model space.
std::expected<nlohmann::json, CommandError> pdfbook(Session& session, const nlohmann::json& params);
// Merges another drawing into the current one.
std::expected<nlohmann::json, CommandError> import_drawing(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> attach(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> share(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> orbit3d(Session& session, const nlohmann::json& params);

// The folder and the name stem that per-sheet and per-book file names are
// built from: the path's parent (empty without one) and its last
// component's name before the last dot ("Drawing" when there is none).
struct OutputBase {
    std::string folder;
    std::string stem;
};
OutputBase output_base(std::string_view path);

// Letters and digits of any script, space, "-", "." and "_" stay; every
// other character becomes "_".
std::string sanitize_file_name(std::string_view name);

// A text parameter as an owned text.
inline std::optional<std::string> optional_text(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

// The folder joined with the file name, as text.
std::string join_folder(const std::string& folder, const std::string& name);

// With a folder that had to be made: the history line and `createdFolder`.
void report_created_folder(Session& session, nlohmann::json& result, const std::optional<std::string>& folder);

CommandList commands();

}  // namespace plandrix::engine::cmd::exchange
