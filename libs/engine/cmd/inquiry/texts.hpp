#pragma once

// texts: the readable text of the current space (texts, multiline texts,
// the visible attributes of block references, multileader texts), filtered
// and paged.

#include <expected>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

namespace inquiry {

// {contains?, layer?, window?, limit? (200), offset?} → {count, offset,
// returned, texts}
std::expected<nlohmann::json, CommandError> run_texts(Session& session, const nlohmann::json& params);

}  // namespace inquiry
}  // namespace plandrix::engine
