// RECOVER, SCRIPT and the history echo of a result's message.

#include <filesystem>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "doc/text.hpp"
#include "engine/audit.hpp"
#include "engine/cmd/audit/audit.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/file_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kScriptLimit = 67108864;

CommandError invalid(std::string_view command, std::string message) {
    return CommandError::invalid_params(std::string(command), std::move(message));
}

const nlohmann::json* text_value(const nlohmann::json& params, const char* key) {
    if (!params.is_object()) return nullptr;
    const auto it = params.find(key);
    return it != params.end() && it->is_string() ? &*it : nullptr;
}

// The bytes named by {path} or carried by {data} (base64).
struct Source {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> path;
};

std::expected<Source, CommandError> read_source(std::string_view command, const nlohmann::json& params,
                                                std::uint64_t limit) {
    if (const nlohmann::json* path = text_value(params, "path")) {
        const std::string text = path->get<std::string>();
        auto bytes = read_regular_file(text, limit);
        if (!bytes) return std::unexpected(invalid(command, fmt::format("{}: {}", text, bytes.error())));
        return Source{std::move(*bytes), text};
    }
    if (const nlohmann::json* data = text_value(params, "data")) {
        auto bytes = base64_decode(data->get_ref<const std::string&>());
        if (!bytes) return std::unexpected(invalid(command, "invalid base64"));
        return Source{std::move(*bytes), std::nullopt};
    }
    return std::unexpected(invalid(command, "`path` or `data` (base64) is required"));
}

// Saving writes a new file beside the old one and renames it over: both the
// file and its folder must be writable.
bool replaceable_in_place(const std::string& path) {
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::expected<nlohmann::json, CommandError> recover(Session& session, const nlohmann::json& params) {
    // A damaged drawing may be of any size; only a path that is no regular
    // file (a pipe would wait forever) is refused.
    auto source = read_source("recover", params, std::numeric_limits<std::uint64_t>::max());
    if (!source) return std::unexpected(source.error());
    std::string name;
    if (source->path) {
        name = *source->path;
    } else if (const nlohmann::json* given = text_value(params, "name")) {
        name = given->get<std::string>();
    } else {
        name = "Drawing.dxf";
    }
    const auto hooks = file_hooks::installed();
    if (!hooks) return std::unexpected(invalid("recover", std::string(file_hooks::kNotAvailable)));
    auto drawing = hooks->open(source->bytes, name);
    if (!drawing) return std::unexpected(invalid("recover", fmt::format("{} can't be read: {}", name, drawing.error())));

    const nlohmann::json* title_param = text_value(params, "title");
    std::string title = title_param ? title_param->get<std::string>() : title_from_name(name);
    const bool copy = params.is_object() && params.contains("copy") && params["copy"].is_boolean() &&
                      params["copy"].get<bool>();
    std::optional<std::string> path = copy ? std::nullopt : source->path;
    // A later QSAVE writes to this path: a source that is no drawing (a
    // picture) or that cannot be replaced where it lies stays untouched, and
    // the recovered drawing is saved where the user chooses.
    if (path && !(is_drawing_format(*path) && replaceable_in_place(*path))) path.reset();

    const std::size_t index = session.open_document(std::move(*drawing), std::move(title), std::move(path));
    DocumentEntry& entry = session.documents[index];
    doc::Document repaired = *entry.model;
    AuditOutcome outcome{engine::audit::check_drawing(repaired), true};
    if (!outcome.issues.empty()) entry.model = doc::make_shared_record<doc::Document>(std::move(repaired));
    // An untitled copy must count as changed, or closing it would lose it
    // without a question.
    if (copy && entry.model == entry.saved_model)
        entry.saved_model = doc::make_shared_record<doc::Document>(doc::Document(*entry.model));
    if (session.settings.auditctl) cmd::audit::write_audit_log(session, outcome);

    nlohmann::json result = engine::audit::report(outcome);
    result["index"] = index;
    result["uid"] = entry.identity;
    return result;
}

void history_from_result(Session& session, const nlohmann::json& result) {
    const nlohmann::json* message = text_value(result, "message");
    if (message == nullptr) return;
    std::string_view text = message->get_ref<const std::string&>();
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        session.history(std::string(line));
    }
}

std::expected<nlohmann::json, CommandError> script(Session& session, const nlohmann::json& params) {
    auto source = read_source("script", params, kScriptLimit);
    if (!source) return std::unexpected(source.error());
    const std::string text = doc::text::to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(source->bytes.data()), source->bytes.size()));
    std::uint64_t lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    if (!text.empty() && text.back() != '\n') ++lines;
    if (auto ran = session.run_script(text); !ran) return std::unexpected(ran.error());
    return nlohmann::json{{"lines", lines}};
}

}  // namespace plandrix::engine::cmd::file
