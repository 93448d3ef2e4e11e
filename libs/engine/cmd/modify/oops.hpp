#pragma once

// Erase memory and OOPS: objects removed through `erase_entities` are
// remembered per open document, and OOPS puts the last removed batch back
// with the same handles, in the same space and drawing place.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify {

// One removed object with its neighbours in the drawing order at removal.
struct ErasedRecord {
    std::optional<doc::Handle> previous;
    std::optional<doc::Handle> next;
    // Absent for model space, else the layout whose paper space held it.
    std::optional<std::string> space;
    doc::Shared<doc::Entity> entity;
};

// Removes the objects (unknown and repeated handles skipped) and remembers
// them for OOPS; answers how many were removed.
std::expected<std::size_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles);

// What the last erase of the current document removed.
std::vector<ErasedRecord> last_erased(const Session& session);

// Whether the record can come back into the document as it stands.
bool can_restore_erased(const doc::Document& document, const ErasedRecord& record);

// Puts the flagged records back in their places; answers how many.
std::size_t restore_erased(doc::Document& document, const std::vector<ErasedRecord>& records,
                           const std::vector<bool>& restorable);

}  // namespace plandrix::engine::cmd::modify

namespace plandrix::engine::cmd::modify::oops {

// {} → {"restored": n}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::oops
