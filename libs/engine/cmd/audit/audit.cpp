#include "engine/cmd/audit/audit.hpp"

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/file/prompts.hpp"
#include "engine/logging.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::audit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "plandrix_engine::cmd::audit";

CommandError invalid(std::string message) {
    return CommandError::invalid_params("drawingrecovery", std::move(message));
}

std::vector<autosave::RecoveryEntry> listing() {
    const std::string folder = autosave::folder();
    if (folder.empty()) return {};
    return autosave::list_recoverable(folder, "");
}

nlohmann::json listing_json(const std::vector<autosave::RecoveryEntry>& entries) {
    nlohmann::json files = nlohmann::json::array();
    for (const autosave::RecoveryEntry& e : entries)
        files.push_back({{"path", e.path}, {"drawing", e.drawing}, {"modified", e.modified}, {"bytes", e.bytes}});
    return nlohmann::json{{"files", std::move(files)}};
}

}  // namespace

std::expected<nlohmann::json, CommandError> audit(Session& session, const nlohmann::json& params) {
    const bool fix = params.is_object() && params.contains("fix") && params["fix"].is_boolean() &&
                     params["fix"].get<bool>();
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document copy = *entry->model;
    AuditOutcome outcome{engine::audit::check_drawing(copy), fix};
    if (fix && !outcome.issues.empty()) entry->model = doc::make_shared_record<doc::Document>(std::move(copy));
    if (session.settings.auditctl) write_audit_log(session, outcome);
    return engine::audit::report(outcome);
}

void write_audit_log(Session& session, const AuditOutcome& findings) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || !entry->path) return;
    const fs::path log_path = fs::path(*entry->path).replace_extension("adt");
    const std::string content =
        fmt::format("Audit of drawing: {}\n\n{}\n", *entry->path, report_audit_findings(findings));
    if (auto written = file::write_file_atomic(log_path, content); !written) {
        named_logger(std::string(kLogTarget))
            ->warn("AUDITCTL: could not write audit log {}: {}", log_path.string(), written.error().message());
    }
}

std::expected<autosave::RecoveryEntry, CommandError> find_listed_copy(const nlohmann::json& params,
                                                                      const std::vector<autosave::RecoveryEntry>& listing) {
    if (!params.is_object() || !params.contains("path") || !params["path"].is_string())
        return std::unexpected(invalid("`path` is required"));
    const std::string& path = params["path"].get_ref<const std::string&>();
    for (const autosave::RecoveryEntry& e : listing)
        if (e.path == path) return e;
    return std::unexpected(invalid(fmt::format("{} is not a recoverable autosave file", path)));
}

std::expected<nlohmann::json, CommandError> drawingrecovery(Session& session, const nlohmann::json& params) {
    std::string action = "list";
    if (params.is_object() && params.contains("action") && params["action"].is_string())
        action = doc::text::ascii_lower(params["action"].get<std::string>());
    const std::vector<autosave::RecoveryEntry> files = listing();
    if (action == "list") return listing_json(files);
    if (action == "open") {
        auto entry = find_listed_copy(params, files);
        if (!entry) return std::unexpected(entry.error());
        return file::recover(session, nlohmann::json{{"path", entry->path}, {"copy", true}, {"title", entry->drawing}});
    }
    if (action == "discard") {
        auto entry = find_listed_copy(params, files);
        if (!entry) return std::unexpected(entry.error());
        autosave::delete_copy(entry->path);
        return listing_json(listing());
    }
    return std::unexpected(invalid(fmt::format("unknown action `{}` (list, open or discard)", action)));
}

CommandList commands() {
    const auto row = [](std::string name, std::string label, std::string params_doc, CommandFactory factory,
                        CommandGuard guard, CommandRun run) {
        CommandSpec spec;
        spec.name = std::move(name);
        spec.menu_path = {"File", "Drawing Utilities", label};
        spec.label = std::move(label);
        spec.params_doc = std::move(params_doc);
        spec.factory = std::move(factory);
        spec.guard = std::move(guard);
        spec.run = std::move(run);
        return spec;
    };
    CommandList list;
    list.push_back(row("audit", "Audit",
                       "{fix?: bool} \u2192 {errors, fixed, issues: [{kind, location, handle?, message, fix}], message}",
                       &file::audit_prompt_factory, &require_document, &audit));
    // A kept repair is one undo step.
    list.back().records_undo = true;
    list.push_back(row("recover", "Recover...",
                       "{path, copy?: bool (an unsaved copy without a file name), title?} | {data: base64, name} \u2192 "
                       "{index, uid, errors, fixed, issues, message}",
                       &file::recover_prompt_factory, &guard_always, &file::recover));
    list.push_back(row("drawingrecovery", "Drawing Recovery Manager...",
                       "{action?: list|open|discard (default list), path? (one of the listed files)} \u2192 {files: "
                       "[{path, drawing, modified, bytes}]} | (open: as RECOVER)",
                       nullptr, &guard_always, &drawingrecovery));
    return list;
}

}  // namespace plandrix::engine::cmd::audit
