#pragma once

// AUDIT, RECOVER and DRAWINGRECOVERY: checking and repairing the current
// drawing, and the JSON form of the recovery window that lists, opens and
// discards the recovery copies left by ended sessions.

#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audit.hpp"
#include "engine/autosave.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::audit {

// {fix?: bool}: audits a private copy of the drawing; only `fix` true keeps
// the repairs.
std::expected<nlohmann::json, CommandError> audit(Session& session, const nlohmann::json& params);

// Writes "{drawing}.adt" beside the current drawing when it has a file;
// a failure is only logged.
void write_audit_log(Session& session, const AuditOutcome& findings);

// {action?: list|open|discard, path?}
std::expected<nlohmann::json, CommandError> drawingrecovery(Session& session, const nlohmann::json& params);

// The listed entry whose path is the given `path`, byte for byte.
std::expected<autosave::RecoveryEntry, CommandError> find_listed_copy(const nlohmann::json& params,
                                                                      const std::vector<autosave::RecoveryEntry>& listing);

CommandList commands();

}  // namespace plandrix::engine::cmd::audit
